/*
 * Turns raw bytes of workbook-globals records into typed values and back. The accessors work on
 * little-endian fields at fixed offsets of FData, so a setter changes the very bytes that are
 * saved later. BOUNDSHEET, WINDOW1 and flag records pass their minimum size to CheckRecordSize on
 * construction, and their accessors then read without a check; SUPBOOK and the code name are
 * tested when they are read instead. A sheet name is also held decoded in FName, which has to
 * change together with the bytes.
 */
#include "xls/records/globals_records.h"

#include "kalo/engine_error.h"
#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "xls/records/record_ids.h"
#include "xls/records/xls_string.h"

namespace kalo::xls {

namespace {

constexpr std::size_t kBoundSheetNameOfs = 6;
constexpr std::size_t kWindow1Size = 16;  // the fields read; the record has 18 bytes

// Needs at least 8 bytes, the minimum the constructor asks for, because the count and the flag
// byte are read before the size test here. A count of 6 then needs 14 bytes with 8-bit characters
// and 20 with 16-bit ones.
std::u16string ReadBoundSheetName(std::uint16_t aId, const std::vector<std::uint8_t>& aData) {
    const std::size_t count = aData[kBoundSheetNameOfs];
    const std::size_t charSize = (aData[kBoundSheetNameOfs + 1] & kStrWide) ? 2 : 1;
    if (aData.size() < kBoundSheetNameOfs + 2 + count * charSize) throw EEngineError(msg::RecordInvalid(aId));
    std::u16string name(count, u'\0');
    const std::uint8_t* p = aData.data() + kBoundSheetNameOfs + 2;
    for (std::size_t i = 0; i < count; ++i)
        name[i] = charSize == 2 ? static_cast<char16_t>(get_u16(p, 2 * i)) : static_cast<char16_t>(p[i]);
    return name;
}

}  // namespace

// --- BOUNDSHEET -----------------------------------------------------------------------------------

TBoundSheetRecord::TBoundSheetRecord(std::vector<std::uint8_t> aData)
    : TBaseRecord(kId, CheckRecordSize(kId, std::move(aData), kBoundSheetNameOfs + 2)),
      FName(ReadBoundSheetName(kId, FData)) {}

// The stream position stays 0 until SetOffset fills it in. The constructor decodes the name again
// from the new bytes, which sets FName.
std::unique_ptr<TBoundSheetRecord> TBoundSheetRecord::CreateNew(std::uint16_t aOptionFlags, std::u16string_view aName) {
    const TXlsString name(1, aName);
    std::vector<std::uint8_t> data(kBoundSheetNameOfs + name.TotalSize(), 0);
    put_u16(data.data(), 4, aOptionFlags);
    name.CopyToPtr(data.data(), kBoundSheetNameOfs);
    return std::make_unique<TBoundSheetRecord>(std::move(data));
}

// The copy constructor is protected, out of reach of std::make_unique, hence the plain new.
std::unique_ptr<TBaseRecord> TBoundSheetRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TBoundSheetRecord(*this));
}

std::uint32_t TBoundSheetRecord::GetOffset() const { return get_u32(FData.data(), 0); }
// Overwrites four bytes in place, so the record keeps its size.
void TBoundSheetRecord::SetOffset(std::uint32_t aOffset) { put_u32(FData.data(), 0, aOffset); }
std::uint16_t TBoundSheetRecord::GetOptionFlags() const { return get_u16(FData.data(), 4); }

TSheetVisible TBoundSheetRecord::GetVisible() const {
    switch (GetOptionFlags() & 3) {
        case 1: return TSheetVisible::sv_Hidden;
        case 2: return TSheetVisible::sv_VeryHidden;
        // The unassigned value 3 reads as visible too.
        default: return TSheetVisible::sv_Visible;
    }
}

void TBoundSheetRecord::SetVisible(TSheetVisible aVisible) {
    // Only bits 0-1 are replaced, which keeps the sheet type in the high byte: 0x0201 made visible
    // becomes 0x0200. The enumerators' numbers must match the cases of GetVisible.
    put_u16(FData.data(), 4, static_cast<std::uint16_t>((GetOptionFlags() & ~3u) | static_cast<std::uint16_t>(aVisible)));
}

