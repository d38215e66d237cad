#pragma once
// Records the engine carries without interpreting them, where their class matters to the reader:
// a formula owns the TABLE or ARRAY record and the STRING result that follow it, a hyperlink owns its
// screen tip, and a STRING may only follow a formula, a shared formula, an array or a table.
// Each owner writes its companions right after itself, as they stood in the stream.

#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/cell_records.h"

namespace kalo::xls {

class TFormulaRecord : public TCellRecord {
public:
    static constexpr std::uint16_t kId = kIdFormula;
    explicit TFormulaRecord(std::vector<std::uint8_t> aData) : TCellRecord(kId, std::move(aData)) {}

    TBaseRecord* GetTableRecord() const { return FTableRecord.get(); }
    TBaseRecord* GetArrayRecord() const { return FArrayRecord.get(); }
    TBaseRecord* GetStringRecord() const { return FStringRecord.get(); }
    void SetTableRecord(std::unique_ptr<TBaseRecord> aRecord) { FTableRecord = std::move(aRecord); }
    void SetArrayRecord(std::unique_ptr<TBaseRecord> aRecord) { FArrayRecord = std::move(aRecord); }
    // Gives up the array or shared formula, for another formula to carry it.
    std::unique_ptr<TBaseRecord> TakeArrayRecord() { return std::move(FArrayRecord); }
    // The cached text result, written after the formula and its table or array.
    void SetStringRecord(std::unique_ptr<TBaseRecord> aRecord) { FStringRecord = std::move(aRecord); }

    std::int64_t TotalSize() const override;

protected:
    TFormulaRecord(const TFormulaRecord& aOther);
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
    void SaveCompanions(TStream& aStream) override;

private:
    std::unique_ptr<TBaseRecord> FTableRecord;
    std::unique_ptr<TBaseRecord> FArrayRecord;
    std::unique_ptr<TBaseRecord> FStringRecord;
};

class TShrFmlaRecord : public TBaseRecord {
public:
    static constexpr std::uint16_t kId = kIdShrFmla;
    explicit TShrFmlaRecord(std::vector<std::uint8_t> aData) : TBaseRecord(kId, std::move(aData)) {}

protected:
    TShrFmlaRecord(const TShrFmlaRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TArrayRecord : public TBaseRecord {
public:
    static constexpr std::uint16_t kId = kIdArray;
    explicit TArrayRecord(std::vector<std::uint8_t> aData) : TBaseRecord(kId, std::move(aData)) {}

protected:
    TArrayRecord(const TArrayRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TTableRecord : public TBaseRecord {
public:
    static constexpr std::uint16_t kId = kIdTable;
    explicit TTableRecord(std::vector<std::uint8_t> aData) : TBaseRecord(kId, std::move(aData)) {}

protected:
    TTableRecord(const TTableRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class THLinkRecord : public TBaseRecord {
public:
    static constexpr std::uint16_t kId = kIdHLink;
    explicit THLinkRecord(std::vector<std::uint8_t> aData) : TBaseRecord(kId, std::move(aData)) {}

    TBaseRecord* GetScreenTip() const { return FScreenTip.get(); }
    void SetScreenTip(std::unique_ptr<TBaseRecord> aRecord) { FScreenTip = std::move(aRecord); }

    std::int64_t TotalSize() const override;

protected:
    THLinkRecord(const THLinkRecord& aOther);
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
    void SaveCompanions(TStream& aStream) override;

private:
    std::unique_ptr<TBaseRecord> FScreenTip;
};

}  // namespace kalo::xls
