#include "xls/records/xls_string.h"

#include <algorithm>

#include "kalo/engine_error.h"
#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "kalo/stream.h"

namespace kalo::xls {

namespace {

void CheckLenLength(int aStrLenLength) {
    if (aStrLenLength != 1 && aStrLenLength != 2) throw EEngineError(msg::StrLenLength());
}

std::vector<std::uint8_t> ReadBytes(TRecordCursor& aCursor, std::size_t aSize) {
    // Checked before allocating: the size comes from the file.
    if (aCursor.BytesLeft() < static_cast<std::int64_t>(aSize)) throw EEngineError(msg::ErrorReadingRecord());
    std::vector<std::uint8_t> bytes(aSize);
    aCursor.Read(aSize, bytes.data());
    return bytes;
}

}  // namespace

bool IsCompressible(std::u16string_view aText) {
    return std::all_of(aText.begin(), aText.end(), [](char16_t c) { return c <= 0xFF; });
}

TXlsString::TXlsString(int aStrLenLength, std::u16string_view aText, bool aForceWide)
    : FStrLenLength(aStrLenLength), FText(aText) {
    CheckLenLength(aStrLenLength);
    if (aText.size() > (aStrLenLength == 1 ? 0xFFu : 0xFFFFu)) throw EEngineError(msg::InvalidStringRecord());
    if (aForceWide || !IsCompressible(aText)) FOptionFlags = kStrWide;
}

TXlsString::TXlsString(int aStrLenLength, TRecordCursor& aCursor)
    : FStrLenLength(aStrLenLength) {
    CheckLenLength(aStrLenLength);
    std::uint8_t head[4] = {};
    aCursor.Read(static_cast<std::size_t>(aStrLenLength), head);
    const std::size_t count = aStrLenLength == 1 ? head[0] : get_u16(head, 0);
    aCursor.Read(1, &FOptionFlags);
    std::uint16_t runs = 0;
    std::uint32_t farEastSize = 0;
    if (FOptionFlags & kStrRich) {
        aCursor.Read(2, head);
        runs = get_u16(head, 0);
    }
    if (FOptionFlags & kStrFarEast) {
        aCursor.Read(4, head);
        farEastSize = get_u32(head, 0);
    }
    bool wide = (FOptionFlags & kStrWide) != 0;
    aCursor.ReadString(count, wide, FText);
    if (wide) FOptionFlags |= kStrWide;
    if (runs) FRichTextFormats = ReadBytes(aCursor, std::size_t{4} * runs);
    if (farEastSize) FFarEastData = ReadBytes(aCursor, farEastSize);
}

std::u16string ReadFittingText(int aStrLenLength, TRecordCursor& aCursor) {
    CheckLenLength(aStrLenLength);
    std::uint8_t head[4] = {};
    const auto width = static_cast<std::size_t>(aStrLenLength);
    if (aCursor.BytesLeft() < static_cast<std::int64_t>(width) + 1) return {};
    aCursor.Read(width, head);
    const std::size_t count = aStrLenLength == 1 ? head[0] : get_u16(head, 0);
    std::uint8_t flags = 0;
    aCursor.Read(1, &flags);
    // The run count and far-east size come before the characters; the runs and far-east data after
    // them are not part of the text.
    const std::size_t skipped = ((flags & kStrRich) ? 2 : 0) + ((flags & kStrFarEast) ? 4 : 0);
    if (aCursor.BytesLeft() < static_cast<std::int64_t>(skipped)) return {};
    aCursor.Skip(skipped);
    bool wide = (flags & kStrWide) != 0;
    std::u16string text;
    aCursor.ReadFittingString(count, wide, text);
    return text;
}

TRTFRunList TXlsString::GetRTFRuns() const {
    TRTFRunList runs(FRichTextFormats.size() / 4);
    for (std::size_t i = 0; i < runs.size(); ++i)
        runs[i] = TRTFRun{get_u16(FRichTextFormats.data(), 4 * i), get_u16(FRichTextFormats.data(), 4 * i + 2)};
    return runs;
}

int TXlsString::Compare(const TXlsString& aOther) const {
    if (FStrLenLength != aOther.FStrLenLength) return FStrLenLength < aOther.FStrLenLength ? -1 : 1;
    if (FOptionFlags != aOther.FOptionFlags) return FOptionFlags < aOther.FOptionFlags ? -1 : 1;
    if (!(FOptionFlags & kStrWide) && FText.size() != aOther.FText.size())
        return FText.size() < aOther.FText.size() ? -1 : 1;
    const int c = FText.compare(aOther.FText);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::size_t TXlsString::TotalSize(bool aIncludeLen) const {
    std::size_t size = (aIncludeLen ? FStrLenLength : 0) + 1 + FText.size() * GetCharSize();
    if (HasRichText()) size += 2 + FRichTextFormats.size();
    if (HasFarInfo()) size += 4 + FFarEastData.size();
    return size;
}

std::size_t TXlsString::CopyToPtr(std::uint8_t* aBuffer, std::size_t aPos, bool aIncludeLen) const {
    CheckLenLength(FStrLenLength);
    std::uint8_t* p = aBuffer + aPos;
    if (aIncludeLen) {
        if (FStrLenLength == 1)
            *p++ = static_cast<std::uint8_t>(FText.size());
        else {
            put_u16(p, 0, static_cast<std::uint16_t>(FText.size()));
            p += 2;
        }
    }
    *p++ = FOptionFlags;
    if (HasRichText()) {
        put_u16(p, 0, GetNumberRichTextFormats());
        p += 2;
    }
    if (HasFarInfo()) {
        put_u32(p, 0, GetFarEastDataSize());
        p += 4;
    }
    if (FOptionFlags & kStrWide) {
        for (char16_t c : FText) {
            put_u16(p, 0, static_cast<std::uint16_t>(c));
            p += 2;
        }
    } else {
        for (char16_t c : FText) *p++ = static_cast<std::uint8_t>(c);
    }
    if (HasRichText()) p = std::copy(FRichTextFormats.begin(), FRichTextFormats.end(), p);
    if (HasFarInfo()) p = std::copy(FFarEastData.begin(), FFarEastData.end(), p);
    return static_cast<std::size_t>(p - aBuffer);
}

std::vector<std::uint8_t> TXlsString::Serialize(bool aIncludeLen) const {
    std::vector<std::uint8_t> bytes(TotalSize(aIncludeLen));
    CopyToPtr(bytes.data(), 0, aIncludeLen);
    return bytes;
}

void TXlsString::SaveToStream(TStream& aStream, bool aIncludeLen) const {
    const std::vector<std::uint8_t> bytes = Serialize(aIncludeLen);
    aStream.Write(bytes.data(), bytes.size());
}

}  // namespace kalo::xls
