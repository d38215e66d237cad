#pragma once
// The value a cell is given or answers with: a small tagged value whose kind decides the cell record
// that holds it (a number kind becomes RK or NUMBER, a string LABELSST, a boolean BOOLERR, empty or
// null a BLANK or nothing). The kinds keep the distinctions the cell store needs: dates are shifted
// for the 1904 date system, every integer and floating kind is stored as a number.

#include <cstdint>
#include <string>
#include <utility>

#include "kalo/export.h"

namespace kalo::xls {

// The kinds of value a TVariant holds.
enum class TVarType : std::uint8_t {
    Empty,
    Null,
    SmallInt,  // 16-bit signed
    Integer,   // 32-bit signed
    Single,
    Double,
    Currency,
    Date,      // days since 1899-12-30, fraction = time of day
    Boolean,
    ShortInt,  // 8-bit signed
    Byte,
    Word,
    LongWord,  // 32-bit unsigned
    Int64,
    String,
    Error,     // a variant error code; no cell kind holds it
};

constexpr std::uint32_t VarTypeBit(TVarType aType) { return 1u << static_cast<unsigned>(aType); }
inline constexpr std::uint32_t kFloatKinds = VarTypeBit(TVarType::Single) | VarTypeBit(TVarType::Double) |
                                             VarTypeBit(TVarType::Currency) | VarTypeBit(TVarType::Date);
inline constexpr std::uint32_t kIntegerKinds =
    VarTypeBit(TVarType::SmallInt) | VarTypeBit(TVarType::Integer) | VarTypeBit(TVarType::ShortInt) |
    VarTypeBit(TVarType::Byte) | VarTypeBit(TVarType::Word) | VarTypeBit(TVarType::LongWord) |
    VarTypeBit(TVarType::Int64);

// A cell's value: empty, a number of some kind, a Boolean or a text.
class TVariant {
public:
    TVariant() = default;
    TVariant(double value) : FType(TVarType::Double), FFloat(value) {}
    TVariant(int value) : FType(TVarType::Integer), FInt(value) {}
    TVariant(std::int64_t value) : FType(TVarType::Int64), FInt(value) {}
    TVariant(bool value) : FType(TVarType::Boolean), FInt(value ? 1 : 0) {}
    TVariant(std::u16string value) : FType(TVarType::String), FString(std::move(value)) {}
    TVariant(const char16_t* value) : FType(TVarType::String), FString(value) {}

    static TVariant Null() { return Make(TVarType::Null); }
    // A date: days since 1899-12-30, the time of day as the fraction (shifted in a 1904 workbook).
    static TVariant Date(double serial) {
        TVariant v = Make(TVarType::Date);
        v.FFloat = serial;
        return v;
    }
    // Any floating kind (Single, Double, Currency, Date) or integer kind with its value.
    static TVariant OfFloat(TVarType type, double value) {
        TVariant v = Make(type);
        v.FFloat = value;
        return v;
    }
    static TVariant OfInteger(TVarType type, std::int64_t value) {
        TVariant v = Make(type);
        v.FInt = value;
        return v;
    }

    // The kind of value held.
    TVarType Type() const { return FType; }
    bool IsEmpty() const { return FType == TVarType::Empty; }
    bool IsNull() const { return FType == TVarType::Null; }
    bool IsString() const { return FType == TVarType::String; }
    bool IsBoolean() const { return FType == TVarType::Boolean; }
    bool IsFloatKind() const { return (Bit() & kFloatKinds) != 0; }
    bool IsIntegerKind() const { return (Bit() & kIntegerKinds) != 0; }
    bool IsNumeric() const { return (Bit() & (kFloatKinds | kIntegerKinds)) != 0; }

    // The number held by a numeric or boolean kind; 0 for the others.
    double AsDouble() const {
        if (IsFloatKind()) return FFloat;
        if (IsIntegerKind() || FType == TVarType::Boolean) return static_cast<double>(FInt);
        return 0;
    }
    bool AsBoolean() const { return FType == TVarType::Boolean ? FInt != 0 : AsDouble() != 0; }
    // The text of a String; empty for the other kinds.
    const std::u16string& AsString() const { return FString; }

    // The value as text, as error messages show it: numbers with up to 15 significant digits,
    // booleans as True/False, empty and null as "".
    KALO_API std::string ToText() const;

    friend bool operator==(const TVariant& a, const TVariant& b) {
        return a.FType == b.FType && a.FFloat == b.FFloat && a.FInt == b.FInt && a.FString == b.FString;
    }

private:
    std::uint32_t Bit() const { return VarTypeBit(FType); }

    static TVariant Make(TVarType type) {
        TVariant v;
        v.FType = type;
        return v;
    }

    TVarType FType = TVarType::Empty;
    double FFloat = 0;
    std::int64_t FInt = 0;
    std::u16string FString;
};

}  // namespace kalo::xls