void TBoundSheetRecord::SetSheetName(std::u16string_view aName) {
    const TXlsString name(1, aName);
    // Position and flags are carried over, and the new bytes are built aside, so a failure while
    // encoding the name leaves the record and FName as they were.
    std::vector<std::uint8_t> data(FData.begin(), FData.begin() + kBoundSheetNameOfs);
    data.resize(kBoundSheetNameOfs + name.TotalSize());
    name.CopyToPtr(data.data(), kBoundSheetNameOfs);
    SetData(std::move(data));
    FName = aName;
}

// --- WINDOW1 --------------------------------------------------------------------------------------

TWindow1Record::TWindow1Record(std::vector<std::uint8_t> aData)
    : TBaseRecord(kId, CheckRecordSize(kId, std::move(aData), kWindow1Size)) {}

std::unique_ptr<TBaseRecord> TWindow1Record::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TWindow1Record(*this));
}

std::uint16_t TWindow1Record::GetWidth() const { return get_u16(FData.data(), 4); }
std::uint16_t TWindow1Record::GetHeight() const { return get_u16(FData.data(), 6); }
std::uint16_t TWindow1Record::GetActiveSheet() const { return get_u16(FData.data(), 10); }

void TWindow1Record::SetActiveSheet(std::uint16_t aSheet) {
    put_u16(FData.data(), 10, aSheet);
    // This undoes an earlier SetFirstSheetVisible, so a caller that wants both must set the active
    // sheet first.
    put_u16(FData.data(), 12, 0);
    put_u16(FData.data(), 14, 1);
}

std::uint16_t TWindow1Record::GetFirstSheetVisible() const { return get_u16(FData.data(), 12); }
void TWindow1Record::SetFirstSheetVisible(std::uint16_t aSheet) { put_u16(FData.data(), 12, aSheet); }

// The 1 goes into the record itself, so GetWidth and GetHeight return it after the save as well.
void TWindow1Record::SaveData(TStream& aStream) {
    // A window of no size cannot be shown or grabbed again.
    if (GetWidth() == 0) put_u16(FData.data(), 4, 1);
    if (GetHeight() == 0) put_u16(FData.data(), 6, 1);
    TBaseRecord::SaveData(aStream);
}

// --- flags, code name, SUPBOOK --------------------------------------------------------------------

TFlagRecord::TFlagRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : TBaseRecord(aId, CheckRecordSize(aId, std::move(aData), 2)) {}

std::unique_ptr<TBaseRecord> TFlagRecord::DoCopyTo() const { return std::unique_ptr<TBaseRecord>(new TFlagRecord(*this)); }
// Any nonzero value counts as set, while SetValue writes just 0 or 1.
bool TFlagRecord::GetValue() const { return get_u16(FData.data(), 0) != 0; }
void TFlagRecord::SetValue(bool aValue) { put_u16(FData.data(), 0, aValue ? 1 : 0); }

std::unique_ptr<TCodeNameRecord> TCodeNameRecord::CreateNew(std::u16string_view aName) {
    return std::make_unique<TCodeNameRecord>(TXlsString(2, aName).Serialize());
}

// Decodes from the start of the data on every call and keeps nothing.
std::u16string TCodeNameRecord::NameIn(const TBaseRecord& aRecord) {
    TRecordCursor at(aRecord);
    return TXlsString(2, at).Value();
}

std::unique_ptr<TBaseRecord> TCodeNameRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TCodeNameRecord(*this));
}

// The size test comes first, so the marker at offset 2 is read only when it is there.
bool TSupBookRecord::IsLocal() const { return FData.size() == 4 && get_u16(FData.data(), 2) == 0x0401; }
std::uint16_t TSupBookRecord::GetSheetCount() const { return FData.size() >= 2 ? get_u16(FData.data(), 0) : 0; }
void TSupBookRecord::SetSheetCount(std::uint16_t aCount) {
    // Data too short for a count is left alone, and GetSheetCount reads it as 0.
    if (FData.size() >= 2) put_u16(FData.data(), 0, aCount);
}

std::unique_ptr<TBaseRecord> TSupBookRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TSupBookRecord(*this));
}

}  // namespace kalo::xls
