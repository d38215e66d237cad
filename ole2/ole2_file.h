#pragma once
// A compound file opened from a byte stream: one stream of it is found by name and read sequentially;
// after PrepareForWrite the same object writes a copy of the container into another stream, with that
// one stream's data replaced by what is written through it, and Close completes the copy.
//
// Layout of the container: ole2/ole2_header.h (header, FAT, DIFAT, mini FAT) and
// ole2/ole2_directory.h (directory entries).
//
// Layout of a rewritten container, in sector order (F0 = sectors copied, n = sectors of the new data):
//   SECTORS              CONTENT
//   (header)             512 bytes at the output's start position, written last
//   0 ...                per source directory sector in chain order: the data of the streams it lists
//                        that are copied (each in chain order), then the directory sector itself
//   ...                  the source's mini FAT sectors
//   F0 ... F0+n-1        the new stream's data, zero-padded to the sector; its chain ends at F0+n-1
//   F0+n                 one zero sector, free in the FAT
//   F0+n+1 ...           DIFAT sectors, when the FAT needs more than 109 sectors
//   W ...                FAT sectors (W = F0+n+1+DIFAT sectors), the last one filled with 0xFF bytes
//
// Every stream below the mini stream cutoff lives on in the copied mini stream; the rewritten stream is
// never shorter than the cutoff, so it never becomes a mini stream.
//
// Input is never trusted: sector numbers, counts and chains read from the file are checked before use,
// and a malformed file raises kalo::EEngineError without reading or writing out of bounds. A failure in
// PrepareForWrite leaves the output stream untouched.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ole2/ole2_directory.h"
#include "ole2/ole2_fat.h"
#include "ole2/ole2_header.h"
#include "kalo/stream.h"

namespace kalo::ole2 {

class TOle2File {
public:
    // Opens the compound file that starts at the stream's current position. Raises
    // "The file \"\" is invalid" for a stream that is not one.
    explicit TOle2File(TStream& stream) : TOle2File(stream, false) {}
    // With avoidExceptions a stream that is not a compound file (too short, wrong signature) is not an
    // error: NotCompoundFile() is then true, the stream is back at its position and nothing else may be used.
    TOle2File(TStream& stream, bool avoidExceptions);
    // Completes the file when in write mode and not yet closed; errors are swallowed here, so call
    // Close() to see them.
    ~TOle2File();
    TOle2File(const TOle2File&) = delete;
    TOle2File& operator=(const TOle2File&) = delete;

    bool NotCompoundFile() const { return FNotCompoundFile; }

    // Reading. The stream entry that FindStreamEntry names is selected and rewound; none raises
    // "The file \"\" is invalid". Its chain is checked here, before any byte of it is read.
    void SelectStream(std::u16string_view streamName);
    // Copies the next count bytes of the selected stream; nothing happens when none is selected.
    // Reading past the end raises "End of stream reached with %d bytes left to read".
    void ReadMem(void* buffer, std::size_t count);
    bool NextEof(std::int64_t count) const;  // Position + count >= Length
    bool Eof() const;
    std::int64_t Length() const;    // size of the selected entry, 0 when none is selected
    std::int64_t Position() const;  // read position; in write mode the bytes written so far
    // The first entry of that name, whatever its type.
    std::unique_ptr<TOle2Directory> FindDir(std::u16string_view dirName);
    std::unique_ptr<TOle2Directory> FindRoot();
    // Every entry of the directory, in entry order, unused ones included.
    std::vector<TOle2Directory> DirectoryEntries();

    // Writing. Copies the container into out (from out's current position) without the data of the
    // stream named streamName, then switches to write mode: the writes below append to that stream.
    // The stream replaced is the one SelectStream reads, so that what loads is what a save replaces;
    // none raises "Invalid OLE Stream operation on stream: \"\"".
    void PrepareForWrite(TStream& out, std::u16string_view streamName);
    void WriteMem(const void* buffer, std::size_t count);
    void Write16(std::uint16_t value);
    void Write32(std::uint32_t value);
    // Completes the file in write mode: pads the new stream, writes DIFAT, FAT, the stream's directory
    // entry and the header. Afterwards the object accepts no further operation.
    void Close();

    // The selected entry's data as a byte stream, read in place from the container's sectors (nothing is
    // copied); after PrepareForWrite, the stream the entry's new data is written to. It lives as long as
    // the container and follows its mode.
    TStream& EntryStream() { return FEntryStream; }

private:
    class TEntryStream : public TStream {
    public:
        explicit TEntryStream(TOle2File& aFile) : FFile(aFile) {}
        std::size_t Read(void* buffer, std::size_t count) override;
        void Write(const void* buffer, std::size_t count) override { FFile.WriteMem(buffer, count); }
        // Reading only: the new data of an entry is written front to back.
        void Seek(std::int64_t position) override;
        std::int64_t Position() const override { return FFile.Position(); }
        std::int64_t Size() const override { return FFile.Length(); }

    private:
        TOle2File& FFile;
    };

    // Where a directory entry lies: its directory sector (index in chain order) and byte offset there.
    struct TEntryPlace {
        std::size_t DirSector = 0;
        std::size_t Offset = 0;
    };
    // The one lookup behind both reading and rewriting a stream: the first entry of stream type whose
    // name matches (ASCII letters compared without case), in directory order. An earlier storage or
    // unused entry of the same name is passed over by both alike.
    std::optional<TEntryPlace> FindStreamEntry(std::u16string_view streamName);
    void LoadFAT();
    void LoadMiniFAT();
    void LoadDirectoryChain();
    // The entries of count FAT sectors from sect, which follow one another in the file.
    void AppendFatSectors(std::uint32_t sect, std::size_t count);
    void ReadSector(std::uint32_t sect, std::uint8_t* buffer) const { ReadSectors(sect, 1, buffer); }
    // Sectors sect to sect + count - 1, which follow one another in the file, in one read.
    void ReadSectors(std::uint32_t sect, std::size_t count, std::uint8_t* buffer) const;
    const std::uint8_t* LoadSector(std::uint32_t sect);
    void CheckSectorInFile(std::uint32_t sect) const;
    void ValidateChain(std::uint32_t start, std::uint64_t count, bool mini);
    void CheckNotWriting(std::u16string_view streamName) const;
    void FinishWrite();

    TStream* FStream;
    TOle2Header FHeader;
    TOle2FAT FFat;
    TOle2MiniFAT FMiniFat;
    std::vector<std::uint32_t> FMiniFatSectors;   // mini FAT sectors in chain order
    std::vector<std::uint32_t> FDirSectors;       // directory sectors in chain order
    std::uint64_t FFileSectors = 0;               // sectors that begin inside the source stream
    std::unique_ptr<TOle2Directory> FRoot;
    std::unique_ptr<TOle2Directory> FDir;
    bool FRootChainChecked = false;
    std::int64_t FStreamPos = 0;

    // The one-sector cache of reading.
    std::vector<std::uint8_t> FSectorData;
    std::int64_t FSectorId = -1;

    bool FNotCompoundFile = false;
    bool FPreparedForWrite = false;
    bool FClosed = false;
    std::int64_t FDirEntryPos = -1;
    std::uint32_t FFirstNewSector = 0;  // F0
    TEntryStream FEntryStream{*this};
};

}  // namespace kalo::ole2
