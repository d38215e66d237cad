// The save pass places every sheet by the sizes its records announce, so a record class that writes
// another count than it announces must make every save fail, naming the class, wherever the record sits.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/engine_messages.h"
#include "record_bytes.h"
#include "xls/records/cell_records.h"
#include "xls/records/record_ids.h"
#include "xls/records/workbook.h"

namespace kalo::xls::lying {

// A record of class TRecord that writes one byte more than it announces.
template <class TRecord>
class TLying : public TRecord {
public:
    using TRecord::TRecord;

protected:
    void SaveData(TStream& aStream) override {
        TRecord::SaveData(aStream);
        const std::uint8_t extra = 0;
        aStream.Write(&extra, 1);
    }
};

using TLyingRecord = TLying<TBaseRecord>;
// The same as a cell the cell store keeps as its record.
using TLyingCell = TLying<TCellRecord>;

}  // namespace kalo::xls::lying

namespace kalo::xls {
namespace {

using namespace testing;

TEST(SaveContract, ARecordWritingOtherThanItAnnouncesFailsEverySave) {
    struct TPlace {
        const char* Name;
        const char* Class;
        std::function<void(TWorkbook&)> Plant;
    };
    const auto lying = [] { return std::make_unique<lying::TLyingRecord>(0x0862, TBytes{1, 2}); };
    const std::vector<TPlace> places = {
        {"globals", "kalo::xls::lying::TLying<kalo::xls::TBaseRecord>",
         [&](TWorkbook& b) { b.Globals().GetMiscRecords().Add(lying()); }},
        {"sheet head", "kalo::xls::lying::TLying<kalo::xls::TBaseRecord>",
         [&](TWorkbook& b) { b.WorkSheets(0).HeadRecords().Add(lying()); }},
        {"sheet tail", "kalo::xls::lying::TLying<kalo::xls::TBaseRecord>",
         [&](TWorkbook& b) { b.WorkSheets(0).TailRecords().Add(lying()); }},
        {"code name", "kalo::xls::lying::TLying<kalo::xls::TBaseRecord>", [&](TWorkbook& b) { b.WorkSheets(0).SetCodeName(lying()); }},
        {"cell block", "kalo::xls::lying::TLying<kalo::xls::TCellRecord>",
         [](TWorkbook& b) {
             b.WorkSheets(0).Cells().KeptCell(1, std::make_unique<lying::TLyingCell>(kIdLabel, TBytes{1, 0, 1, 0, 15, 0, 0}));
         }},
    };
    TXlsCellRange everything;
    everything.FirstRow = 0;
    everything.LastRow = 65535;
    everything.FirstCol = 0;
    everything.LastCol = 255;
    const std::vector<std::pair<const char*, std::function<void(TWorkbook&, TStream&)>>> saves = {
        {"whole workbook", [](TWorkbook& b, TStream& s) { b.SaveToStream(s, false); }},
        {"range of a sheet", [&](TWorkbook& b, TStream& s) { b.SaveRangeToStream(s, 0, false, everything); }},
    };
    for (const TPlace& place : places) {
        for (const auto& entry : saves) {
            const auto& save = entry.second;
            SCOPED_TRACE(std::string(place.Name) + ", " + entry.first);
            TWorkbook book;
            TStreamOver stream(TemplateWorkbookStream());
            book.LoadFromStream(stream.Stream());
            place.Plant(book);
            const bool cell = std::string(place.Name) == "cell block";
            const std::int64_t announced = cell ? 4 + 7 : 4 + 2;
            ExpectEngineError([&] { WrittenBytes([&](TStream& s) { save(book, s); }); },
                              msg::RecordSizeMismatch(place.Class, cell ? kIdLabel : 0x0862, announced + 1, announced));
        }
    }
}

}  // namespace
}  // namespace kalo::xls
