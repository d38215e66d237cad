#pragma once
// The unit of the workbook record model: one BIFF8 record kept as its raw data bytes, with the chain
// of CONTINUE records that followed it in the stream.
//
// Record in the stream (little-endian):
//   OFFSET SIZE MEANING
//        0    2 Id: record type (record_ids.h)
//        2    2 Size: number of data bytes that follow, 0..65535
//        4 Size data
// A record longer than kMaxRecordDataSize goes on in CONTINUE records (id 0x003C) right after it.
//
// A record class adds typed accessors over the data bytes and, where needed, its own way of being
// sized and written. Whatever the engine does not interpret is written back byte for byte.
// The rule every class keeps: TotalSize() == number of bytes SaveToStream() writes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/stream.h"

namespace kalo::xls {

struct TRecordHeader {
    std::uint16_t Id = 0;
    std::uint16_t Size = 0;  // data bytes that follow the header
};

inline constexpr std::size_t kRecordHeaderSize = 4;

class TContinueRecord;
class TBaseRecordList;

class TBaseRecord {
public:
    // The record owns aData; its size must fit the 16-bit length of a record header.
    TBaseRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);
    virtual ~TBaseRecord();
    TBaseRecord& operator=(const TBaseRecord&) = delete;

    std::uint16_t GetId() const { return FId; }
    const std::vector<std::uint8_t>& GetData() const { return FData; }
    std::uint8_t* MutableData() { return FData.data(); }
    std::size_t GetDataSize() const { return FData.size(); }
    // Replaces the data. A record held by a list changes the list's size: its owner calls AdaptSize.
    void SetData(std::vector<std::uint8_t> aData);

    TContinueRecord* GetContinue() const { return FContinue.get(); }
    // Fails when this record already has a continuation: the chain is built link by link.
    void AddContinue(std::unique_ptr<TContinueRecord> aContinue);

    // A deep copy of the same class, continuation chain included; null for a null record.
    static std::unique_ptr<TBaseRecord> CopyTo(const TBaseRecord* aRecord);

    virtual void SaveToStream(TStream& aWorkbook);
    // Bytes the record occupies in the stream: headers, data and the whole continuation chain.
    virtual std::int64_t TotalSize() const;
    // Bytes SaveToStream writes; differs from TotalSize only for records that stand in for a list.
    virtual std::int64_t WrittenSize() const { return TotalSize(); }
    // The same without the 4-byte headers.
    virtual std::int64_t TotalSizeNoHeaders() const;

    // Writes a header with this record's id and DataSize, then DataSize bytes of aData.
    void SaveDataToStream(TStream& aWorkbook, const std::uint8_t* aData) const;
    // The record exactly as held (header, data, continuations), whatever its class writes; for owners
    // that write a companion record themselves.
    void SaveRecordBytes(TStream& aWorkbook) const;
    std::int64_t RecordBytesSize() const;

protected:
    TBaseRecord(const TBaseRecord& aOther);
    virtual std::unique_ptr<TBaseRecord> DoCopyTo() const;
    // Writes this record's own header and data, not its continuations.
    void SaveOwnData(TStream& aWorkbook) const;
    void SaveContinues(TStream& aWorkbook) const;
    std::int64_t ContinuesSize() const;

    std::uint16_t FId;
    std::vector<std::uint8_t> FData;
    std::unique_ptr<TContinueRecord> FContinue;
};

class TContinueRecord : public TBaseRecord {
public:
    explicit TContinueRecord(std::vector<std::uint8_t> aData);
    TContinueRecord(const TContinueRecord& aOther) = default;

protected:
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

// A record that is read and dropped: its owner frees it as soon as it is read; it writes nothing.
class TIgnoreRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    void SaveToStream(TStream& aWorkbook) override;
    std::int64_t TotalSize() const override;
    std::int64_t TotalSizeNoHeaders() const override;

protected:
    TIgnoreRecord(const TIgnoreRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

// Stands in a list for a whole other list owned elsewhere, which is written at its position. It counts
// 0 bytes: the owner counts the other list itself. Never copied.
class TSubListRecord : public TBaseRecord {
public:
    explicit TSubListRecord(TBaseRecordList& aSubList);
    static std::unique_ptr<TSubListRecord> CreateAndAssign(TBaseRecordList& aSubList);

    TBaseRecordList& GetSubList() const { return *FSubList; }
    void SaveToStream(TStream& aWorkbook) override;
    std::int64_t TotalSize() const override;
    std::int64_t WrittenSize() const override;
    std::int64_t TotalSizeNoHeaders() const override;

protected:
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;

private:
    TBaseRecordList* FSubList;
};

// A STRING record (the text result of a formula): written by its formula, so it writes nothing itself.
class TStringRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    void SaveToStream(TStream& aWorkbook) override;
    std::int64_t TotalSize() const override;
    std::int64_t TotalSizeNoHeaders() const override;

protected:
    TStringRecord(const TStringRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

// A record whose data starts with the row (uint16, offset 0) and the column (uint16, offset 2).
// Construction fails with "Record with ID 0x%x is invalid" when the data has 3 bytes or fewer.
class TBaseRowColRecord : public TBaseRecord {
public:
    TBaseRowColRecord(std::uint16_t aId, std::vector<std::uint8_t> aData);

    std::uint16_t GetRow() const;
    void SetRow(std::uint16_t aRow);
    std::uint16_t GetColumn() const;
    void SetColumn(std::uint16_t aColumn);

    virtual std::int64_t FixTotalSize(bool aNeedsRecalc) const;

protected:
    TBaseRowColRecord(const TBaseRowColRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

// Writes aRecord and checks that it wrote exactly WrittenSize() bytes: the save pass places the sheets
// by those sizes, so a mismatch would corrupt the file. Fails with an internal error naming the class.
void SaveRecordChecked(TBaseRecord& aRecord, TStream& aWorkbook);

// Reads aSize bytes of a record's data from aPos on, going on into the continuation chain as needed;
// afterwards aRecord and aPos designate the byte after the last one read. A null aResult skips the bytes.
// Fails with "Error reading record" when the data ends first.
void ReadAcross(const TBaseRecord*& aRecord, std::size_t& aPos, std::size_t aSize, std::uint8_t* aResult);

// Data bytes left from aPos to the end of the continuation chain.
std::int64_t BytesLeftAcross(const TBaseRecord* aRecord, std::size_t aPos);

// Reads aCharCount characters of a BIFF8 string, aWide telling their width on entry (16-bit when
// true). Each continuation the characters run into starts with an option byte whose bit 0 gives the
// width from there on. On return aWide is true when any part was 16-bit (the whole string is then
// 16-bit); aText receives the characters as UTF-16 code units either way.
void ReadStringAcross(const TBaseRecord*& aRecord, std::size_t& aPos, std::size_t aCharCount, bool& aWide,
                      std::u16string& aText);

}  // namespace kalo::xls
