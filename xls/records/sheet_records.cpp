/*
 * Reads and patches worksheet records directly in their raw bytes. Most fields go through Word and
 * SetWord, which check the data length on each call, so a short record reads as 0 and ignores
 * writes. The static PutData methods instead fill a buffer that the caller has already sized. The
 * DoCopyTo overrides let a record be cloned through its base class without losing its own type.
 */
#include "xls/records/sheet_records.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

#include "base/little_endian.h"
#include "kalo/engine_error.h"
#include "base/engine_messages.h"
#include "xls/records/record_ids.h"
#include "xls/records/xls_string.h"

namespace kalo::xls {

// The whole word must fit: in 12 bytes of data, offset 10 is the last that can be read.
std::uint16_t TSheetOptionRecord::Word(std::size_t aOffset) const {
    return aOffset + 2 <= FData.size() ? get_u16(FData.data(), aOffset) : 0;
}

// A record does not grow here; a write past its end is dropped without notice, so new records must
// be created at full size.
void TSheetOptionRecord::SetWord(std::size_t aOffset, std::uint16_t aValue) {
    if (aOffset + 2 <= FData.size()) put_u16(FData.data(), aOffset, aValue);
}

std::unique_ptr<TBaseRecord> TSheetOptionRecord::DoCopyTo() const {
    // Plain new is needed because the copy constructor is protected and std::make_unique could not
    // call it. The same holds for the other DoCopyTo methods.
    return std::unique_ptr<TBaseRecord>(new TSheetOptionRecord(*this));
}

// Changes just the bits of the mask and keeps the rest. kSelected covers two bits, which are set
// and cleared together: options 0x0006 become 0x0606 when selected and 0x0006 again when not.
void TWindow2Record::SetFlag(std::uint16_t aFlag, bool aOn) {
    const std::uint16_t options = GetOptions();
    SetOptions(static_cast<std::uint16_t>(aOn ? options | aFlag : options & ~aFlag));
}

std::unique_ptr<TBaseRecord> TWindow2Record::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TWindow2Record(*this));
}

std::unique_ptr<TSCLRecord> TSCLRecord::CreateNew() {
    std::vector<std::uint8_t> data(4);
    put_u16(data.data(), 0, 100);
    put_u16(data.data(), 2, 100);
    return std::make_unique<TSCLRecord>(std::move(data));
}

int TSCLRecord::GetZoom() const {
    const std::uint16_t denominator = Word(2);
    // Also covers a record too short to hold a denominator, since Word then gives 0.
    if (denominator == 0) return 100;
    // The default rounding mode rounds halves to even.
    return static_cast<int>(std::nearbyint(Word(0) * 100.0 / denominator));
}

// Clamping comes before the cast, so a negative or very large zoom cannot wrap. The denominator
// must be rewritten too: a record read as 3/4 with just its numerator set to 150 would show 3750.
void TSCLRecord::SetZoom(int aZoom) {
    SetWord(0, static_cast<std::uint16_t>(std::clamp(aZoom, 10, 400)));
    SetWord(2, 100);
}

std::unique_ptr<TBaseRecord> TSCLRecord::DoCopyTo() const { return std::unique_ptr<TBaseRecord>(new TSCLRecord(*this)); }

std::unique_ptr<TBaseRecord> TDefColWidthRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TDefColWidthRecord(*this));
}

std::unique_ptr<TBaseRecord> TStandardWidthRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TStandardWidthRecord(*this));
}

std::unique_ptr<TBaseRecord> TDefRowHeightRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TDefRowHeightRecord(*this));
}

TDimensions TDimensionsRecord::GetDimensions() const {
    TDimensions d;
    // All or nothing: with fewer than 12 bytes every field stays 0, rather than some being read
    // and some not. The reserved word at the end is not required.
    if (!Holds(kMinSize)) return d;
    d.FirstRow = get_u32(FData.data(), 0);
    d.LastRowPlusOne = get_u32(FData.data(), 4);
    d.FirstCol = get_u16(FData.data(), 8);
    d.LastColPlusOne = get_u16(FData.data(), 10);
    return d;
}

// Fills kDataSize bytes, which aData must provide; the reserved word is set explicitly, so the
// buffer need not be zeroed.
void TDimensionsRecord::PutData(std::uint8_t* aData, const TDimensions& aDimensions) {
    put_u32(aData, 0, aDimensions.FirstRow);
    put_u32(aData, 4, aDimensions.LastRowPlusOne);
    put_u16(aData, 8, aDimensions.FirstCol);
    put_u16(aData, 10, aDimensions.LastColPlusOne);
    put_u16(aData, 12, 0);
}

std::unique_ptr<TBaseRecord> TDimensionsRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TDimensionsRecord(*this));
}

// aData must hold DataSize(aDBCellsAt.size()) bytes. Three positions need 28 bytes and land at
// offsets 16, 20 and 24.
void TIndexRecord::PutData(std::uint8_t* aData, std::uint32_t aFirstRow, std::uint32_t aLastRowPlusOne,
                           std::uint32_t aDefColWidthAt, std::span<const std::uint32_t> aDBCellsAt) {
    put_u32(aData, 0, 0);
    put_u32(aData, 4, aFirstRow);
    put_u32(aData, 8, aLastRowPlusOne);
    put_u32(aData, 12, aDefColWidthAt);
    for (std::size_t i = 0; i < aDBCellsAt.size(); ++i) put_u32(aData, kFixedSize + 4 * i, aDBCellsAt[i]);
}

