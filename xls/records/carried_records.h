#pragma once
// Records the engine carries without interpreting them, where their class matters to the reader:
// a formula owns the TABLE or ARRAY record and the STRING result that follow it, a hyperlink owns its
// screen tip, and a STRING may only follow a formula, a shared formula, an array or a table.
// Each owner writes its companions right after itself, as they stood in the stream.

#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/cell_record.h"

namespace kalo::xls {

class TFormulaRecord : public TCellRecord {
public:
    using TCellRecord::TCellRecord;

    TBaseRecord* GetTableRecord() const { return FTableRecord.get(); }
    TBaseRecord* GetArrayRecord() const { return FArrayRecord.get(); }
    TBaseRecord* GetStringRecord() const { return FStringRecord.get(); }
    void SetTableRecord(std::unique_ptr<TBaseRecord> aRecord) { FTableRecord = std::move(aRecord); }
    void SetArrayRecord(std::unique_ptr<TBaseRecord> aRecord) { FArrayRecord = std::move(aRecord); }
    // The cached text result, written after the formula and its table or array.
    void SetStringRecord(std::unique_ptr<TBaseRecord> aRecord) { FStringRecord = std::move(aRecord); }

    void SaveToStream(TStream& aWorkbook) override;
    std::int64_t TotalSize() const override;

protected:
    TFormulaRecord(const TFormulaRecord& aOther);
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;

private:
    std::unique_ptr<TBaseRecord> FTableRecord;
    std::unique_ptr<TBaseRecord> FArrayRecord;
    std::unique_ptr<TBaseRecord> FStringRecord;
};

class TShrFmlaRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;

protected:
    TShrFmlaRecord(const TShrFmlaRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TArrayRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;

protected:
    TArrayRecord(const TArrayRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TTableRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;

protected:
    TTableRecord(const TTableRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class THLinkRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;

    TBaseRecord* GetScreenTip() const { return FScreenTip.get(); }
    void SetScreenTip(std::unique_ptr<TBaseRecord> aRecord) { FScreenTip = std::move(aRecord); }

    void SaveToStream(TStream& aWorkbook) override;
    std::int64_t TotalSize() const override;

protected:
    THLinkRecord(const THLinkRecord& aOther);
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;

private:
    std::unique_ptr<TBaseRecord> FScreenTip;
};

}  // namespace kalo::xls
