#pragma once
// The record tests' one way of building, writing and comparing BIFF8 bytes: records made from an id and
// data, workbook streams as the container hands them to the loaders, what records write, and a byte
// comparison that names the first difference.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "kalo/memory_stream.h"
#include "ole2/ole2_file.h"
#include "resources/resources.h"
#include "support/expect_engine_error.h"

namespace kalo::xls::testing {

using TBytes = std::vector<std::uint8_t>;
using kalo::testing::ExpectEngineError;

// --- building bytes -------------------------------------------------------------------------------

// One record: header and data.
inline TBytes Rec(std::uint16_t aId, const TBytes& aData = {}) {
    TBytes bytes(4);
    put_u16(bytes.data(), 0, aId);
    put_u16(bytes.data(), 2, static_cast<std::uint16_t>(aData.size()));
    bytes.insert(bytes.end(), aData.begin(), aData.end());
    return bytes;
}

inline TBytes Cat(std::initializer_list<TBytes> aParts) {
    TBytes bytes;
    for (const TBytes& part : aParts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

inline TBytes Words(std::initializer_list<std::uint16_t> aValues) {
    TBytes bytes;
    for (std::uint16_t v : aValues) {
        bytes.push_back(static_cast<std::uint8_t>(v));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    return bytes;
}

inline TBytes U16(std::uint16_t aValue) { return Words({aValue}); }

// Data bytes aFirst, aFirst + 1, ... of a given length.
inline TBytes Counting(std::size_t aSize, std::uint8_t aFirst = 0) {
    TBytes bytes(aSize);
    for (std::size_t i = 0; i < aSize; ++i) bytes[i] = static_cast<std::uint8_t>(aFirst + i);
    return bytes;
}

// A BOF record of the given substream type (the template's build fields).
inline TBytes Bof(std::uint16_t aType, std::uint16_t aVersion = 0x0600) {
    TBytes data = Words({aVersion, aType, 0x1338, 0x07CD});
    const TBytes rest{0xC1, 0xC0, 0x00, 0x00, 0x06, 0x03, 0x00, 0x00};
    data.insert(data.end(), rest.begin(), rest.end());
    return Rec(0x0809, data);
}

inline TBytes Eof() { return Rec(0x000A); }

// The drawing object of an embedded chart: MSODRAWING, then an OBJ of kind chart.
inline TBytes ChartDrawingObject() {
    return Cat({Rec(0x00EC, TBytes(24, 0x0F)), Rec(0x005D, Words({0x15, 18, 5, 1, 0x6011, 0, 0, 0, 0}))});
}

// The chart's own substream, as it follows its drawing object: a HEADER, a FONTX, a record continued,
// cached series values (a NUMBER) and an inner substream of its own, none of them the sheet's.
inline TBytes EmbeddedChart() {
    return Cat({Bof(0x0020), Rec(0x0014, TBytes{5, 0, 0, 'C', 'h', 'a', 'r', 't'}), Rec(0x1033),
                Rec(0x1060, Words({5})), Rec(0x1051, TBytes(12, 7)), Rec(0x003C, TBytes{1, 2, 3}),
                Rec(0x0203, Words({0, 0, 15, 0, 0, 0, 0x4000})), Bof(0x0020), Rec(0x1034), Eof(), Rec(0x1034),
                Eof()});
}

// --- reading bytes back ---------------------------------------------------------------------------

struct TRawRecord {
    std::uint16_t Id = 0;
    TBytes Data;
    std::size_t Offset = 0;  // of the header in the stream
};

// The records of a stream, up to its end or to a zero id (the padding after the last record).
inline std::vector<TRawRecord> SplitRecords(const TBytes& aBytes) {
    std::vector<TRawRecord> records;
    std::size_t pos = 0;
    while (pos + 4 <= aBytes.size()) {
        const std::uint16_t id = get_u16(aBytes.data(), pos);
        const std::size_t size = get_u16(aBytes.data(), pos + 2);
        if (id == 0 || pos + 4 + size > aBytes.size()) break;
        records.push_back(TRawRecord{id,
                                     TBytes(aBytes.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                                            aBytes.begin() + static_cast<std::ptrdiff_t>(pos + 4 + size)),
                                     pos});
        pos += 4 + size;
    }
    return records;
}

inline std::vector<std::uint16_t> Ids(const std::vector<TRawRecord>& aRecords) {
    std::vector<std::uint16_t> ids;
    for (const TRawRecord& r : aRecords) ids.push_back(r.Id);
    return ids;
}

// --- streams --------------------------------------------------------------------------------------

// The bytes aWrite writes into a stream of its own.
inline TBytes WrittenBytes(const std::function<void(TStream&)>& aWrite) {
    TMemoryStream out;
    aWrite(out);
    return out.TakeData();
}

// The "Workbook" stream of a compound file in memory, as the container hands it to a loader: from its
// start, read in place.
class TStreamOver {
public:
    // A stream holding aBytes in a copy of the empty workbook, padded with zeros up to 4096 bytes as the
    // container stores short streams.
    explicit TStreamOver(const TBytes& aBytes) {
        TMemoryStream source(resources::FindResource("EMPTYWORKBOOK"));
        {
            ole2::TOle2File file(source);
            file.PrepareForWrite(*FContainer, u"Workbook");
            if (!aBytes.empty()) file.EntryStream().Write(aBytes.data(), aBytes.size());
            file.Close();
        }
        Open();
    }
    // The empty workbook template's own stream.
    static TStreamOver Template() { return TStreamOver(); }

    TStream& Stream() { return FFile->EntryStream(); }

private:
    TStreamOver() : FContainer(std::make_unique<TMemoryStream>(resources::FindResource("EMPTYWORKBOOK"))) { Open(); }
    void Open() {
        FContainer->Seek(0);
        FFile = std::make_unique<ole2::TOle2File>(*FContainer);
        FFile->SelectStream(u"Workbook");
    }

    std::unique_ptr<TMemoryStream> FContainer = std::make_unique<TMemoryStream>();
    std::unique_ptr<ole2::TOle2File> FFile;
};

// The empty workbook template's "Workbook" stream as shipped.
inline TBytes TemplateWorkbookStream() {
    TStreamOver entry = TStreamOver::Template();
    TBytes bytes(static_cast<std::size_t>(entry.Stream().Size()));
    entry.Stream().ReadExact(bytes.data(), bytes.size());
    return bytes;
}

// --- comparing bytes ------------------------------------------------------------------------------

// Where two byte strings first differ, for failure messages.
inline std::string FirstDifference(const TBytes& aActual, const TBytes& aExpected) {
    std::ostringstream text;
    const std::size_t n = std::min(aActual.size(), aExpected.size());
    for (std::size_t i = 0; i < n; ++i)
        if (aActual[i] != aExpected[i]) {
            text << "first difference at byte " << i << ": " << int(aActual[i]) << " != " << int(aExpected[i]);
            return text.str();
        }
    if (aActual.size() != aExpected.size()) text << "sizes differ: " << aActual.size() << " != " << aExpected.size();
    return text.str();
}

#define EXPECT_BYTES_EQ(actual, expected)                                                                    \
    do {                                                                                                     \
        const auto& kaloActual = (actual);                                                                   \
        const auto& kaloExpected = (expected);                                                               \
        EXPECT_TRUE(kaloActual == kaloExpected) << ::kalo::xls::testing::FirstDifference(kaloActual, kaloExpected); \
    } while (0)

}  // namespace kalo::xls::testing
