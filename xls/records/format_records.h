#pragma once
// FORMAT records (0x041E): number format strings and their ids, and the workbook's format list.
//
//   OFFSET SIZE MEANING
//        0    2 format id; ids below 164 are built in (0..49 have fixed strings), 164 on are the file's
//        2    . format string with a 16-bit character count, 8-bit whenever every character fits
//
// The list is sorted by format id in place the first time an id is looked up or added (its Sorted flag),
// and written in that order from then on.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kalo/date_time.h"
#include "xls/records/base_record_list.h"

namespace kalo::xls {

inline constexpr std::uint16_t kFirstUserFormatId = 164;
inline constexpr std::uint16_t kLastBuiltInFormatId = 49;

// The built-in format string of id 0..49 ("" for ids without one and outside that range). Ids 14 and 22
// follow the cached locale's short date format and separators.
std::u16string BuiltInFormat(std::uint16_t aId);

class TFormatRecord : public TBaseRecord {
public:
    static constexpr std::uint16_t kId = kIdFormat;
    explicit TFormatRecord(std::vector<std::uint8_t> aData);
    static std::unique_ptr<TFormatRecord> CreateFromString(std::uint16_t aFormatId, std::u16string_view aFormat);

    std::uint16_t GetFormatId() const;
    // The characters of the string the record holds: a string that runs past the data reads as far as
    // it goes, so that every number format that loads reads (and is found by AddFormat as it reads).
    const std::u16string& GetFormatString() const;

protected:
    TFormatRecord(const TFormatRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;

private:
    mutable std::optional<std::u16string> FString;  // decoded on first use
};

class TFormatRecordList : public TBaseRecordList {
public:
    TFormatRecord* operator[](std::size_t aIndex) const { return static_cast<TFormatRecord*>(FList[aIndex].get()); }
    void Add(std::unique_ptr<TFormatRecord> aRecord);

    bool GetSorted() const { return FSorted; }
    // Orders the records by format id (equal ids keep their order).
    void Sort();

    // The id for aFormat: the first FORMAT record with exactly that string, else the first built-in id
    // 0..49 with it, else a new FORMAT record with the last id + 1 (at least 164, and past every id
    // ReserveIdsBelow keeps). Refused before anything changes: "Invalid String record" for a string of
    // more than 65535 characters, "Too many entries for this kind of record (%d out of a maximum of %d)"
    // when the id would pass 65535.
    std::uint16_t AddFormat(std::u16string_view aFormat);
    // The id AddFormat would give aFormat without adding a record, if there is one.
    std::optional<std::uint16_t> FindFormat(std::u16string_view aFormat);
    // Ids below aId are named by the workbook's XFs, with or without a FORMAT record of theirs (an id
    // without one reads as its built-in string or ""): a new record takes none of them, so that those
    // XFs keep their number format. 0 by default.
    void ReserveIdsBelow(std::uint32_t aId) { FReservedIds = aId; }
    // The string of format id aId: its FORMAT record, else the built-in string, else "".
    std::u16string GetFormat(std::uint16_t aId);
    // What format id aId shows (DateTimeFormatKind of its string), and a date for the ids 27..36 and
    // 50..58 without a FORMAT record: East Asian versions of Excel show those built-in dates without
    // writing their strings.
    TDateTimeKind GetDateTimeKind(std::uint16_t aId);

protected:
    void Notify(const TBaseRecord* aRecord, std::size_t aIndex, bool aAdded) override;

private:
    void IndexNewRecords();
    const TFormatRecord* FindRecord(std::uint16_t aId);

    bool FSorted = false;
    std::unordered_map<std::u16string, std::uint16_t> FByString;  // first record of each string
    std::size_t FIndexed = 0;
    std::uint32_t FReservedIds = 0;  // new ids are this or above
};

}  // namespace kalo::xls
