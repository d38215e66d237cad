#include "xls/corpus/comparable_records.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <span>
#include <sstream>
#include <tuple>

#include "base/little_endian.h"
#include "kalo/file_stream.h"
#include "ole2/ole2_file.h"
#include "xls/records/record_ids.h"
#include "xls/records/workbook.h"

namespace kalo::xls {

namespace fs = std::filesystem;

bool IsCellRecord(std::uint16_t aId) {
    switch (aId) {
    case kIdBlank: case kIdNumber: case kIdRK: case kIdBoolErr: case kIdLabelSST: case kIdLabel:
    case kIdRString: case kIdFormula: case kIdMulRK: case kIdMulBlank:
        return true;
    default:
        return false;
    }
}

using TBytes = std::vector<std::uint8_t>;

TBytes WorkbookStream(const fs::path& aPath) {
    kalo::TFileStream stream(aPath, kalo::TFileMode::OpenRead);
    ole2::TOle2File file(stream);
    file.SelectStream(u"Workbook");
    TBytes bytes(static_cast<std::size_t>(file.Length()));
    if (!bytes.empty()) file.ReadMem(bytes.data(), bytes.size());
    return bytes;
}

namespace {

// What a save is meant to change, each with its reason. ComparableRecords applies every entry to the
// original's records and to the saved ones alike; the two must then be equal.
//
//   globals   TABID, RECALCID       dropped on load: sheet ids and the last recalculation's build
//             EXTSST                rebuilt with the shared string table
//             XCT, CRN              dropped on load: cached values of external books
//             SST (and CONTINUE)    rebuilt from the strings the cells use, in the engine's order
//                                   and record splits; the strings are compared through the cells
//             BOUNDSHEET            the sheet's stream position is recomputed
//             WINDOW1               a window of no width or height gets 1, so that it can be shown
//             record order          the globals are written in a fixed order of groups (the other
//                                   records, BOUNDSHEET, external references, NAME, drawing group,
//                                   SST); records keep their order within a group
//   sheets    INDEX, DBCELL         left out: a sheet read with an INDEX is written with a fresh
//                                   one and a DBCELL per block of rows, whose stream positions
//                                   follow the new layout (the corpus test checks every one)
//             MSODRAWINGSELECTION   dropped on load: which drawing objects were selected
//             MULRK, MULBLANK       the cell store keeps single cells and joins neighbours again on
//                                   save, so both sides are compared cell by cell
//             LABELSST              its string index follows the rebuilt table
//             COLINFO               kept per column and written as runs of equal neighbours, up to
//                                   column 255, with the reserved field 0: compared column by column
//             DIMENSIONS, ROW       rebuilt from the cells and rows, yet compared byte for byte (a
//                                   save must give them back as the writer made them), except that
//             DIMENSIONS            of a sheet without rows has the columns 0..1 (last column + 1
//                                   is 1), as the template's empty sheet
//             record order          a worksheet is written in a fixed order of groups (head,
//                                   page breaks, columns, cell block, drawing, notes, tail,
//                                   ranges, hyperlinks); records keep their order within a group
//   macro sheets and other kinds    INDEX and DBCELL are dropped (stream positions)


// --- The records of a stream in the form a save is compared in --------------------------------------

// A record's id and data. The data lies in the stream read, or in the TRewrites of the comparison
// when a save is meant to change it.
struct TRaw {
    std::uint16_t Id;
    std::span<const std::uint8_t> Data;
};

// Data made or rewritten while records are compared; a deque, so that what it holds stays in place.
class TRewrites {
public:
    std::span<std::uint8_t> Add(TBytes aData) { return FData.emplace_back(std::move(aData)); }
    // aRecord's data as a copy that may be changed.
    std::span<std::uint8_t> Rewrite(TRaw& aRecord) {
        std::span<std::uint8_t> copy = Add(TBytes(aRecord.Data.begin(), aRecord.Data.end()));
        aRecord.Data = copy;
        return copy;
    }

private:
    std::deque<TBytes> FData;
};

std::vector<TRaw> SplitRecords(const TBytes& aStream) {
    std::vector<TRaw> records;
    std::size_t pos = 0;
    while (pos + 4 <= aStream.size()) {
        const std::uint16_t id = get_u16(aStream.data(), pos);
        const std::size_t size = get_u16(aStream.data(), pos + 2);
        if (id == 0 || pos + 4 + size > aStream.size()) break;  // the padding after the last record
        records.push_back(TRaw{id, std::span<const std::uint8_t>(aStream.data() + pos + 4, size)});
        pos += 4 + size;
    }
    return records;
}

// A record with what belongs to it: its CONTINUE records, a formula's STRING, SHRFMLA, ARRAY or
// TABLE, a hyperlink's tip, a conditional format's or validation's members, and after a drawing
// object its picture (IMDATA) or its chart's whole substream.
struct TUnit {
    int Rank = 0;
    int Row = 0;
    int Col = 0;
    std::vector<TRaw> Records;
    std::uint16_t Id() const { return Records.front().Id; }
    std::span<const std::uint8_t> Data() const { return Records.front().Data; }
};

// Whether a record goes with the unit before it, whose first record is aOwner.
bool BelongsToPrevious(std::uint16_t aId, std::uint16_t aOwner) {
    switch (aId) {
    case kIdContinue:
        return true;
    case kIdString: case kIdShrFmla: case kIdArray: case kIdTable:
        return IsCellRecord(aOwner);
    case kIdHLinkTooltip:
        return aOwner == kIdHLink;
    case kIdImData:
        return aOwner == kIdObj;
    case kIdCF:
        return aOwner == kIdCondFmt;
    case kIdDv:
        return aOwner == kIdDVal;
    default:
        return false;
    }
}

// The substreams of a stream (the globals first), each as its units.
std::vector<std::vector<TUnit>> Substreams(const TBytes& aStream) {
    std::vector<std::vector<TUnit>> substreams;
    std::size_t depth = 0;
    for (const TRaw& raw : SplitRecords(aStream)) {
        if (depth == 0) {
            if (raw.Id != kIdBOF) continue;  // a stray EOF between substreams
            substreams.emplace_back();
        }
        std::vector<TUnit>& units = substreams.back();
        const bool nested = depth > 1 || (depth == 1 && raw.Id == kIdBOF);
        if (raw.Id == kIdBOF) ++depth;
        if (raw.Id == kIdEOF) --depth;
        if (!units.empty() && (nested || BelongsToPrevious(raw.Id, units.back().Id())))
            units.back().Records.push_back(raw);
        else
            units.push_back(TUnit{0, 0, 0, {raw}});
    }
    return substreams;
}

void Drop(std::vector<TUnit>& aUnits, std::initializer_list<std::uint16_t> aIds) {
    std::erase_if(aUnits, [&](TUnit& u) { return std::find(aIds.begin(), aIds.end(), u.Id()) != aIds.end(); });
}

void NormaliseGlobals(std::vector<TUnit>& aUnits, TRewrites& aRewrites) {
    Drop(aUnits, {kIdTabId, kIdRecalcId, kIdExtSST, kIdXct, kIdCrn, kIdSST});
    for (TUnit& unit : aUnits) {
        switch (unit.Id()) {
        case kIdBOF: unit.Rank = 0; break;
        case kIdTemplate: unit.Rank = 1; break;
        case kIdBoundSheet:
            unit.Rank = 3;
            if (unit.Data().size() >= 4) put_u32(aRewrites.Rewrite(unit.Records.front()).data(), 0, 0);
            break;
        case kIdWindow1:
            unit.Rank = 2;
            for (std::size_t size : {4, 6})
                if (unit.Data().size() >= size + 2 && get_u16(unit.Data().data(), size) == 0)
                    put_u16(aRewrites.Rewrite(unit.Records.front()).data(), size, 1);
            break;
        case kIdSupBook: case kIdExternName: case kIdExternName2: case kIdExternSheet: unit.Rank = 4; break;
        case kIdName: unit.Rank = 5; break;
        case kIdMsoDrawingGroup: unit.Rank = 6; break;
        case kIdEOF: unit.Rank = 8; break;
        default: unit.Rank = 2; break;
        }
    }
    std::stable_sort(aUnits.begin(), aUnits.end(), [](const TUnit& a, const TUnit& b) { return a.Rank < b.Rank; });
}

// Rank order of a worksheet's groups, as it is written.
enum TGroup { gBof, gHead, gHPageBreaks, gVPageBreaks, gColumns, gDimensions, gRows, gCells, gDrawing, gNotes, gTail,
              gRanges, gHyperlinks, gCodeName, gEof };

void NormaliseWorksheet(std::vector<TUnit>& aUnits, TRewrites& aRewrites) {
    Drop(aUnits, {kIdIndex, kIdDBCell, kIdMsoDrawingSelection});
    std::vector<TUnit> units;
    bool tail = false;
    for (TUnit& unit : aUnits) {
        const std::uint16_t id = unit.Id();
        if (id == kIdWindow2) tail = true;
        if (id == kIdMulRK || id == kIdMulBlank) {
            // One single cell per column: RK (row, col, XF, RK value) or BLANK (row, col, XF).
            const std::span<const std::uint8_t> d = unit.Data();
            const std::size_t each = id == kIdMulRK ? 6 : 2;
            const int row = get_u16(d.data(), 0);
            int col = get_u16(d.data(), 2);
            for (std::size_t pos = 4; pos + each + 2 <= d.size(); pos += each, ++col) {
                TBytes single{d[0], d[1], static_cast<std::uint8_t>(col), static_cast<std::uint8_t>(col >> 8)};
                single.insert(single.end(), d.begin() + static_cast<std::ptrdiff_t>(pos),
                              d.begin() + static_cast<std::ptrdiff_t>(pos + each));
                units.push_back(TUnit{gCells, row, col, {TRaw{id == kIdMulRK ? kIdRK : kIdBlank, aRewrites.Add(std::move(single))}}});
            }
            continue;
        }
        if (id == kIdColInfo) {
            // One description per column (first, last, width, XF, options), reserved field zeroed.
            const std::span<const std::uint8_t> d = unit.Data();
            const int last = std::min<int>(get_u16(d.data(), 2), 255);
            for (int col = get_u16(d.data(), 0); col <= last; ++col) {
                TBytes single(d.begin(), d.begin() + 10);
                single.resize(12, 0);
                put_u16(single.data(), 0, static_cast<std::uint16_t>(col));
                put_u16(single.data(), 2, static_cast<std::uint16_t>(col));
                units.push_back(TUnit{gColumns, 0, col, {TRaw{id, aRewrites.Add(std::move(single))}}});
            }
            continue;
        }
        if (IsCellRecord(id)) {
            unit.Rank = gCells;
            unit.Row = get_u16(unit.Data().data(), 0);
            unit.Col = get_u16(unit.Data().data(), 2);
            if (id == kIdLabelSST && unit.Data().size() >= 10) put_u32(aRewrites.Rewrite(unit.Records.front()).data(), 6, 0);
        } else {
            switch (id) {
            case kIdBOF: unit.Rank = gBof; break;
            case kIdHorizontalPageBreaks: unit.Rank = gHPageBreaks; break;
            case kIdVerticalPageBreaks: unit.Rank = gVPageBreaks; break;
            case kIdDimensions:
                unit.Rank = gDimensions;
                // No rows: the columns are written as 0..1, as the template's empty sheet has them.
                if (unit.Data().size() >= 12 && get_u32(unit.Data().data(), 0) == get_u32(unit.Data().data(), 4)) {
                    const std::span<std::uint8_t> columns = aRewrites.Rewrite(unit.Records.front());
                    put_u16(columns.data(), 8, 0);
                    put_u16(columns.data(), 10, 1);
                }
                break;
            case kIdRow:
                unit.Rank = gRows;
                unit.Row = get_u16(unit.Data().data(), 0);
                break;
            case kIdMsoDrawing: case kIdObj: case kIdTxo: unit.Rank = gDrawing; break;
            case kIdNote: unit.Rank = gNotes; break;
            case kIdMergedCells: case kIdCondFmt: case kIdDVal: unit.Rank = gRanges; break;
            case kIdHLink: unit.Rank = gHyperlinks; break;
            case kIdCodeName: unit.Rank = gCodeName; break;
            case kIdEOF: unit.Rank = gEof; break;
            default: unit.Rank = tail ? gTail : gHead; break;
            }
        }
        units.push_back(std::move(unit));
    }
    std::stable_sort(units.begin(), units.end(), [](const TUnit& a, const TUnit& b) {
        return std::tie(a.Rank, a.Row, a.Col) < std::tie(b.Rank, b.Row, b.Col);
    });
    aUnits = std::move(units);
}

// One line per unit: the ids and sizes of its records, the start of its first record's data, and a
// hash of all of it so that a difference anywhere shows.
std::string Line(const TUnit& aUnit) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::uint64_t hash = 1469598103934665603ull;
    std::string out;
    char field[32];
    for (const TRaw& r : aUnit.Records) {
        std::snprintf(field, sizeof field, "%04x/%zu ", r.Id, r.Data.size());
        out += field;
        for (std::uint8_t b : r.Data) hash = (hash ^ b) * 1099511628211ull;
        hash = (hash ^ r.Id) * 1099511628211ull;
    }
    const std::span<const std::uint8_t> data = aUnit.Data();
    for (std::size_t i = 0; i < data.size() && i < 24; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0xF];
    }
    std::snprintf(field, sizeof field, "%s #%016llx", data.size() > 24 ? "..." : "", static_cast<unsigned long long>(hash));
    return out + field;
}

}  // namespace

