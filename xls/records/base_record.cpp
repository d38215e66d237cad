#include "xls/records/base_record.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <typeinfo>
#include <cstring>
#include <string>

#include "kalo/engine_error.h"
#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "kalo/stream.h"
#include "xls/records/record_ids.h"

namespace kalo::xls {

TBaseRecord::TBaseRecord(std::uint16_t aId, std::vector<std::uint8_t> aData) : FId(aId), FData(std::move(aData)) {
    if (FData.size() > 0xFFFF) throw EEngineError(msg::InvalidRecordSize());
}

TBaseRecord::TBaseRecord(const TBaseRecord& aOther) : FId(aOther.FId), FData(aOther.FData) {
    // Copied link by link: a chain can be long enough that recursion would exhaust the stack.
    std::unique_ptr<TContinueRecord>* tail = &FContinue;
    for (const TContinueRecord* c = aOther.FContinue.get(); c; c = c->FContinue.get()) {
        *tail = std::make_unique<TContinueRecord>(c->FData);
        tail = &(*tail)->FContinue;
    }
}

TBaseRecord::~TBaseRecord() {
    // Unlinked iteratively for the same reason as the copy.
    std::unique_ptr<TContinueRecord> next = std::move(FContinue);
    while (next) next = std::move(next->FContinue);
}

void TBaseRecord::SetData(std::vector<std::uint8_t> aData) {
    if (aData.size() > 0xFFFF) throw EEngineError(msg::InvalidRecordSize());
    FData = std::move(aData);
}

void TBaseRecord::AddContinue(std::unique_ptr<TContinueRecord> aContinue) {
    if (FContinue) throw EEngineError(msg::MoreThanOneContinue());
    FContinue = std::move(aContinue);
}

std::unique_ptr<TBaseRecord> TBaseRecord::CopyTo(const TBaseRecord* aRecord) {
    if (!aRecord) return nullptr;
    return aRecord->DoCopyTo();
}

std::unique_ptr<TBaseRecord> TBaseRecord::DoCopyTo() const { return std::unique_ptr<TBaseRecord>(new TBaseRecord(*this)); }

std::uint8_t* PutRecordHeader(std::uint8_t* aOut, std::uint16_t aId, std::size_t aDataSize) {
    put_u16(aOut, 0, aId);
    put_u16(aOut, 2, static_cast<std::uint16_t>(aDataSize));
    return aOut + kRecordHeaderSize;
}

namespace {

// Out of the way of the check, which every record made on loading passes through: kept inline there,
// the error's making would keep the check itself from being inlined.
[[noreturn, gnu::cold, gnu::noinline]] void ThrowRecordInvalid(std::uint16_t aId) {
    throw EEngineError(msg::RecordInvalid(aId));
}

}  // namespace

std::vector<std::uint8_t> CheckRecordSize(std::uint16_t aId, std::vector<std::uint8_t> aData, std::size_t aMinSize) {
    if (aData.size() < aMinSize) ThrowRecordInvalid(aId);
    return aData;
}

// --- writing --------------------------------------------------------------------------------------

std::string ClassName(const std::type_info& aType) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(aType.name(), nullptr, nullptr, &status),
                                                    std::free);
    return status == 0 && demangled ? demangled.get() : aType.name();
}

void TBaseRecord::Save(TStream& aStream) {
    const std::int64_t announced = TotalSize();
    const std::int64_t start = aStream.Position();
    if (announced > 0) {
        SaveHeader(aStream);
        SaveData(aStream);
        SaveContinues(aStream);
        SaveCompanions(aStream);
    }
    const std::int64_t written = aStream.Position() - start;
    if (written != announced)
        throw EEngineError(msg::RecordSizeMismatch(ClassName(typeid(*this)), FId, written, announced));
}

void TBaseRecord::SaveHeader(TStream& aStream) const {
    std::uint8_t header[kRecordHeaderSize];
    PutRecordHeader(header, FId, FData.size());
    aStream.Write(header, sizeof header);
}

void TBaseRecord::SaveData(TStream& aStream) {
    if (!FData.empty()) aStream.Write(FData.data(), FData.size());
}

void TBaseRecord::SaveCompanions(TStream&) {}

void TBaseRecord::SaveContinues(TStream& aStream) const {
    for (const TContinueRecord* c = FContinue.get(); c; c = c->FContinue.get()) {
        c->SaveHeader(aStream);
        if (!c->FData.empty()) aStream.Write(c->FData.data(), c->FData.size());
    }
}

void TBaseRecord::SaveAsHeld(TStream& aStream) const {
    SaveHeader(aStream);
    if (!FData.empty()) aStream.Write(FData.data(), FData.size());
    SaveContinues(aStream);
}

std::int64_t TBaseRecord::HeldSize() const {
    std::int64_t size = 0;
    for (const TBaseRecord* r = this; r; r = r->FContinue.get())
        size += static_cast<std::int64_t>(kRecordHeaderSize + r->FData.size());
    return size;
}

std::int64_t TBaseRecord::TotalSize() const { return HeldSize(); }

std::int64_t TBaseRecord::TotalSizeNoHeaders() const {
    std::int64_t size = 0;
    for (const TBaseRecord* r = this; r; r = r->FContinue.get()) size += static_cast<std::int64_t>(r->FData.size());
    return size;
}

// --- plain subclasses -------------------------------------------------------------------------

TContinueRecord::TContinueRecord(std::vector<std::uint8_t> aData) : TBaseRecord(kId, std::move(aData)) {}

std::unique_ptr<TBaseRecord> TContinueRecord::DoCopyTo() const { return std::make_unique<TContinueRecord>(*this); }

std::int64_t TIgnoreRecord::TotalSize() const { return 0; }
std::unique_ptr<TBaseRecord> TIgnoreRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TIgnoreRecord(*this));
}

TSubListRecord::TSubListRecord(TBaseRecordList& aSubList) : TBaseRecord(0, {}), FSubList(&aSubList) {}

std::unique_ptr<TSubListRecord> TSubListRecord::CreateAndAssign(TBaseRecordList& aSubList) {
    return std::make_unique<TSubListRecord>(aSubList);
}

std::int64_t TSubListRecord::TotalSize() const { return 0; }
std::unique_ptr<TBaseRecord> TSubListRecord::DoCopyTo() const { throw EEngineError(msg::SublistNotCopied()); }

std::int64_t TStringRecord::TotalSize() const { return 0; }
std::unique_ptr<TBaseRecord> TStringRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TStringRecord(*this));
}

TBaseRowColRecord::TBaseRowColRecord(std::uint16_t aId, std::vector<std::uint8_t> aData)
    : TBaseRecord(aId, CheckRecordSize(aId, std::move(aData), 4)) {}

std::uint16_t TBaseRowColRecord::GetRow() const { return get_u16(FData.data(), 0); }
void TBaseRowColRecord::SetRow(std::uint16_t aRow) { put_u16(FData.data(), 0, aRow); }
std::uint16_t TBaseRowColRecord::GetColumn() const { return get_u16(FData.data(), 2); }
void TBaseRowColRecord::SetColumn(std::uint16_t aColumn) { put_u16(FData.data(), 2, aColumn); }
std::unique_ptr<TBaseRecord> TBaseRowColRecord::DoCopyTo() const {
    return std::unique_ptr<TBaseRecord>(new TBaseRowColRecord(*this));
}

}  // namespace kalo::xls
