#pragma once
// Records of the workbook globals that the engine reads or changes.
//
// BOUNDSHEET (0x0085): a sheet's entry
//   OFFSET SIZE MEANING
//        0    4 stream position of the sheet's BOF record, from the start of the "Workbook" stream;
//               set on every save
//        4    2 option flags: bits 0-1 visibility (0 visible, 1 hidden, 2 very hidden), high byte the
//               sheet type (0 worksheet)
//        6    . sheet name, a string with an 8-bit character count
//
// WINDOW1 (0x003D), 18 bytes: 0 x, 2 y, 4 width, 6 height (twips; a 0 is saved as 1), 8 option flags,
// 10 active sheet tab, 12 first visible tab, 14 number of selected tabs, 16 tab bar width ratio.
// DATEMODE (0x0022), PRECISION (0x000E), BOOKBOOL (0x00DA): one uint16 flag each.
// CODENAME (0x01BA): the code name, a string with a 16-bit character count.
// SUPBOOK (0x01AE): a workbook referred to by formulas; the workbook itself is the 4-byte form
// (sheet count uint16, 0x0401). EXTERNNAME (0x0023) belongs to the SUPBOOK before it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kalo/sheet_kind.h"
#include "xls/records/base_record.h"

namespace kalo::xls {

class TBoundSheetRecord : public TBaseRecord {
public:
    // Position, flags and a name whose characters lie inside the data, or "Record with ID 0x85 is invalid".
    static constexpr std::uint16_t kId = kIdBoundSheet;
    explicit TBoundSheetRecord(std::vector<std::uint8_t> aData);
    static std::unique_ptr<TBoundSheetRecord> CreateNew(std::uint16_t aOptionFlags, std::u16string_view aName);

    std::uint32_t GetOffset() const;
    void SetOffset(std::uint32_t aOffset);
    std::uint16_t GetOptionFlags() const;
    TSheetVisible GetVisible() const;
    void SetVisible(TSheetVisible aVisible);
    const std::u16string& GetSheetName() const { return FName; }
    // Rebuilds the data from offset 6; the owner adapts its list's size by the difference.
    void SetSheetName(std::u16string_view aName);

protected:
    TBoundSheetRecord(const TBoundSheetRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;

private:
    std::u16string FName;
};

class TWindow1Record : public TBaseRecord {
public:
    static constexpr std::uint16_t kId = kIdWindow1;
    explicit TWindow1Record(std::vector<std::uint8_t> aData);

    std::uint16_t GetWidth() const;
    std::uint16_t GetHeight() const;
    std::uint16_t GetActiveSheet() const;
    // The active tab; the first visible tab becomes 0 and one tab is selected.
    void SetActiveSheet(std::uint16_t aSheet);
    std::uint16_t GetFirstSheetVisible() const;
    void SetFirstSheetVisible(std::uint16_t aSheet);

protected:
    TWindow1Record(const TWindow1Record&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
    // A window of width or height 0 is written as 1.
    void SaveData(TStream& aStream) override;
};

// A record holding one 16-bit flag: DATEMODE, PRECISION, BOOKBOOL.
class TFlagRecord : public TBaseRecord {
public:
    TFlagRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);
    bool GetValue() const;
    void SetValue(bool aValue);

protected:
    TFlagRecord(const TFlagRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

using T1904Record = TFlagRecord;
using TPrecisionRecord = TFlagRecord;
using TBookBoolRecord = TFlagRecord;

class TCodeNameRecord : public TBaseRecord {
public:
    static constexpr std::uint16_t kId = kIdCodeName;
    explicit TCodeNameRecord(std::vector<std::uint8_t> aData) : TBaseRecord(kId, std::move(aData)) {}
    static std::unique_ptr<TCodeNameRecord> CreateNew(std::u16string_view aName);
    // Fails with "Error reading record" when the name runs past the data.
    std::u16string GetName() const { return NameIn(*this); }
    // The name a record of this layout holds, whatever its class.
    static std::u16string NameIn(const TBaseRecord& aRecord);

protected:
    TCodeNameRecord(const TCodeNameRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TSupBookRecord : public TBaseRecord {
public:
    static constexpr std::uint16_t kId = kIdSupBook;
    explicit TSupBookRecord(std::vector<std::uint8_t> aData) : TBaseRecord(kId, std::move(aData)) {}
    // The SUPBOOK of the workbook itself.
    bool IsLocal() const;
    std::uint16_t GetSheetCount() const;
    void SetSheetCount(std::uint16_t aCount);

protected:
    TSupBookRecord(const TSupBookRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

// Record kinds the globals recognise by class; carried unchanged.
// A class name cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define KALO_CARRIED_RECORD(Name, Id)                                               \
    class Name : public TBaseRecord {                                               \
    public:                                                                         \
        static constexpr std::uint16_t kId = Id;                                    \
        explicit Name(std::vector<std::uint8_t> aData) : TBaseRecord(kId, std::move(aData)) {} \
                                                                                    \
    protected:                                                                      \
        Name(const Name&) = default;                                                \
        std::unique_ptr<TBaseRecord> DoCopyTo() const override {                    \
            return std::unique_ptr<TBaseRecord>(new Name(*this));                   \
        }                                                                           \
    };
// NOLINTEND(bugprone-macro-parentheses)

KALO_CARRIED_RECORD(TExternSheetRecord, kIdExternSheet)
KALO_CARRIED_RECORD(TNameRecord, kIdName)
KALO_CARRIED_RECORD(TTemplateRecord, kIdTemplate)
KALO_CARRIED_RECORD(TObProjRecord, kIdObProj)
KALO_CARRIED_RECORD(TDrawingGroupRecord, kIdMsoDrawingGroup)

#undef KALO_CARRIED_RECORD

// EXTERNNAME, under its id and under the older one (kIdExternName2).
class TExternNameRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;

protected:
    TExternNameRecord(const TExternNameRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override {
        return std::unique_ptr<TBaseRecord>(new TExternNameRecord(*this));
    }
};

}  // namespace kalo::xls
