#pragma once
// A workbook stream is a sequence of substreams, each from a BOF record to its EOF record. A section
// holds one substream: the workbook globals or one sheet.
//
// BOF record (0x0809) data:
//   OFFSET SIZE MEANING
//        0    2 BIFF version; 0x0600 (BIFF8) is the only one read
//        2    2 substream type: 0x0005 globals, 0x0010 worksheet, 0x0020 chart, other: unsupported sheet
//        4   12 build and compatibility fields, written back as read
// EOF record (0x000A) has no data.

#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/base_record.h"
#include "xls/records/base_record_list.h"
#include "xls/records/cell_range.h"

namespace kalo::xls {

class TRecordReader;
class TSST;

inline constexpr std::uint16_t kBiff8Version = 0x0600;
inline constexpr std::uint16_t kSubstreamGlobals = 0x0005;
inline constexpr std::uint16_t kSubstreamWorksheet = 0x0010;
inline constexpr std::uint16_t kSubstreamChart = 0x0020;

// Fails with "Template file is saved with an invalid Excel version" unless the version is BIFF8, and
// with "Error reading Excel records. File invalid" when the substream type is missing.
class TBOFRecord : public TBaseRecord {
public:
    static constexpr std::uint16_t kId = kIdBOF;
    explicit TBOFRecord(std::vector<std::uint8_t> aData);
    std::uint16_t GetVersion() const;
    std::uint16_t GetSubstreamType() const;

protected:
    TBOFRecord(const TBOFRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

class TEOFRecord : public TBaseRecord {
public:
    static constexpr std::uint16_t kId = kIdEOF;
    explicit TEOFRecord(std::vector<std::uint8_t> aData = {}) : TBaseRecord(kId, std::move(aData)) {}

protected:
    TEOFRecord(const TEOFRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

// A section lists its parts once, in stream order, in a walk that takes either of these: the sizer adds
// up what each part announces, the writer writes each part. Size and write cannot drift apart.
class TSectionSizer {
public:
    void Record(const TBaseRecord* aRecord) {
        if (aRecord) FSize += aRecord->TotalSize();
    }
    void List(const TBaseRecordList& aList) { FSize += aList.GetTotalSize(); }
    // A list written at the place a sub-list record holds in another list.
    void PlacedList(const TBaseRecordList& aList) { FSize += aList.GetTotalSize(); }
    // A part that writes and sizes itself (SaveToStream, TotalSize).
    template <class TPart>
    void Part(TPart& aPart) {
        FSize += aPart.TotalSize();
    }
    std::int64_t Size() const { return FSize; }

private:
    std::int64_t FSize = 0;
};

class TSectionWriter {
public:
    explicit TSectionWriter(TStream& aStream) : FStream(aStream) {}
    void Record(TBaseRecord* aRecord) {
        if (aRecord) aRecord->Save(FStream);
    }
    void List(TBaseRecordList& aList) { aList.SaveToStream(FStream); }
    void PlacedList(const TBaseRecordList&) {}  // written by the list that holds its place
    template <class TPart>
    void Part(TPart& aPart) {
        aPart.SaveToStream(FStream);
    }

private:
    TStream& FStream;
};

class TBaseSection {
public:
    TBaseSection() = default;
    virtual ~TBaseSection();
    TBaseSection(const TBaseSection&) = delete;
    TBaseSection& operator=(const TBaseSection&) = delete;

    // Frees BOF and EOF; sections also empty their lists.
    virtual void Clear();
    // BOF and EOF; sections add what they hold.
    virtual std::int64_t TotalSize() const;
    virtual std::int64_t TotalRangeSize(std::int32_t aSheetIndex, const TXlsCellRange& aRange) const;

    // Reads the substream whose BOF, aFirst, aReader just read (the section keeps it once the substream
    // is read), up to and including its EOF.
    virtual void LoadFromStream(TRecordReader& aReader, std::unique_ptr<TBOFRecord> aFirst, TSST& aSST) = 0;
    virtual void SaveToStream(TStream& aDataStream) = 0;
    virtual void SaveRangeToStream(TStream& aDataStream, std::int32_t aSheetIndex,
                                   const TXlsCellRange& aRange) = 0;

    TBOFRecord* GetBOF() const { return FBOF.get(); }
    TEOFRecord* GetEOF() const { return FEOF.get(); }

protected:
    // Fails with "A section of the workbook is not loaded" when BOF or EOF is missing.
    void CheckLoaded() const;

    std::unique_ptr<TBOFRecord> FBOF;
    std::unique_ptr<TEOFRecord> FEOF;
};

}  // namespace kalo::xls
