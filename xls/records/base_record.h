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
// A record class adds typed accessors over the data bytes and, where needed, a field it mends on the way
// out or records that travel with it. Whatever the engine does not interpret is written back byte for
// byte. Every record reaches the stream through Save, which checks the one rule of the model:
// TotalSize() is exactly the number of bytes written.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "kalo/stream.h"
#include "xls/records/record_ids.h"

namespace kalo::xls {

struct TRecordHeader {
    std::uint16_t Id = 0;
    std::uint16_t Size = 0;  // data bytes that follow the header
};

inline constexpr std::size_t kRecordHeaderSize = 4;

class TContinueRecord;
class TBaseRecordList;

// The name of a class as written in the source, for the engine's internal errors.
std::string ClassName(const std::type_info& aType);

// Puts a record header (aId, aDataSize) at aOut; returns where the data goes.
std::uint8_t* PutRecordHeader(std::uint8_t* aOut, std::uint16_t aId, std::size_t aDataSize);

// aData when it holds at least aMinSize bytes; fails with "Record with ID 0x%x is invalid" otherwise.
std::vector<std::uint8_t> CheckRecordSize(std::uint16_t aId, std::vector<std::uint8_t> aData, std::size_t aMinSize);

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

    // Writes the record: header (id and DataSize), data, continuation chain, then the records that
    // travel with it. The save pass places the sheets by the sizes announced, so a record that writes
    // another count than TotalSize() fails with an internal error naming its class. A record that
    // announces no bytes (dropped, or written by its owner) writes nothing.
    void Save(TStream& aStream);
    // The one size a record announces: the bytes Save writes.
    virtual std::int64_t TotalSize() const;
    // The data bytes of the record and its continuations, without their headers.
    std::int64_t TotalSizeNoHeaders() const;

    // The record exactly as held (header, data, continuations), whatever its class would write: how an
    // owner writes the companion records that travel with it.
    void SaveAsHeld(TStream& aStream) const;
    std::int64_t HeldSize() const;

protected:
    TBaseRecord(const TBaseRecord& aOther);
    // For a class whose records are held in place, not each in an allocation of its own.
    TBaseRecord(TBaseRecord&& aOther) noexcept = default;
    virtual std::unique_ptr<TBaseRecord> DoCopyTo() const;
    // Writes the data part, DataSize bytes: the data as held. A class that mends a field on the way
    // out overrides it.
    virtual void SaveData(TStream& aStream);
    // Writes what travels with the record, right after it and its continuations; TotalSize counts it.
    virtual void SaveCompanions(TStream& aStream);

    std::uint16_t FId;
    std::vector<std::uint8_t> FData;
    std::unique_ptr<TContinueRecord> FContinue;

private:
    void SaveHeader(TStream& aStream) const;
    void SaveContinues(TStream& aStream) const;
};

class TContinueRecord : public TBaseRecord {
public:
    static constexpr std::uint16_t kId = kIdContinue;
    explicit TContinueRecord(std::vector<std::uint8_t> aData);
    TContinueRecord(const TContinueRecord& aOther) = default;

protected:
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

// A record that is read and dropped: its owner frees it as soon as it is read; it takes no room.
class TIgnoreRecord : public TBaseRecord {
public:
    using TBaseRecord::TBaseRecord;
    std::int64_t TotalSize() const override;

protected:
    TIgnoreRecord(const TIgnoreRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

// Holds the place of a whole list owned elsewhere in a list of records: the list it stands in writes
// the other list there (TBaseRecordList::SaveToStream). It takes no room itself, and the owner counts
// the other list. Never copied.
class TSubListRecord : public TBaseRecord {
public:
    explicit TSubListRecord(TBaseRecordList& aSubList);
    static std::unique_ptr<TSubListRecord> CreateAndAssign(TBaseRecordList& aSubList);

    TBaseRecordList& GetSubList() const { return *FSubList; }
    std::int64_t TotalSize() const override;

protected:
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;

private:
    TBaseRecordList* FSubList;
};

// A STRING record (the text result of a formula): written by its formula, so it takes no room itself.
class TStringRecord : public TBaseRecord {
public:
    static constexpr std::uint16_t kId = kIdString;
    explicit TStringRecord(std::vector<std::uint8_t> aData) : TBaseRecord(kId, std::move(aData)) {}
    std::int64_t TotalSize() const override;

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

protected:
    TBaseRowColRecord(const TBaseRowColRecord&) = default;
    TBaseRowColRecord(TBaseRowColRecord&&) noexcept = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

}  // namespace kalo::xls
