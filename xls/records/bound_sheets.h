#pragma once
// The sheet entries of the workbook globals (BOUNDSHEET records) and the index that keeps sheet names
// unique.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "xls/records/base_record_list.h"
#include "xls/records/cell_range.h"
#include "xls/records/globals_records.h"

namespace kalo::xls {

// Entries (root, number), each standing for the full name root + number in decimal, or the root alone
// when the number is 0. Names compare shorter first, then by UTF-16 code unit, case-sensitively; beside
// them the index counts the names folded to one case, for Excel takes names differing only in case for
// one: a name the interface gives or makes must differ from every other ignoring case, while a file
// that holds two such names still loads.
// A workbook may hold hundreds of sheets named alike (Sheet, Sheet2, Sheet3...): every operation
// finds what it needs by lookup, and counting up for a root resumes where the last count ended, so
// naming n sheets costs about n steps, not n squared.
class TSheetNameList {
public:
    // Registers a name read from a file; fails with "Sheet name already exists: %s".
    void Add(std::u16string_view aName);
    // aName when no entry has that root and no name is aName ignoring case; otherwise the root followed
    // by the first number, counting up from that entry's number + 1 (or from 1), that makes a name no
    // name in the index is, ignoring case. The result is registered.
    std::u16string AddUniqueName(std::u16string_view aName);
    // Replaces aOldName by aNewName; fails with "Sheet name already exists: %s" when another entry has
    // it, ignoring case (a change of case alone is a rename like any other).
    void Rename(std::u16string_view aOldName, std::u16string_view aNewName);
    void Delete(std::u16string_view aName);
    bool Contains(std::u16string_view aFullName) const;
    // Whether some name of the index is aName, ignoring case.
    bool ContainsIgnoringCase(std::u16string_view aName) const;
    void Clear();
    std::size_t Count() const { return FEntries.size(); }

private:
    struct TEntry {
        std::u16string Root;
        std::uint32_t Number = 0;
        std::u16string FullName() const;
    };
    struct TLess {
        bool operator()(const TEntry& a, const TEntry& b) const;
    };
    using TEntrySet = std::set<TEntry, TLess>;
    // Where counting up for a root ended: every number from First to Next - 1 is taken. Names only
    // accumulate between deletions, so a hint holds until a name leaves the index.
    struct TCountHint {
        std::uint32_t First = 0;
        std::uint32_t Next = 0;
    };

    void Insert(TEntry aEntry);

    TEntrySet FEntries;                                             // by root, then number
    std::unordered_map<std::u16string, TEntrySet::iterator> FByFullName;  // the same entries
    std::unordered_map<std::u16string, TCountHint> FCountHints;    // by root
    std::unordered_map<std::u16string, std::uint32_t> FFolded;      // how many names fold to each
};

// A sheet name made valid: its first 31 characters, with / \ ? [ ] * replaced by _ and : by .
std::u16string ValidSheetName(std::u16string_view aName);
// A sheet name folded to one case, as Excel compares names: the letters of the Latin, Greek and
// Cyrillic alphabets upper-cased, every other character kept.
std::u16string FoldedSheetName(std::u16string_view aName);

class TBoundSheetList {
public:
    std::size_t Count() const { return FBoundSheets.Count(); }
    TBoundSheetRecord* operator[](std::size_t aIndex) const {
        return static_cast<TBoundSheetRecord*>(FBoundSheets[aIndex]);
    }
    TSheetNameList& GetSheetNames() { return FSheetNames; }

    // Registers the record's name and appends the record.
    void Add(std::unique_ptr<TBoundSheetRecord> aRecord);
    // A new entry at aBeforeSheet named aSheetName made unique; returns the name given.
    std::u16string InsertSheet(std::size_t aBeforeSheet, std::uint16_t aOptionFlags, std::u16string_view aSheetName);
    void DeleteSheet(std::size_t aSheetIndex);
    // Renames entry aIndex to aName made valid; nothing happens when the names are equal. Fails with
    // "A sheet name cannot be empty" for an empty name and with "Invalid sheet name ..." for one that
    // begins or ends with an apostrophe, which Excel refuses.
    void SetSheetName(std::size_t aIndex, std::u16string_view aName);
    void Clear();

    std::int64_t TotalSize() const { return FBoundSheets.GetTotalSize(); }
    void SaveToStream(TStream& aDataStream) { FBoundSheets.SaveToStream(aDataStream); }
    // One entry; an index outside the entries fails with
    // "Sheet number \"%d\" invalid. Must be between %d and %d".
    std::int64_t TotalRangeSize(std::int32_t aSheetIndex) const;
    void SaveRangeToStream(TStream& aDataStream, std::int32_t aSheetIndex);
    // Fails with "Sheet number \"%d\" invalid. Must be between %d and %d" unless aSheetIndex names an entry.
    void CheckSheetIndex(long long aSheetIndex) const;

private:

    TSheetNameList FSheetNames;
    TBaseRecordList FBoundSheets;
};


}  // namespace kalo::xls
