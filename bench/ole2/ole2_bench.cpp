// Rewriting a container around a workbook stream of 400 KB, and reading such a stream back, the way
// the record writer and loader use the container: many small writes and reads.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "kalo/file_stream.h"
#include "kalo/memory_stream.h"
#include "ole2/ole2_file.h"
#include "resources/resources.h"

namespace {

using kalo::TFileMode;
using kalo::TFileStream;
using kalo::TMemoryStream;
using kalo::TStream;
using kalo::ole2::TOle2File;

constexpr std::size_t kStreamSize = 400 * 1024;
constexpr std::size_t kRecordSize = 14;  // a typical cell record: 4-byte header, 10 bytes of data

// The template's container without workbook data, as kept between saves.
std::vector<std::uint8_t> OtherStreams() {
    TMemoryStream in(kalo::resources::FindResource("EMPTYWORKBOOK"));
    TMemoryStream out;
    TOle2File file(in);
    file.PrepareForWrite(out, u"Workbook");
    file.Close();
    return out.TakeData();
}

void WriteContainer(const std::vector<std::uint8_t>& otherStreams, TStream& out) {
    const std::uint8_t record[kRecordSize] = {0x7E, 0x02, 0x0A, 0x00, 1, 0, 2, 0, 15, 0, 0x41, 0x02, 0, 0};
    TMemoryStream in(otherStreams);
    TOle2File file(in);
    file.PrepareForWrite(out, u"Workbook");
    for (std::size_t written = 0; written + kRecordSize <= kStreamSize; written += kRecordSize) {
        file.WriteMem(record, kRecordSize);
    }
    file.Close();
}

std::vector<std::uint8_t> WriteContainer(const std::vector<std::uint8_t>& otherStreams) {
    TMemoryStream out;
    WriteContainer(otherStreams, out);
    return out.TakeData();
}

void BM_RewriteContainerWith400KbStream(benchmark::State& state) {
    const auto otherStreams = OtherStreams();
    for (auto _ : state) benchmark::DoNotOptimize(WriteContainer(otherStreams));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamSize));
}
BENCHMARK(BM_RewriteContainerWith400KbStream);

void BM_RewriteContainerWith400KbStreamToFile(benchmark::State& state) {
    const auto otherStreams = OtherStreams();
    const auto path = std::filesystem::temp_directory_path() / ("kalo_ole2_bench_" + std::to_string(getpid()) + ".xls");
    for (auto _ : state) {
        TFileStream out(path, TFileMode::Create);
        WriteContainer(otherStreams, out);
        out.Flush();
    }
    std::filesystem::remove(path);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamSize));
}
BENCHMARK(BM_RewriteContainerWith400KbStreamToFile);

void BM_Read400KbStreamRecordByRecord(benchmark::State& state) {
    const auto container = WriteContainer(OtherStreams());
    std::uint8_t buffer[kRecordSize];
    for (auto _ : state) {
        TMemoryStream in(container);
        TOle2File file(in);
        file.SelectStream(u"Workbook");
        while (!file.NextEof(3)) {
            file.ReadMem(buffer, 4);
            file.ReadMem(buffer + 4, buffer[2]);
        }
        benchmark::DoNotOptimize(buffer);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kStreamSize));
}
BENCHMARK(BM_Read400KbStreamRecordByRecord);

}  // namespace
