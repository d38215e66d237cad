/*
 * Keeps the sheet entries and the index of their names in step. A name enters the index before its
 * record enters the list, so a refused name leaves the list untouched. The index holds each name
 * as a root and a number, beside a map from full names to those entries and a count of names per
 * folded form; Insert and Delete change all three together. Loading a name tests it exactly, while
 * making a unique one also ignores case.
 */
#include "xls/records/bound_sheets.h"

#include "kalo/utf_text.h"

#include <algorithm>

#include "kalo/engine_error.h"
#include "base/engine_messages.h"

namespace kalo::xls {

namespace {

// Length decides before content, so "Z" sorts before "AA". Equal roots still sit side by side,
// which the lookup in AddUniqueName depends on.
int CompareNames(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

}  // namespace

// --- the name index -------------------------------------------------------------------------------

std::u16string TSheetNameList::TEntry::FullName() const {
    if (Number == 0) return Root;
    std::u16string name = Root;
    const std::string digits = std::to_string(Number);
    name.append(digits.begin(), digits.end());
    return name;
}

bool TSheetNameList::TLess::operator()(const TEntry& a, const TEntry& b) const {
    const int c = CompareNames(a.Root, b.Root);
    return c != 0 ? c < 0 : a.Number < b.Number;
}

// The caller must have made sure the full name is absent: root "Sheet" with 2 and root "Sheet2"
// with 0 are different entries but the same full name. The map can keep set iterators because a
// std::set leaves them valid until their own element is erased.
void TSheetNameList::Insert(TEntry aEntry) {
    std::u16string fullName = aEntry.FullName();
    ++FFolded[FoldedSheetName(fullName)];
    const auto at = FEntries.insert(std::move(aEntry)).first;
    FByFullName.emplace(std::move(fullName), at);
}

bool TSheetNameList::Contains(std::u16string_view aFullName) const {
    return FByFullName.find(std::u16string(aFullName)) != FByFullName.end();
}

bool TSheetNameList::ContainsIgnoringCase(std::u16string_view aName) const {
    return FFolded.find(FoldedSheetName(aName)) != FFolded.end();
}

void TSheetNameList::Add(std::u16string_view aName) {
    if (Contains(aName)) throw EEngineError(msg::SheetNameExists(Utf16ToUtf8(aName)));
    Insert(TEntry{std::u16string(aName), 0});
}

std::u16string TSheetNameList::AddUniqueName(std::u16string_view aName) {
    // Number 0 sorts first within a root, so this lands on the root's lowest entry, if it has one.
    const auto first = FEntries.lower_bound(TEntry{std::u16string(aName), 0});
    const bool rootTaken = first != FEntries.end() && CompareNames(first->Root, aName) == 0;
    // A name can be taken without being a root: if "Sheet2" is held as root "Sheet" with 2, asking
    // for "Sheet2" counts from 1 and gives "Sheet21".
    if (!rootTaken && !ContainsIgnoringCase(aName)) {
        Insert(TEntry{std::u16string(aName), 0});
        return std::u16string(aName);
    }
    // Counting up ends: every step skips one name already in the index.
    const std::uint32_t start = rootTaken ? first->Number + 1 : 1;
    TEntry candidate{std::u16string(aName), start};
    TCountHint& hint = FCountHints[candidate.Root];
    // A hint counts only for the same starting number, and a fresh one has Next 0, so it fails the
    // second test. With just "Sheet" held, the first call gives "Sheet1" and stores 1 and 2; the
    // next call starts at 2.
    if (hint.First == start && hint.Next > start) candidate.Number = hint.Next;
    while (ContainsIgnoringCase(candidate.FullName())) ++candidate.Number;
    hint = TCountHint{start, candidate.Number + 1};
    std::u16string name = candidate.FullName();
    Insert(std::move(candidate));
    return name;
}

void TSheetNameList::Rename(std::u16string_view aOldName, std::u16string_view aNewName) {
    if (CompareNames(aOldName, aNewName) == 0) return;
    // The folded comparison lets a name change its own case: "data" to "Data" would otherwise
    // collide with itself. Both tests precede Delete, so a refused rename leaves the index as it
    // was.
    if (Contains(aNewName) || (FoldedSheetName(aOldName) != FoldedSheetName(aNewName) && ContainsIgnoringCase(aNewName)))
        throw EEngineError(msg::SheetNameExists(Utf16ToUtf8(aNewName)));
    Delete(aOldName);
    Insert(TEntry{std::u16string(aNewName), 0});
}

void TSheetNameList::Delete(std::u16string_view aName) {
    const auto at = FByFullName.find(std::u16string(aName));
    // A name the index does not hold is left alone: the entry it would stand for is gone anyway.
    if (at == FByFullName.end()) return;
    const auto folded = FFolded.find(FoldedSheetName(aName));
    // Loaded names "Data" and "DATA" share one folded form with count 2; deleting one leaves 1,
    // and the form stays taken.
    if (--folded->second == 0) FFolded.erase(folded);
    // The set entry goes first, because its iterator is read from the map element erased next.
    FEntries.erase(at->second);
    FByFullName.erase(at);
    FCountHints.clear();  // the name may free a number a hint counts as taken
}

void TSheetNameList::Clear() {
    FEntries.clear();
    FByFullName.clear();
    FCountHints.clear();
    FFolded.clear();
}

// Each replacement is one character for one, so the length cannot grow past 31: "Q1/Q2: plan"
// becomes "Q1_Q2. plan".
std::u16string ValidSheetName(std::u16string_view aName) {
    std::u16string name(aName.substr(0, 31));
    for (char16_t& c : name) {
        switch (c) {
            case u'/': case u'\\': case u'?': case u'[': case u']': case u'*': c = u'_'; break;
            case u':': c = u'.'; break;
            default: break;
        }
    }
    return name;
}

std::u16string FoldedSheetName(std::u16string_view aName) {
    std::u16string name(aName);
    for (char16_t& c : name) {
        if (c < 0x80) {
            if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 0x20);
        } else if ((c >= 0xE0 && c <= 0xFE && c != 0xF7) || (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) ||
                   (c >= 0x430 && c <= 0x44F)) {
            c = static_cast<char16_t>(c - 0x20);  // Latin-1 à..þ but ÷, Greek α..ϋ but ς, Cyrillic а..я
        } else if (c == 0xFF) {
            // The capital lies outside Latin-1; subtracting 0x20 would give 0xDF, a different
            // letter.
            c = 0x178;  // ÿ
        } else if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) {
            c = static_cast<char16_t>(c & ~1u);  // Latin Extended-A, capital first
        } else if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
            // Here capitals are odd: 0x13A becomes 0x139, while 0x139 stays.
            if ((c & 1u) == 0) c = static_cast<char16_t>(c - 1);  // the same, small first
        } else if (c == 0x3C2) {
            // The ordinary small sigma, 0x3C3, also becomes 0x3A3, so both forms compare equal.
            c = 0x3A3;  // final sigma
        } else if (c >= 0x450 && c <= 0x45F) {
            c = static_cast<char16_t>(c - 0x50);  // Cyrillic ѐ..џ
        }
    }
    return name;
}

