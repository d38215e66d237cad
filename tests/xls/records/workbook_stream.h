#pragma once
// Test helpers: "Workbook" streams of given bytes inside a real compound file, and the bytes that
// records write through one.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/engine_error.h"
#include "base/memory_stream.h"
#include "ole2/ole2_file.h"
#include "resources/resources.h"
#include "support/expect_engine_error.h"

namespace kalo::xls::testing {

using TBytes = std::vector<std::uint8_t>;

// The bytes aWrite writes into the "Workbook" stream of a copy of the empty workbook.
inline TBytes WrittenBytes(const std::function<void(ole2::TOle2File&)>& aWrite) {
    TMemoryStream source(resources::FindResource("EMPTYWORKBOOK"));
    TMemoryStream out;
    ole2::TOle2File file(source);
    file.PrepareForWrite(out, u"Workbook");
    aWrite(file);
    const auto written = static_cast<std::size_t>(file.Position());
    file.Close();

    out.Seek(0);
    ole2::TOle2File reader(out);
    reader.SelectStream(u"Workbook");
    TBytes bytes(written);
    reader.ReadMem(bytes.data(), bytes.size());
    return bytes;
}

// A compound file whose "Workbook" stream holds aBytes (the container pads streams shorter than
// 4096 bytes with zeros), opened and positioned at the stream's start.
class TStreamOver {
public:
    explicit TStreamOver(const TBytes& aBytes)
        : FContainer(WrittenContainer(aBytes)), FFile(std::make_unique<ole2::TOle2File>(FContainer)) {
        FFile->SelectStream(u"Workbook");
    }
    ole2::TOle2File& File() { return *FFile; }

private:
    static TMemoryStream WrittenContainer(const TBytes& aBytes) {
        TMemoryStream source(resources::FindResource("EMPTYWORKBOOK"));
        TMemoryStream out;
        ole2::TOle2File file(source);
        file.PrepareForWrite(out, u"Workbook");
        if (!aBytes.empty()) file.WriteMem(aBytes.data(), aBytes.size());
        file.Close();
        out.Seek(0);
        return out;
    }

    TMemoryStream FContainer;
    std::unique_ptr<ole2::TOle2File> FFile;
};

// One record: header and data.
inline TBytes Rec(std::uint16_t aId, const TBytes& aData) {
    TBytes bytes{static_cast<std::uint8_t>(aId), static_cast<std::uint8_t>(aId >> 8),
                 static_cast<std::uint8_t>(aData.size()), static_cast<std::uint8_t>(aData.size() >> 8)};
    bytes.insert(bytes.end(), aData.begin(), aData.end());
    return bytes;
}

inline TBytes Cat(std::initializer_list<TBytes> aParts) {
    TBytes bytes;
    for (const auto& part : aParts) bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

// Data bytes 0, 1, 2, ... of a given length.
inline TBytes Counting(std::size_t aSize, std::uint8_t aFirst = 0) {
    TBytes bytes(aSize);
    for (std::size_t i = 0; i < aSize; ++i) bytes[i] = static_cast<std::uint8_t>(aFirst + i);
    return bytes;
}

// The first differing offset, for failure messages.
inline std::string FirstDifference(const TBytes& aActual, const TBytes& aExpected) {
    std::ostringstream text;
    const std::size_t n = std::min(aActual.size(), aExpected.size());
    for (std::size_t i = 0; i < n; ++i)
        if (aActual[i] != aExpected[i]) {
            text << "first difference at byte " << i << ": " << int(aActual[i]) << " != " << int(aExpected[i]);
            return text.str();
        }
    if (aActual.size() != aExpected.size())
        text << "sizes differ: " << aActual.size() << " != " << aExpected.size();
    return text.str();
}

#define EXPECT_BYTES_EQ(actual, expected)                                                \
    do {                                                                                 \
        const auto& kaloActual = (actual);                                               \
        const auto& kaloExpected = (expected);                                           \
        EXPECT_TRUE(kaloActual == kaloExpected)                                          \
            << ::kalo::xls::testing::FirstDifference(kaloActual, kaloExpected);          \
    } while (0)

using kalo::testing::ExpectEngineError;

}  // namespace kalo::xls::testing

namespace kalo::xls::testing {

struct TRawRecord {
    std::uint16_t Id = 0;
    TBytes Data;
    std::size_t Offset = 0;  // of the header in the stream
};

// Splits stream bytes into records (no interpretation).
inline std::vector<TRawRecord> SplitRecords(const TBytes& aBytes) {
    std::vector<TRawRecord> records;
    std::size_t pos = 0;
    while (pos + 4 <= aBytes.size()) {
        TRawRecord r;
        r.Offset = pos;
        r.Id = static_cast<std::uint16_t>(aBytes[pos] | (aBytes[pos + 1] << 8));
        const std::size_t size = aBytes[pos + 2] | (aBytes[pos + 3] << 8);
        if (pos + 4 + size > aBytes.size()) break;
        r.Data.assign(aBytes.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                      aBytes.begin() + static_cast<std::ptrdiff_t>(pos + 4 + size));
        records.push_back(std::move(r));
        pos += 4 + size;
    }
    return records;
}

}  // namespace kalo::xls::testing
