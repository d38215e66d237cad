#pragma once
// XF records (0x00E0), the cell and style formats, and the conversion of a TCellFormat to and from
// FONT, FORMAT and XF records. STYLE records (0x0293) name style XFs and are carried unchanged.
//
// XF data, 20 bytes (bit 0 is the least significant):
//   OFFSET SIZE BITS   MEANING
//        0    2 all    font index
//        2    2 all    format id
//        4    2 0      locked
//                 1    formula hidden
//                 2    style XF (1) or cell XF (0); 4..15 parent style XF (0xFFF for a style XF)
//        6    2 0-2    horizontal alignment   3 wrap   4-6 vertical alignment   8-15 rotation
//        8    2 0-3    indent                 4 shrink to fit   10-15 attributes that differ from the parent
//       10    2 0-3, 4-7, 8-11, 12-15  line style of the left, right, top and bottom borders
//       12    2 0-6    left border colour     7-13 right border colour   14-15 diagonal directions
//       14    4 0-6    top border colour      7-13 bottom border colour  14-20 diagonal colour
//                 21-24 diagonal line style   26-31 fill pattern number
//       18    2 0-6    fill foreground colour 7-13 fill background colour
// Colours are colour numbers (colour index + 7).

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "xls/records/base_record_list.h"
#include "kalo/cell_format.h"
#include "xls/records/font_records.h"
#include "xls/records/format_records.h"

namespace kalo::xls {

inline constexpr std::size_t kXFSize = 20;
inline constexpr std::size_t kMaxXFIndex = 0xFFFF;  // what a cell record's XF field holds

class TXFRecord : public TBaseRecord {
public:
    // At least 20 data bytes.
    static constexpr std::uint16_t kId = kIdXF;
    explicit TXFRecord(std::vector<std::uint8_t> aData);

    std::uint16_t GetFontIndex() const;
    std::uint16_t GetFormatId() const;
    bool IsStyle() const;
    // The style XF a cell XF inherits from (0xFFF for a style XF).
    std::uint16_t GetParentIndex() const;

    // The 20 data bytes for aFormat with the given font index and format id.
    static std::vector<std::uint8_t> BuildData(const TCellFormat& aFormat, std::uint16_t aFontIndex,
                                               std::uint16_t aFormatId);
    // Everything but the font and the number format string, which the caller fills from its lists.
    TCellFormat GetCellFormatFields() const;

protected:
    TXFRecord(const TXFRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TStyleRecord : public TBaseRecord {
public:
    static constexpr std::uint16_t kId = kIdStyle;
    explicit TStyleRecord(std::vector<std::uint8_t> aData) : TBaseRecord(kId, std::move(aData)) {}

protected:
    TStyleRecord(const TStyleRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

// The cell formats of the workbook; list positions are the XF indexes.
//
// An XF index past the list, which a foreign file's cells, rows, columns, styles and XF parents may hold,
// reads as the stand-in: XF 0 as a cell's format (its every attribute, parent XF 0), as other spreadsheet
// programs show such a cell; it is kept and saved as it is. A new XF never takes an index the workbook's
// records use (ReserveIndexes): the positions it leaves are filled with the stand-in, so that whatever
// pointed there reads the same before and after.
class TXFRecordList : public TBaseRecordList {
public:
    TXFRecord* operator[](std::size_t aIndex) const { return static_cast<TXFRecord*>(FList[aIndex].get()); }
    void Add(std::unique_ptr<TXFRecord> aRecord) { TBaseRecordList::Add(std::move(aRecord)); }

    // The position of the first XF whose data equals aData, appending a new XF when there is none (at
    // the reserved count at the earliest). "Too many entries for this kind of record (%d out of a
    // maximum of %d)" past XF 65535, before anything changes.
    std::size_t AddXF(const std::vector<std::uint8_t>& aData);

    // AddFormat of a TCellFormat: adds its font and number format, then finds or appends its XF; a
    // refusal leaves the three lists as they were.
    // Answers are remembered, so the cells of a grid, which share a few formats, cost one lookup each.
    std::size_t AddCellFormat(const TCellFormat& aFormat, TFontRecordList& aFonts, TFormatRecordList& aFormats);
    // Reads XF aIndex (past the list: the stand-in) back into a TCellFormat.
    TCellFormat GetCellFormat(std::size_t aIndex, const TFontRecordList& aFonts, TFormatRecordList& aFormats) const;
    // What the number format of XF aIndex (past the list: the stand-in) shows of a date and time.
    TDateTimeKind GetDateTimeKind(std::size_t aIndex, TFormatRecordList& aFormats) const;
    // Replaces XF aIndex by the XF built from aFormat; an index past the list fails with "The index
    // \"%d\" of the property \"FormatList\" is not in the range %d-%d". A refusal changes nothing.
    void SetCellFormat(std::size_t aIndex, const TCellFormat& aFormat, TFontRecordList& aFonts,
                       TFormatRecordList& aFormats);

    // Indexes below aCount are in use by the workbook's records: a new XF goes at aCount or later.
    // 0 by default.
    void ReserveIndexes(std::size_t aCount) { FReserved = aCount; }
    // The data an XF index past the list reads as: XF 0's with the type word of a cell XF of parent 0
    // (protection bits kept) and every attribute its own; a default TCellFormat's with font 0 and
    // format 0 when the list has no XF 0.
    std::vector<std::uint8_t> StandInData() const;

protected:
    void Notify(const TBaseRecord* aRecord, std::size_t aIndex, bool aAdded) override;

private:
    void IndexNewRecords();

    // The index of a new XF: the list's end or the reserved count, whichever is later.
    std::size_t NextIndex() const { return std::max(FList.size(), FReserved); }

    std::unordered_map<std::string, std::size_t> FByData;  // first position of each distinct XF
    std::size_t FIndexed = 0;
    std::size_t FReserved = 0;  // new XFs go at this index or later
    // Answers of AddCellFormat by format (Parent left out), valid while the three lists have only
    // grown since they were given: a grid has few distinct formats, so most cells cost one lookup.
    struct TFormatHash {
        std::size_t operator()(const TCellFormat& aFormat) const;
    };
    std::unordered_map<TCellFormat, std::size_t, TFormatHash> FAnswers;
    const std::pair<const TCellFormat, std::size_t>* FLastAnswer = nullptr;  // neighbours often share one
    const TFontRecordList* FAnswerFonts = nullptr;
    const TFormatRecordList* FAnswerFormats = nullptr;
    std::uint64_t FAnswerFontChanges = 0;
    std::uint64_t FAnswerFormatChanges = 0;
};

}  // namespace kalo::xls