std::unique_ptr<TBaseRecord> TIndexRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TIndexRecord(*this));
}

// aData must hold DataSize(aCellStarts.size()) bytes; a block of 32 rows takes 68, with its last
// entry at offset 66.
void TDBCellRecord::PutData(std::uint8_t* aData, std::uint32_t aFirstRowBack,
                            std::span<const std::uint16_t> aCellStarts) {
    put_u32(aData, 0, aFirstRowBack);
    for (std::size_t i = 0; i < aCellStarts.size(); ++i) put_u16(aData, 4 + 2 * i, aCellStarts[i]);
}

std::vector<TMergedRange> TCellMergingRecord::GetRanges() const {
    if (FData.size() < 2) throw EEngineError(msg::RecordsInvalid());
    const std::size_t count = get_u16(FData.data(), 0);
    // Checked before the vector is allocated or an entry is read: a count of 2 needs 18 bytes.
    // Bytes beyond the listed ranges are ignored, and a count of 0 gives an empty list.
    if (2 + 8 * count > FData.size()) throw EEngineError(msg::RecordsInvalid());
    std::vector<TMergedRange> ranges(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = FData.data() + 2 + 8 * i;
        ranges[i] = TMergedRange{get_u16(p, 0), get_u16(p, 2), get_u16(p, 4), get_u16(p, 6)};
    }
    return ranges;
}

std::unique_ptr<TBaseRecord> TCellMergingRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TCellMergingRecord(*this));
}

// Starts with all ten bytes present, because SetWord can fill fields but not add them.
std::unique_ptr<TPaneRecord> TPaneRecord::CreateNew() {
    return std::make_unique<TPaneRecord>(std::vector<std::uint8_t>(kDataSize, 0));
}

std::unique_ptr<TBaseRecord> TPaneRecord::DoCopyTo() const { return std::unique_ptr<TBaseRecord>(new TPaneRecord(*this)); }

std::unique_ptr<TBaseRecord> TSetupRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TSetupRecord(*this));
}

std::unique_ptr<TBaseRecord> TWsBoolRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TWsBoolRecord(*this));
}

// The two gutter words at offsets 0 and 2 keep their values. Levels 3 and 0 are stored as 4 and 0,
// and GetRowLevels and GetColLevels return these stored numbers, not the levels passed in.
void TGutsRecord::SetLevels(int aRowLevel, int aColLevel) {
    SetWord(4, static_cast<std::uint16_t>(aRowLevel > 0 ? aRowLevel + 1 : 0));
    SetWord(6, static_cast<std::uint16_t>(aColLevel > 0 ? aColLevel + 1 : 0));
}

std::unique_ptr<TBaseRecord> TGutsRecord::DoCopyTo() const { return std::unique_ptr<TBaseRecord>(new TGutsRecord(*this)); }

// The id is a parameter because one class serves several margin records that differ just in their
// id.
std::unique_ptr<TMarginRecord> TMarginRecord::CreateNew(std::uint16_t aId, double aInches) {
    std::vector<std::uint8_t> data(kMinSize);
    put_f64(data.data(), 0, aInches);
    return std::make_unique<TMarginRecord>(aId, std::move(data));
}

double TMarginRecord::GetValue() const { return Holds(kMinSize) ? get_f64(FData.data(), 0) : 0; }

// A record too short for a double is left unchanged, and GetValue keeps returning 0 for it.
void TMarginRecord::SetValue(double aInches) {
    if (Holds(kMinSize)) put_f64(FData.data(), 0, aInches);
}

std::unique_ptr<TBaseRecord> TMarginRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TMarginRecord(*this));
}

std::u16string TPageHeaderFooterRecord::GetText() const {
    // An empty record holds no text; one too short for the string's head is read as none either.
    if (FData.size() < 3) return {};
    TRecordCursor at(*this);
    // The 2 must match the one SetText passes, so that text is read in the form it was written.
    return TXlsString(2, at).Value();
}

std::int64_t TPageHeaderFooterRecord::SetText(const std::u16string& aText) {
    // Taken before the data is replaced, since the caller needs the difference; it is negative
    // when the text shrinks.
    const std::int64_t before = TotalSize();
    const std::u16string_view text = std::u16string_view(aText).substr(0, kMaxLength);
    // Empty text leaves a record without data instead of a string of length 0, and GetText reads
    // that back as empty.
    SetData(text.empty() ? std::vector<std::uint8_t>() : TXlsString(2, text).Serialize());
    // Drops what continued the old data before the new size is taken; the rebuilt data stands on
    // its own.
    FContinue.reset();
    return TotalSize() - before;
}

std::unique_ptr<TBaseRecord> TPageHeaderFooterRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TPageHeaderFooterRecord(*this));
}

}  // namespace kalo::xls
