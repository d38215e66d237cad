#pragma once
// Cells held back from a read until they can be written: a sheet's text is as wide as the sheet, which
// is known only once its last cell is read. The spool keeps what it is given in memory up to a bound
// and, past it, in an unnamed temporary file (in $TMPDIR, else /tmp), and hands it back in the order
// it was added, from any point the caller noted, as often as asked.
//
// Each run added is kept as records, every field in the machine's own byte order:
//
//   OFFSET  SIZE  MEANING
//   0       4     row (0-based)
//   4       4     the first column (a cells record's cells carry their own)
//   8       4     count of numbers or cells; the top bit set for a cells record
//   12            numbers record: count doubles, in consecutive columns
//                 cells record: count cells, each
//                   0   4   column
//                   4   4   XF
//                   8   1   TSheetCellKind
//                   9   1   flags: formula, date, Boolean value
//                   10      a number: 8 bytes; a text or an error: its length (4 bytes) and its
//                           UTF-16 code units
//
// A run's numbers that are not dates, in consecutive columns, go as one numbers record: the bulk of
// most sheets, kept at eight bytes a cell and handed back with no cell made for them.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "kalo/sheet_cell.h"

namespace kalo::xlstool {

// A run's cells in the parts the spool keeps apart: numbers(part) for each stretch of numbers that are
// not dates, in consecutive columns, and others(part) for each stretch of other cells up to the next
// such number, in order.
template <class TNumbers, class TOthers>
void SplitRun(xls::TSheetCellRun cells, TNumbers&& numbers, TOthers&& others) {
    const auto plainNumber = [](const xls::TSheetCell& cell) {
        return cell.Kind == xls::TSheetCellKind::Number && !cell.IsDate;
    };
    for (std::size_t first = 0, end = 0; first < cells.size(); first = end) {
        end = first + 1;
        if (plainNumber(cells[first])) {
            while (end < cells.size() && plainNumber(cells[end]) && cells[end].Col == cells[end - 1].Col + 1) ++end;
            numbers(cells.subspan(first, end - first));
        } else {
            while (end < cells.size() && !plainNumber(cells[end])) ++end;
            others(cells.subspan(first, end - first));
        }
    }
}

class TCellSpool {
public:
    static constexpr std::size_t kDefaultMemory = 256 << 10;

    // memory: the bytes held in memory before the spool moves to a file; its reading buffer then.
    explicit TCellSpool(std::size_t memory = kDefaultMemory);
    ~TCellSpool();
    TCellSpool(const TCellSpool&) = delete;
    TCellSpool& operator=(const TCellSpool&) = delete;

    // The cells of one row, from the left (a run as a read hands it over); not during a replay.
    void Add(xls::TSheetCellRun cells);
    // The bytes added so far: where the next run starts.
    std::uint64_t Size() const { return FSpilled + FUsed; }

    // Hands back what was added from byte `from` to byte `to` (two values of Size()), in order:
    // numbers(row, col, count, at) for each record of numbers, at(i) giving the i-th, and cell(cell)
    // for each other cell; what they are given is valid during the call only.
    template <class TNumbers, class TCell>
    void Replay(std::uint64_t from, std::uint64_t to, TNumbers&& numbers, TCell&& cell);

private:
    static constexpr std::uint32_t kCellsRecord = 0x80000000u;
    static constexpr std::size_t kHeaderSize = 12;
    static constexpr std::size_t kCellSize = 10;

    // Where at least `size` more bytes may be written; End then says where they stop.
    char* Room(std::size_t size);
    void End(const char* end) { FUsed = static_cast<std::size_t>(end - FBuffer.get()); }
    // Writes what memory holds to the file (made the first time).
    void Spill();
    // A buffer of `capacity` bytes in place of the present one, which is smaller, keeping its first `kept`.
    void Grow(std::size_t capacity, std::size_t kept);
    // A numbers record, and a cells record, of a part of a run as SplitRun hands it over.
    void AddNumbers(xls::TSheetCellRun numbers);
    void AddCells(xls::TSheetCellRun cells);

    // The next `size` bytes of a replay, at FRead; read in from the file when the window lacks them.
    const char* Next(std::size_t size) {
        if (FRead + size > FWindowAt + FWindowSize) Refill(size);
        const char* at = FBuffer.get() + (FRead - FWindowAt);
        FRead += size;
        return at;
    }
    void Refill(std::size_t size);
    void StartReading(std::uint64_t from, std::uint64_t to);

    template <class T>
    static T Get(const char* at) {
        T value;
        std::memcpy(&value, at, sizeof value);
        return value;
    }

    // Left uninitialised: memory a small workbook's cells never reach is never touched.
    std::unique_ptr<char[]> FBuffer;
    std::size_t FCapacity;
    std::size_t FUsed = 0;       // bytes of FBuffer added and not yet in the file
    std::uint64_t FSpilled = 0;  // bytes in the file
    int FFile = -1;
    std::string FFolder;         // the file's, for messages
    // A replay hands back the bytes from FRead to FReadEnd; FBuffer holds FWindowSize of them from
    // FWindowAt on.
    std::uint64_t FRead = 0;
    std::uint64_t FReadEnd = 0;
    std::uint64_t FWindowAt = 0;
    std::size_t FWindowSize = 0;
    std::u16string FText;        // a text handed back
};

template <class TNumbers, class TCell>
void TCellSpool::Replay(std::uint64_t from, std::uint64_t to, TNumbers&& numbers, TCell&& cell) {
    StartReading(from, to);
    xls::TSheetCell out;
    while (FRead < FReadEnd) {
        const char* header = Next(kHeaderSize);
        const int row = Get<std::int32_t>(header);
        const int col = Get<std::int32_t>(header + 4);
        const std::uint32_t count = Get<std::uint32_t>(header + 8);
        if ((count & kCellsRecord) == 0) {
            const char* at = Next(std::size_t{count} * sizeof(double));
            numbers(row, col, std::size_t{count}, [at](std::size_t i) { return Get<double>(at + i * sizeof(double)); });
            continue;
        }
        for (std::uint32_t i = 0; i < (count & ~kCellsRecord); ++i) {
            const char* at = Next(kCellSize);
            out.Row = row;
            out.Col = Get<std::int32_t>(at);
            out.XF = Get<std::int32_t>(at + 4);
            out.Kind = static_cast<xls::TSheetCellKind>(at[8]);
            out.IsFormula = (at[9] & 1) != 0;
            out.IsDate = (at[9] & 2) != 0;
            out.Boolean = (at[9] & 4) != 0;
            out.Number = out.Kind == xls::TSheetCellKind::Number ? Get<double>(Next(sizeof(double))) : 0;
            out.Text = {};
            if (out.Kind == xls::TSheetCellKind::Text || out.Kind == xls::TSheetCellKind::Error) {
                const std::uint32_t length = Get<std::uint32_t>(Next(4));
                FText.resize(length);
                std::memcpy(FText.data(), Next(std::size_t{length} * 2), std::size_t{length} * 2);
                out.Text = FText;
            }
            cell(static_cast<const xls::TSheetCell&>(out));
        }
    }
}

}  // namespace kalo::xlstool
