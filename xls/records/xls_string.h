#pragma once
// The string value of text-bearing records: a BIFF8 unicode string with a 1- or 2-byte length.
//
//   FIELD                 SIZE                   PRESENT WHEN
//   character count       1 or 2 (StrLenLength)  written with the length (IncludeLen)
//   option flags          1                      always: bit 0 16-bit characters, bit 2 far-east data,
//                                                bit 3 rich-text runs
//   run count             2                      flag bit 3
//   far-east data size    4                      flag bit 2
//   characters            count x (1 or 2)       always; an 8-bit character is a code unit below 0x100
//   runs                  run count x 4          flag bit 3
//   far-east data         its size               flag bit 2

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/record_cursor.h"

namespace kalo::xls {

inline constexpr std::uint8_t kStrWide = 0x01;
inline constexpr std::uint8_t kStrFarEast = 0x04;
inline constexpr std::uint8_t kStrRich = 0x08;

struct TRTFRun {
    std::uint16_t FirstChar = 0;  // index of the run's first character
    std::uint16_t FontIndex = 0;
    bool operator==(const TRTFRun&) const = default;
};
using TRTFRunList = std::vector<TRTFRun>;

struct TRichString {
    std::u16string Value;
    TRTFRunList RTFRuns;
};

// True when every code unit fits in 8 bits.
bool IsCompressible(std::u16string_view aText);

// The text of a string whose record may end before the string does, as a foreign file's FONT name or
// FORMAT string may: the characters its record and continuations hold, nothing past them ("" when not
// even the character count and option byte are there). Never fails, so that what loads reads.
std::u16string ReadFittingText(int aStrLenLength, TRecordCursor& aCursor);

class TXlsString {
public:
    // From text: 16-bit when aForceWide or a code unit is above 0xFF, else 8-bit; no runs, no far-east
    // data. Fails with "Invalid String record" when the text is too long for the length width and with
    // "StrLenLength should be 1 or 2" for another width.
    TXlsString(int aStrLenLength, std::u16string_view aText, bool aForceWide = false);
    // From record data at aCursor, going on into CONTINUE records; advances aCursor past the string.
    // Fails with "Error reading record" when the data ends first.
    TXlsString(int aStrLenLength, TRecordCursor& aCursor);

    int GetStrLenLength() const { return FStrLenLength; }
    std::uint16_t GetStrLen() const { return static_cast<std::uint16_t>(FText.size()); }
    std::uint8_t GetOptionFlags() const { return FOptionFlags; }
    int GetCharSize() const { return (FOptionFlags & kStrWide) ? 2 : 1; }
    bool HasRichText() const { return (FOptionFlags & kStrRich) != 0; }
    bool HasFarInfo() const { return (FOptionFlags & kStrFarEast) != 0; }
    std::uint16_t GetNumberRichTextFormats() const { return static_cast<std::uint16_t>(FRichTextFormats.size() / 4); }
    std::uint32_t GetFarEastDataSize() const { return static_cast<std::uint32_t>(FFarEastData.size()); }
    const std::vector<std::uint8_t>& GetRichTextFormats() const { return FRichTextFormats; }
    const std::vector<std::uint8_t>& GetFarEastData() const { return FFarEastData; }
    TRTFRunList GetRTFRuns() const;

    const std::u16string& Value() const { return FText; }

    // By StrLenLength, then OptionFlags, then the characters: -1, 0 or 1.
    int Compare(const TXlsString& aOther) const;

    // Bytes of the serialised form.
    std::size_t TotalSize(bool aIncludeLen = true) const;
    void SaveToStream(TStream& aStream, bool aIncludeLen = true) const;
    // Writes the serialised form at aBuffer + aPos; returns the position after it. aBuffer must have room.
    std::size_t CopyToPtr(std::uint8_t* aBuffer, std::size_t aPos, bool aIncludeLen = true) const;
    std::vector<std::uint8_t> Serialize(bool aIncludeLen = true) const;

private:
    int FStrLenLength;
    std::uint8_t FOptionFlags = 0;
    std::u16string FText;
    std::vector<std::uint8_t> FRichTextFormats;
    std::vector<std::uint8_t> FFarEastData;
};

}  // namespace kalo::xls