// The stream's records as lines, substream by substream, with the changes a save is meant to make
// (the table at the top) applied.
std::vector<std::vector<std::string>> ComparableRecords(const TBytes& aStream) {
    std::vector<std::vector<std::string>> lines;
    TRewrites rewrites;
    std::vector<std::vector<TUnit>> substreams = Substreams(aStream);
    for (std::size_t s = 0; s < substreams.size(); ++s) {
        std::vector<TUnit>& units = substreams[s];
        const std::uint16_t type = get_u16(units.front().Data().data(), 2);
        if (s == 0)
            NormaliseGlobals(units, rewrites);
        else if (type == kSubstreamWorksheet)
            NormaliseWorksheet(units, rewrites);
        else if (type != kSubstreamChart)
            Drop(units, {kIdIndex, kIdDBCell});
        lines.emplace_back();
        for (const TUnit& unit : units) lines.back().push_back(Line(unit));
    }
    return lines;
}

// The lines between the common head and tail of the two.
std::string RecordsDifference(const std::vector<std::string>& aActual, const std::vector<std::string>& aExpected) {
    std::size_t head = 0;
    while (head < aActual.size() && head < aExpected.size() && aActual[head] == aExpected[head]) ++head;
    std::size_t tail = 0;
    while (tail < aActual.size() - head && tail < aExpected.size() - head &&
           aActual[aActual.size() - 1 - tail] == aExpected[aExpected.size() - 1 - tail])
        ++tail;
    std::ostringstream out;
    out << "after " << head << " equal records:\n";
    auto show = [&](const std::vector<std::string>& lines, const char* mark) {
        for (std::size_t i = head; i < lines.size() - tail && i < head + 20; ++i) out << mark << lines[i] << "\n";
        if (lines.size() - tail > head + 20) out << mark << "... " << lines.size() - tail - head - 20 << " more\n";
    };
    show(aActual, "  saved:    ");
    show(aExpected, "  original: ");
    return out.str();
}

}  // namespace kalo::xls
