// Our shared string table, read back by an independent reader (Debian's python3-xlrd).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/little_endian.h"
#include "kalo/utf_text.h"
#include "support/run_process.h"
#include "support/xlrd_form.h"
#include "record_bytes.h"
#include "xls/records/record_reader.h"
#include "xls/records/record_ids.h"
#include "xls/records/string_cell_records.h"
#include "xls/records/workbook_globals.h"

namespace kalo::xls {
namespace {

using namespace testing;

// Template globals are loaded, cells put their texts into that same globals' string table, the
// workbook is saved, and a Python process prints the cells back for comparison.
TEST(IndependentReader, ReadsEveryStringOfTheTableAcrossItsContinueRecords) {
    // Texts that cross record ends at many places, in both widths, switching width inside.
    std::vector<std::u16string> texts = {u"plain", u"Ol\u00e1, na\u00efve caf\u00e9", u"\u0416\u0443\u043a wide",
                                         std::u16string(5000, u'x') + u"\u0416", std::u16string(9000, u'\u0416'),
                                         u"quote \" and backslash \\"};
    // Lengths follow 1 + (i * 37) % 61, so i = 0, 1, 2 give 1, 38 and 15 letters. Length, letter
    // and digit together do not repeat within 700 rounds, so no two of these texts are equal.
    for (int i = 0; i < 700; ++i) {
        std::u16string text(static_cast<std::size_t>(1 + (i * 37) % 61), static_cast<char16_t>(u'a' + i % 26));
        if (i % 5 == 0) text += u"\u00e9\u0101";
        texts.push_back(text + u"#" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
    }

    TStreamOver entry = TStreamOver::Template();
    TRecordReader reader(entry.Stream());
    TWorkbookGlobals globals;
    // The first record must be the globals' BOF, because the cast is unchecked and ownership
    // passes on through release().
    auto bof = reader.ReadRecord();
    globals.LoadFromStream(reader, std::unique_ptr<TBOFRecord>(static_cast<TBOFRecord*>(bof.release())),
                           globals.GetSST());
    // The template's own worksheet BOF and WINDOW2 frame our cells.
    TBytes sheetBof, window2;
    // Rec always adds a four-byte header, so window2 becomes non-empty, and ends the loop, even
    // for a WINDOW2 without data.
    while (window2.empty()) {
        auto record = reader.ReadRecord();
        if (record->GetId() == kIdBOF) sheetBof = Rec(kIdBOF, record->GetData());
        if (record->GetId() == kIdWindow2) window2 = Rec(kIdWindow2, record->GetData());
    }

    std::vector<std::unique_ptr<TLabelSSTRecord>> cells;
    for (std::size_t row = 0; row < texts.size(); ++row) {
        cells.push_back(TLabelSSTRecord::CreateNew(static_cast<std::uint16_t>(row), 0, 15, globals.GetSST()));
        // Rows 3, 10, 17 and so on carry formatting runs. Row 3 is the 5001-character text, so
        // runs also follow a string too long for one record.
        if (row % 7 == 3)
            cells.back()->SetAsRichString(TRichString{texts[row], {{0, 0}, {1, 5}}});
        else
            cells.back()->SetAsString(texts[row]);
    }
    TBytes dimensions(14, 0);
    // Rows and columns are given as one past the last used: 706 rows and one column.
    put_u32(dimensions.data(), 4, static_cast<std::uint32_t>(texts.size()));
    put_u16(dimensions.data(), 10, 1);
    // The sheet's BOF directly follows the globals, so its offset is their total size. This must
    // wait until the cells have added their strings, which make the table grow.
    globals.SheetSetOffset(0, static_cast<std::uint32_t>(globals.TotalSize()));

    TMemoryStream out;
    TMemoryStream container(resources::FindResource("EMPTYWORKBOOK"));
    ole2::TOle2File writer(container);
    writer.PrepareForWrite(out, u"Workbook");
    TStream& stream = writer.EntryStream();
    globals.SaveToStream(stream);
    ASSERT_EQ(stream.Position(), globals.TotalSize());
    const TBytes head = Cat({sheetBof, Rec(kIdDimensions, dimensions)});
    stream.Write(head.data(), head.size());
    for (auto& cell : cells) cell->Save(stream);
    const TBytes tail = Cat({window2, Rec(kIdEOF, {})});
    stream.Write(tail.data(), tail.size());
    writer.Close();

    // The process id keeps test processes running side by side from sharing a file.
    const auto path = std::filesystem::path(::testing::TempDir()) / ("kalo_sst_strings_" + std::to_string(::getpid()) + ".xls");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Python opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.Data().data()), static_cast<std::streamsize>(out.Data().size()));
    const auto run = kalo::testing::RunProcess(
        {kalo::testing::kSystemPython, kalo::testing::SourceDir() + "/tests/support/xlrd_read.py", "cells", path.string()});
    // Removal comes before the assertions, since a failing ASSERT leaves the test at once.
    std::filesystem::remove(path);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    std::string expected = "datemode\t0\nsheet\tSheet1\n";
    for (std::size_t row = 0; row < texts.size(); ++row)
        expected += std::to_string(row) + "\t0\ttext\t" + kalo::testing::XlrdEscaped(texts[row]) + "\t15\n";
    EXPECT_EQ(run.Out, expected);
}

}  // namespace
}  // namespace kalo::xls
