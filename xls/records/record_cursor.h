#pragma once
// A place in the data of one record and its CONTINUE chain, read forward: the reads of a record whose
// data, in the stream, went on in continuations. A string's characters that run into a continuation go
// on behind an option byte of its own there, which may change their width.

#include <cstddef>
#include <cstdint>
#include <string>

#include "xls/records/base_record.h"

namespace kalo::xls {

class TRecordCursor {
public:
    // At byte aPos of aRecord's own data. The record must outlive the cursor.
    explicit TRecordCursor(const TBaseRecord& aRecord, std::size_t aPos = 0) : FRecord(&aRecord), FPos(aPos) {}

    // Reads aSize bytes, going on into the continuations as needed; a null aResult skips them. Fails
    // with "Error reading record" when the chain ends first.
    void Read(std::size_t aSize, std::uint8_t* aResult);
    void Skip(std::size_t aSize) { Read(aSize, nullptr); }
    // Data bytes left to the end of the chain.
    std::int64_t BytesLeft() const;
    // Reads aCharCount characters of a BIFF8 string, aWide telling their width on entry (16-bit when
    // true). Each continuation the characters run into starts with an option byte whose bit 0 gives the
    // width from there on. On return aWide is true when any part was 16-bit (the whole string is then
    // 16-bit); aText receives the characters as UTF-16 code units either way.
    void ReadString(std::size_t aCharCount, bool& aWide, std::u16string& aText);
    // ReadString of the characters the chain holds, up to aCharCount: where the chain ends first (or
    // halfway through a 16-bit character) the text ends there, without an error.
    void ReadFittingString(std::size_t aCharCount, bool& aWide, std::u16string& aText);

    // The record of the chain the cursor is in, and the place in its data.
    const TBaseRecord* Record() const { return FRecord; }
    std::size_t Pos() const { return FPos; }

private:
    // ReadString; with aFitting, the end of the chain ends the text instead of failing.
    void ReadCharacters(std::size_t aCharCount, bool& aWide, std::u16string& aText, bool aFitting);

    const TBaseRecord* FRecord;  // null past the end of the chain
    std::size_t FPos;
};

}  // namespace kalo::xls
