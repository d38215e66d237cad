#pragma once
// Text cells. LABELSST refers to an entry of the shared string table; LABEL and RSTRING, written by
// older programs, hold their text themselves and only answer it.
//
// LABELSST (0x00FD), 10 data bytes: row, column, XF (cell_records.h), then the table index uint32 at 6.
// LABEL (0x0204): row, column, XF, then the text with a 2-byte length at 6.
// RSTRING (0x00D6): as LABEL, then a 16-bit run count and (first character, font index) uint16 pairs.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "xls/records/cell_records.h"
#include "xls/records/sst.h"
#include "xls/records/xls_string.h"

namespace kalo::xls {

class TLabelSSTRecord : public TCellRecord {
public:
    static constexpr std::uint16_t kId = kIdLabelSST;
    static constexpr std::size_t kDataSize = 10;
    // As read from a file: bound to the table later by AttachToSST.
    explicit TLabelSSTRecord(std::vector<std::uint8_t> aData);
    ~TLabelSSTRecord() override;

    // A new cell of aSST with no entry yet.
    static std::unique_ptr<TLabelSSTRecord> CreateNew(std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF,
                                                      TSST& aSST);

    // The index into the table in the data of a LABELSST record.
    static std::uint32_t IndexOf(const std::uint8_t* aData) { return get_u32(aData, kHeadSize); }
    static void PutData(std::uint8_t* aData, std::uint16_t aRow, std::uint16_t aCol, std::uint16_t aXF,
                        std::uint32_t aIndex);

    // After loading: binds the cell to the entry its index names and adds a reference. Fails with
    // "Error reading Excel records. File invalid" when the index is not below the table's size.
    void AttachToSST(TSST& aSST);

    std::u16string GetAsString() const;
    // Adds the new text first, then lets go of the old entry.
    void SetAsString(std::u16string_view aText);
    TRichString GetAsRichString() const;
    void SetAsRichString(const TRichString& aText);

    TSST* GetSST() const { return FSST; }
    std::int64_t GetSSTEntry() const { return FEntry; }

protected:
    TLabelSSTRecord(const TLabelSSTRecord& aOther);
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
    // Stores the entry's current index (set by the SST write, which comes first) on the way out.
    void SaveData(TStream& aStream) override;

private:
    void SetEntry(TSSTEntry aEntry);

    TSST* FSST = nullptr;
    std::int64_t FEntry = -1;  // offset of the entry in the table's buffer, -1 when none
};

class TLabelRecord : public TCellRecord {
public:
    static constexpr std::uint16_t kId = kIdLabel;
    explicit TLabelRecord(std::vector<std::uint8_t> aData) : TCellRecord(kId, std::move(aData)) {}
    // Fails with "Error reading record" when the text runs past the data.
    std::u16string GetAsString() const;

protected:
    TLabelRecord(const TLabelRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TRStringRecord : public TCellRecord {
public:
    static constexpr std::uint16_t kId = kIdRString;
    explicit TRStringRecord(std::vector<std::uint8_t> aData) : TCellRecord(kId, std::move(aData)) {}
    std::u16string GetAsString() const;
    TRichString GetAsRichString() const;

protected:
    TRStringRecord(const TRStringRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

}  // namespace kalo::xls
