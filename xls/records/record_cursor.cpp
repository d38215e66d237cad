/*
 * Walks a record and its continuations as one run of data, with FRecord and FPos as the position
 * all reads share. The step into a continuation is put off until more data is wanted, so a read
 * that ends exactly at a record's end leaves the cursor there. This matters because Read goes on
 * at byte 0 of the continuation, while ReadCharacters takes an option byte first.
 */
#include "xls/records/record_cursor.h"

#include <algorithm>
#include <cstring>

#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "kalo/engine_error.h"

namespace kalo::xls {

void TRecordCursor::Read(std::size_t aSize, std::uint8_t* aResult) {
    while (true) {
        if (!FRecord || FPos > FRecord->GetDataSize()) throw EEngineError(msg::ErrorReadingRecord());
        // Tested after the position, so even an empty read fails once the chain has run out.
        if (aSize == 0) return;
        if (FPos == FRecord->GetDataSize()) {
            FRecord = FRecord->GetContinue();
            FPos = 0;
            if (!FRecord) throw EEngineError(msg::ErrorReadingRecord());
            // Goes round again so that empty continuations are passed over.
            continue;
        }
        const std::size_t chunk = std::min(aSize, FRecord->GetDataSize() - FPos);
        if (aResult) {
            std::memcpy(aResult, FRecord->GetData().data() + FPos, chunk);
            aResult += chunk;
        }
        FPos += chunk;
        aSize -= chunk;
    }
}

std::int64_t TRecordCursor::BytesLeft() const {
    if (!FRecord || FPos > FRecord->GetDataSize()) return 0;
    std::int64_t left = static_cast<std::int64_t>(FRecord->GetDataSize() - FPos);
    // Option bytes inside continuations are counted too, so the sum can exceed the character bytes
    // left in a string.
    for (const TBaseRecord* c = FRecord->GetContinue(); c; c = c->GetContinue())
        left += static_cast<std::int64_t>(c->GetDataSize());
    return left;
}

void TRecordCursor::ReadString(std::size_t aCharCount, bool& aWide, std::u16string& aText) {
    ReadCharacters(aCharCount, aWide, aText, false);
}

void TRecordCursor::ReadFittingString(std::size_t aCharCount, bool& aWide, std::u16string& aText) {
    ReadCharacters(aCharCount, aWide, aText, true);
}

void TRecordCursor::ReadCharacters(std::size_t aCharCount, bool& aWide, std::u16string& aText, bool aFitting) {
    aText.clear();
    bool wideNow = aWide;
    while (aText.size() < aCharCount) {
        if (!FRecord || FPos > FRecord->GetDataSize()) {
            if (aFitting) return;
            throw EEngineError(msg::ErrorReadingRecord());
        }
        if (FPos == FRecord->GetDataSize()) {
            // The characters go on in the next continuation, behind an option byte of their own.
            const TBaseRecord* next = FRecord->GetContinue();
            // An empty continuation has no option byte to read, so it ends the text here, unlike
            // in Read.
            if (!next || next->GetDataSize() == 0) {
                if (aFitting) return;
                throw EEngineError(msg::ErrorReadingRecord());
            }
            FRecord = next;
            wideNow = (FRecord->GetData()[0] & 1) != 0;
            FPos = 1;
            continue;
        }
        const std::size_t charSize = wideNow ? 2 : 1;
        // Five bytes left at 16 bits give two characters; the odd byte then makes available 0 on
        // the next round.
        const std::size_t available = (FRecord->GetDataSize() - FPos) / charSize;
        if (available == 0) {  // half a 16-bit character
            if (aFitting) return;
            throw EEngineError(msg::ErrorReadingRecord());
        }
        const std::size_t count = std::min(aCharCount - aText.size(), available);
        const std::uint8_t* p = FRecord->GetData().data() + FPos;
        if (wideNow) {
            for (std::size_t i = 0; i < count; ++i) aText.push_back(static_cast<char16_t>(get_u16(p, 2 * i)));
            // Set here and never cleared: 8-bit characters after a wide part do not undo it.
            aWide = true;
        } else {
            for (std::size_t i = 0; i < count; ++i) aText.push_back(static_cast<char16_t>(p[i]));
        }
        FPos += count * charSize;
    }
}

}  // namespace kalo::xls
