/*
 * Checks the data of a BOF record before the record is built, and gives sections their shared
 * handling of the BOF and EOF that frame a substream: freeing them, sizing them and refusing to
 * work without both.
 */
#include "xls/records/base_section.h"

#include "kalo/engine_error.h"
#include "base/engine_messages.h"
#include "base/little_endian.h"

namespace kalo::xls {

namespace {

std::vector<std::uint8_t> CheckedBofData(std::vector<std::uint8_t> aData) {
    if (aData.size() < 2 || get_u16(aData.data(), 0) != kBiff8Version)
        throw EEngineError(msg::InvalidExcelVersion());
    // Once this passes, offsets 0 to 3 exist, so GetVersion and GetSubstreamType read without a
    // size test of their own.
    if (aData.size() < 4) throw EEngineError(msg::RecordsInvalid());
    return aData;
}

}  // namespace

TBOFRecord::TBOFRecord(std::vector<std::uint8_t> aData)
    : TBaseRecord(kId, CheckedBofData(std::move(aData))) {}

std::uint16_t TBOFRecord::GetVersion() const { return get_u16(FData.data(), 0); }
std::uint16_t TBOFRecord::GetSubstreamType() const { return get_u16(FData.data(), 2); }
std::unique_ptr<TBaseRecord> TBOFRecord::DoCopyTo() const { return std::unique_ptr<TBaseRecord>(new TBOFRecord(*this)); }

std::unique_ptr<TBaseRecord> TEOFRecord::DoCopyTo() const { return std::unique_ptr<TBaseRecord>(new TEOFRecord(*this)); }

TBaseSection::~TBaseSection() = default;

void TBaseSection::Clear() {
    FBOF.reset();
    FEOF.reset();
}

std::int64_t TBaseSection::TotalSize() const {
    return (FEOF ? FEOF->TotalSize() : 0) + (FBOF ? FBOF->TotalSize() : 0);
}

// The qualified call bypasses a derived section's override, so this counts BOF and EOF alone,
// whatever the range.
std::int64_t TBaseSection::TotalRangeSize(std::int32_t, const TXlsCellRange&) const { return TBaseSection::TotalSize(); }

void TBaseSection::CheckLoaded() const {
    if (!FBOF || !FEOF) throw EEngineError(msg::SectionNotLoaded());
}

}  // namespace kalo::xls
