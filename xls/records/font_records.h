#pragma once
// FONT records (0x0031) and the workbook's font list.
//
//   OFFSET SIZE MEANING
//        0    2 height, twentieths of a point
//        2    2 attributes: 0x0002 italic, 0x0008 strike-out
//        4    2 colour number (colour index + 7; 0x7FFF the window text colour)
//        6    2 weight: 400 normal, 700 bold
//        8    2 escapement: 0 none, 1 superscript, 2 subscript
//       10    1 underline: 0 none, 1 single, 2 double, 0x21 single accounting, 0x22 double accounting
//       11    1 family
//       12    1 character set
//       13    1 reserved
//       14    . name, a string with an 8-bit character count (xls_string.h)
//
// List positions map to font indexes with index 4 skipped: positions 0..3 are indexes 0..3, position p
// of 4 or more is index p + 1.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "xls/records/base_record_list.h"
#include "kalo/cell_format.h"

namespace kalo::xls {

inline constexpr std::size_t kFontFixedSize = 14;

class TFontRecord : public TBaseRecord {
public:
    // At least the fixed part; the name is read when first asked for.
    static constexpr std::uint16_t kId = kIdFont;
    explicit TFontRecord(std::vector<std::uint8_t> aData);
    // The record data this engine writes for aFont; fails with "Invalid String record" for a name of
    // more than 255 characters.
    static std::vector<std::uint8_t> BuildData(const TCellFont& aFont);
    static std::unique_ptr<TFontRecord> CreateFromFont(const TCellFont& aFont);

    std::uint16_t GetHeight() const;
    std::uint16_t GetAttributes() const;
    std::uint16_t GetColorNumber() const;
    std::uint16_t GetWeight() const;
    std::uint16_t GetEscapement() const;
    std::uint8_t GetUnderline() const;
    // The characters of the name the record holds: a name that runs past the data reads as far as it
    // goes (as other readers of these files show it), so that every font that loads reads.
    std::u16string GetName() const;
    TCellFont GetCellFont() const;

protected:
    TFontRecord(const TFontRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

inline std::size_t FontIndexToPosition(std::size_t aIndex) { return aIndex > 3 ? aIndex - 1 : aIndex; }
inline std::size_t FontPositionToIndex(std::size_t aPosition) { return aPosition > 3 ? aPosition + 1 : aPosition; }

class TFontRecordList : public TBaseRecordList {
public:
    TFontRecord* operator[](std::size_t aPosition) const { return static_cast<TFontRecord*>(FList[aPosition].get()); }
    void Add(std::unique_ptr<TFontRecord> aRecord) { TBaseRecordList::Add(std::move(aRecord)); }

    // The font index of the first FONT record whose data equals the one built for aFont, appending
    // a new record when there is none, at a reserved position's end at the earliest (ReservePositions).
    // Refused before anything changes: "Invalid String record" for a name of more than 255 characters,
    // "Too many entries for this kind of record (%d out of a maximum of %d)" past font index 65535.
    std::uint16_t AddFont(const TCellFont& aFont);
    // The font index of the record AddFont would find for aFont without adding one, if there is one.
    std::optional<std::uint16_t> FindFont(const TCellFont& aFont);
    // The font of font index aIndex as the workbook's font list shows it: index 4 reads position 0,
    // above 4 the index minus 1; a position outside the list reads as the stand-in (StandInData).
    TCellFont GetFont(std::size_t aIndex) const;
    // The font an XF with font index aIndex shows: above 3 the index minus 1 (so 4 reads position 3);
    // a position outside the list reads as the stand-in.
    TCellFont GetXFFont(std::size_t aIndex) const;
    // Replaces the record at aIndex's position (index 4 is ignored); a position outside the list fails
    // with "The index \"%d\" of the property \"FontList\" is not in the range %d-%d".
    void SetFont(std::size_t aIndex, const TCellFont& aFont);

    // Positions below aCount are in use by the workbook's records (an XF's font index or a rich-text
    // run's past the list, which reads as the stand-in): a new font goes at aCount or later, and the
    // positions the list lacks up to there are filled with the stand-in, so that those records read as
    // before. 0 by default.
    void ReservePositions(std::size_t aCount) { FReserved = aCount; }
    // The data a font index past the list reads as: the record at position 0 (the workbook's default
    // font, as other spreadsheet programs read such an index), or this engine's record of a default
    // TCellFont when the list has none.
    std::vector<std::uint8_t> StandInData() const;
    // Removes the records from position aCount on: a call that fails undoes its appends with it.
    void Truncate(std::size_t aCount);

protected:
    void Notify(const TBaseRecord* aRecord, std::size_t aIndex, bool aAdded) override;

private:
    void IndexNewRecords();

    // Data of each distinct record -> its first position; covers positions below FIndexed.
    std::unordered_map<std::string, std::size_t> FByData;
    std::size_t FIndexed = 0;
    std::size_t FReserved = 0;  // new fonts go at this position or later
};

}  // namespace kalo::xls
