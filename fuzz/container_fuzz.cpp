// The compound file container on any bytes: open, read the "Workbook" stream, rewrite the container
// with other bytes in its place, open the result and read them back; and copy it without the stream's
// data and rewrite that copy, as a workbook's load and save do. Refusing the input is fine; a rewritten
// container that does not open or reads back other bytes, or a copy that cannot be rewritten, is a
// fault.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_support.h"
#include "kalo/memory_stream.h"
#include "ole2/ole2_file.h"

namespace {

using kalo::fuzz::Fail;
using kalo::fuzz::Require;
using kalo::TMemoryStream;
using namespace kalo::ole2;

std::vector<std::uint8_t> ReadWorkbook(TOle2File& aFile) {
    aFile.SelectStream(u"Workbook");
    std::vector<std::uint8_t> data(static_cast<std::size_t>(aFile.Length()));
    aFile.ReadMem(data.data(), data.size());
    Require(aFile.Eof(), "the stream continues past its length");
    return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* aData, std::size_t aSize) {
    const std::vector<std::uint8_t> input = kalo::fuzz::Bytes(aData, aSize);
    std::vector<std::uint8_t> replacement;
    TMemoryStream out;
    bool preparing = false;
    const bool rewritten = kalo::fuzz::Accepts([&] {
        TMemoryStream in(input);
        TOle2File file(in);
        const std::vector<std::uint8_t> old = ReadWorkbook(file);
        // The new stream: the old one backwards and a byte longer, so that every size class (mini,
        // exactly the cutoff, one sector more) comes round.
        replacement.assign(old.rbegin(), old.rend());
        replacement.push_back(0x5A);
        preparing = true;
        file.PrepareForWrite(out, u"Workbook");
        preparing = false;
        file.WriteMem(replacement.data(), replacement.size());
        file.Close();
    });
    if (!rewritten) {
        // A source refused while the copy is planned leaves the output untouched.
        Require(!preparing || out.Size() == 0, "a refused rewrite wrote to its output");
        return 0;
    }
    try {
        TMemoryStream again(out.Data());
        TOle2File file(again);
        std::vector<std::uint8_t> back = ReadWorkbook(file);
        Require(back.size() >= replacement.size(), "the rewritten stream came back shorter");
        Require(std::equal(replacement.begin(), replacement.end(), back.begin()), "the rewritten stream changed");
        Require(std::all_of(back.begin() + static_cast<std::ptrdiff_t>(replacement.size()), back.end(),
                            [](std::uint8_t b) { return b == 0; }),
                "the padding of the rewritten stream is not zero");
    } catch (const kalo::EEngineError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        Fail("a rewritten container does not open again");
    }
    // As a workbook's load and save go: the container copied without the stream's data (a copy that
    // may be much shorter than the source), then that copy rewritten with the new data.
    kalo::fuzz::MustSucceed("a rewritten container cannot be rewritten again", [&] {
        TMemoryStream in(input);
        TOle2File file(in);
        TMemoryStream frame;
        file.PrepareForWrite(frame, u"Workbook");
        file.Close();
        TMemoryStream frameIn(frame.TakeData());
        TOle2File copy(frameIn);
        TMemoryStream second;
        copy.PrepareForWrite(second, u"Workbook");
        copy.WriteMem(replacement.data(), replacement.size());
        copy.Close();
    });
    return 0;
}
