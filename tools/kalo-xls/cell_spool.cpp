/*
 * Packs runs of cells into byte records in one buffer, and moves its contents to a temporary file
 * when the next piece does not fit. Positions count bytes across file and buffer together, so a
 * spill leaves those a caller noted valid. The same buffer is the window a replay reads through,
 * so cells must not be added while one is running. File failures surface as EToolError.
 */
#include "cell_spool.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "tool_error.h"

namespace kalo::xlstool {

namespace {

bool HasText(const xls::TSheetCell& cell) {
    return cell.Kind == xls::TSheetCellKind::Text || cell.Kind == xls::TSheetCellKind::Error;
}

template <class T>
char* Put(char* at, T value) {
    // Copied bytewise because fields follow each other without padding, so a value may land on an
    // unaligned address.
    std::memcpy(at, &value, sizeof value);
    return at + sizeof value;
}

}  // namespace

TCellSpool::TCellSpool(std::size_t memory)
    : FBuffer(std::make_unique_for_overwrite<char[]>(memory)), FCapacity(memory) {}

TCellSpool::~TCellSpool() {
    if (FFile >= 0) ::close(FFile);
}

char* TCellSpool::Room(std::size_t size) {
    // FUsed never exceeds FCapacity, so the subtraction cannot wrap. After the spill the buffer is
    // empty, which is why Grow has nothing to keep. The pointer returned holds only until the next
    // call, which may spill or replace the buffer.
    if (FCapacity - FUsed < size) {
        Spill();
        if (FCapacity < size) Grow(size, 0);
    }
    return FBuffer.get() + FUsed;
}

void TCellSpool::Grow(std::size_t capacity, std::size_t kept) {
    auto buffer = std::make_unique_for_overwrite<char[]>(capacity);
    std::memcpy(buffer.get(), FBuffer.get(), kept);
    FBuffer = std::move(buffer);
    FCapacity = capacity;
}

void TCellSpool::Spill() {
    if (FUsed == 0) return;
    if (FFile < 0) {
        const char* tmpdir = std::getenv("TMPDIR");
        FFolder = tmpdir && *tmpdir ? tmpdir : "/tmp";
        std::string name = FFolder + "/kalo-xls-XXXXXX";
        // mkstemp writes the name it chose over the X's, so the unlink below removes the right
        // file; the open descriptor keeps the data reachable until the destructor closes it.
        FFile = mkstemp(name.data());
        if (FFile < 0) throw EToolError("cannot make a temporary file in " + FFolder + ": " + std::strerror(errno));
        // Unnamed from the start: nothing is left behind, however the program ends.
        ::unlink(name.c_str());
    }
    // A write may take only part of the bytes, so the loop goes on from where it stopped. FSpilled
    // and FUsed change only once all are written.
    for (std::size_t done = 0; done < FUsed;) {
        const ssize_t written = ::pwrite(FFile, FBuffer.get() + done, FUsed - done, static_cast<off_t>(FSpilled + done));
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) throw EToolError("cannot write a temporary file in " + FFolder + ": " + std::strerror(errno));
        done += static_cast<std::size_t>(written);
    }
    FSpilled += FUsed;
    FUsed = 0;
}

void TCellSpool::Add(xls::TSheetCellRun cells) {
    SplitRun(
        cells, [this](xls::TSheetCellRun numbers) { AddNumbers(numbers); },
        [this](xls::TSheetCellRun others) { AddCells(others); });
}

void TCellSpool::AddNumbers(xls::TSheetCellRun numbers) {
    // Room is asked for the whole record at once: three numbers take 12 + 3 * 8 = 36 bytes. Only
    // the first cell's position is stored, as SplitRun hands over a non-empty stretch of
    // consecutive columns.
    char* at = Room(kHeaderSize + numbers.size() * sizeof(double));
    at = Put(at, std::int32_t{numbers.front().Row});
    at = Put(at, std::int32_t{numbers.front().Col});
    at = Put(at, static_cast<std::uint32_t>(numbers.size()));
    for (const xls::TSheetCell& cell : numbers) at = Put(at, cell.Number);
    End(at);
}

void TCellSpool::AddCells(xls::TSheetCellRun cells) {
    char* at = Room(kHeaderSize);
    at = Put(at, std::int32_t{cells.front().Row});
    at = Put(at, std::int32_t{cells.front().Col});
    // The header is ended before any cell is added, because Room may spill and a spill writes only
    // the bytes counted in FUsed. A record may thus lie partly in the file and partly in memory.
    End(Put(at, static_cast<std::uint32_t>(cells.size()) | kCellsRecord));
    for (const xls::TSheetCell& cell : cells) {
        const std::size_t textBytes = HasText(cell) ? cell.Text.size() * 2 : 0;
        // An upper bound, with space for both a number and a text length; End counts only what was
        // written.
        at = Room(kCellSize + sizeof(double) + 4 + textBytes);
        at = Put(at, std::int32_t{cell.Col});
        at = Put(at, std::int32_t{cell.XF});
        at = Put(at, static_cast<std::uint8_t>(cell.Kind));
        at = Put(at, static_cast<std::uint8_t>((cell.IsFormula ? 1 : 0) | (cell.IsDate ? 2 : 0) | (cell.Boolean ? 4 : 0)));
        if (cell.Kind == xls::TSheetCellKind::Number) at = Put(at, cell.Number);
        if (HasText(cell)) {
            at = Put(at, static_cast<std::uint32_t>(cell.Text.size()));
            std::memcpy(at, cell.Text.data(), textBytes);
            at += textBytes;
        }
        End(at);
    }
}

void TCellSpool::StartReading(std::uint64_t from, std::uint64_t to) {
    FRead = from;
    FReadEnd = to;
    if (FFile < 0) {
        // All in memory: the window is the whole of it.
        FWindowAt = 0;
        FWindowSize = FUsed;
        return;
    }
    // Pending bytes go to the file first, which frees the buffer to serve as the window, empty at
    // the start.
    Spill();
    FWindowAt = from;
    FWindowSize = 0;
}

void TCellSpool::Refill(std::size_t size) {
    // Only a spool in its file gets here: in memory, the window holds every byte added.
    if (FFile < 0 || FRead + size > FReadEnd) throw EToolError("the cells held back for writing are cut short");
    // What is left of the window moves to the front, and as much as the buffer takes follows it.
    const std::size_t kept = static_cast<std::size_t>(FWindowAt + FWindowSize - FRead);
    // The old and new places may overlap, hence memmove. With a window of 100 bytes from 0 and
    // FRead at 92, the last 8 move to the front. This comes before Grow, which keeps only the
    // first bytes.
    std::memmove(FBuffer.get(), FBuffer.get() + (FRead - FWindowAt), kept);
    FWindowAt = FRead;
    FWindowSize = kept;
    if (FCapacity < size) Grow(size, kept);
    // At least size bytes, given the check above and the grown buffer, so the caller's request is
    // met once the loop ends.
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(FCapacity, FReadEnd - FWindowAt));
    while (FWindowSize < wanted) {
        const ssize_t read = ::pread(FFile, FBuffer.get() + FWindowSize, wanted - FWindowSize,
                                     static_cast<off_t>(FWindowAt + FWindowSize));
        if (read < 0 && errno == EINTR) continue;
        if (read < 0) throw EToolError("cannot read a temporary file in " + FFolder + ": " + std::strerror(errno));
        if (read == 0) throw EToolError("the cells held back for writing are cut short");
        FWindowSize += static_cast<std::size_t>(read);
    }
}

}  // namespace kalo::xlstool