// --- the entries ----------------------------------------------------------------------------------

void TBoundSheetList::Add(std::unique_ptr<TBoundSheetRecord> aRecord) {
    // This throws on a duplicate before the record is appended, and it reads the name before the
    // move empties aRecord.
    FSheetNames.Add(aRecord->GetSheetName());
    FBoundSheets.Add(std::move(aRecord));
}

std::u16string TBoundSheetList::InsertSheet(std::size_t aBeforeSheet, std::uint16_t aOptionFlags,
                                            std::u16string_view aSheetName) {
    // An index equal to Count() is accepted and appends, unlike in CheckSheetIndex.
    if (aBeforeSheet > Count())
        throw EEngineError(
            msg::SheetNumberInvalid(static_cast<long long>(aBeforeSheet), 0, static_cast<long long>(Count())));
    std::u16string name = FSheetNames.AddUniqueName(aSheetName);
    try {
        FBoundSheets.Insert(aBeforeSheet, TBoundSheetRecord::CreateNew(aOptionFlags, name));
    } catch (...) {
        // Without this, a failed insertion would leave the name taken with no entry bearing it.
        FSheetNames.Delete(name);
        throw;
    }
    return name;
}

void TBoundSheetList::DeleteSheet(std::size_t aSheetIndex) {
    CheckSheetIndex(static_cast<long long>(aSheetIndex));
    // The name is read from the record, so this must come before the record is destroyed.
    FSheetNames.Delete((*this)[aSheetIndex]->GetSheetName());
    FBoundSheets.Delete(aSheetIndex);
}

void TBoundSheetList::SetSheetName(std::size_t aIndex, std::u16string_view aName) {
    CheckSheetIndex(static_cast<long long>(aIndex));
    const std::u16string name = ValidSheetName(aName);
    if (name.empty()) throw EEngineError(msg::SheetNameEmpty());
    if (name.front() == u'\'' || name.back() == u'\'') throw EEngineError(msg::SheetNameApostrophe(Utf16ToUtf8(name)));
    TBoundSheetRecord* record = (*this)[aIndex];
    const std::u16string old = record->GetSheetName();
    if (old == name) return;
    FSheetNames.Rename(old, name);
    const std::int64_t before = record->TotalSize();
    record->SetSheetName(name);
    // The list keeps a running total and cannot see a record change size, so the difference is
    // passed on by hand.
    FBoundSheets.AdaptSize(record->TotalSize() - before);
}

void TBoundSheetList::Clear() {
    FSheetNames.Clear();
    FBoundSheets.Clear();
}

void TBoundSheetList::CheckSheetIndex(long long aSheetIndex) const {
    if (aSheetIndex < 0 || static_cast<std::size_t>(aSheetIndex) >= Count())
        throw EEngineError(msg::SheetNumberInvalid(aSheetIndex, 0, static_cast<long long>(Count()) - 1));
}

std::int64_t TBoundSheetList::TotalRangeSize(std::int32_t aSheetIndex) const {
    // The indexing operator does no range check, so this test has to come before the cast and the
    // access.
    CheckSheetIndex(aSheetIndex);
    return (*this)[static_cast<std::size_t>(aSheetIndex)]->TotalSize();
}

void TBoundSheetList::SaveRangeToStream(TStream& aDataStream, std::int32_t aSheetIndex) {
    CheckSheetIndex(aSheetIndex);
    (*this)[static_cast<std::size_t>(aSheetIndex)]->Save(aDataStream);
}

}  // namespace kalo::xls
