/*
 * Lists the directory of an OLE2 compound file as a flat vector in which each entry names its
 * parent storage. The whole directory is read first, then the sibling trees are walked from the
 * entry at index 0 to learn the parents, and last the entries are copied out in directory order.
 * The directory index serves as the id throughout, so a parent is such an index and not a position
 * in the returned vector.
 */
#include "kalo/container_entries.h"

#include <vector>

#include "ole2/ole2_file.h"

namespace kalo::xls {

namespace {

constexpr std::uint32_t kNoEntry = 0xFFFFFFFF;

TContainerEntryType EntryType(std::uint8_t aType) {
    switch (aType) {
        case ole2::STGTY_STORAGE: return TContainerEntryType::Storage;
        case ole2::STGTY_STREAM: return TContainerEntryType::Stream;
        case ole2::STGTY_ROOT: return TContainerEntryType::Root;
        default: return TContainerEntryType::Other;
    }
}

}  // namespace

std::vector<TContainerEntry> ReadContainerEntries(TStream& file) {
    ole2::TOle2File container(file);
    const std::vector<ole2::TOle2Directory> entries = container.DirectoryEntries();

    // The children of a storage form a tree of siblings hanging from its ChildSid; each entry is
    // walked at most once, so that links that loop or point outside the directory stop there.
    std::vector<int> parents(entries.size(), -1);
    std::vector<bool> reached(entries.size(), false);
    std::vector<std::uint32_t> storages;
    if (!entries.empty()) {
        storages.push_back(0);
        reached[0] = true;
    }
    while (!storages.empty()) {
        const std::uint32_t storage = storages.back();
        storages.pop_back();
        std::vector<std::uint32_t> pending{ole2::TOle2Directory::GetChildSid(entries[storage].Data.data(), 0)};
        while (!pending.empty()) {
            const std::uint32_t sid = pending.back();
            pending.pop_back();
            // kNoEntry ends a branch. The range test has to come before reached[sid], which would
            // otherwise be read out of bounds.
            if (sid == kNoEntry || sid >= entries.size() || reached[sid]) continue;
            reached[sid] = true;
            parents[sid] = static_cast<int>(storage);
            const std::uint8_t* data = entries[sid].Data.data();
            pending.push_back(ole2::TOle2Directory::GetLeftSid(data, 0));
            pending.push_back(ole2::TOle2Directory::GetRightSid(data, 0));
            if (entries[sid].GetObjType() == ole2::STGTY_STORAGE) storages.push_back(sid);
        }
    }

    std::vector<TContainerEntry> out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const ole2::TOle2Directory& entry = entries[i];
        // Invalid slots are left out but still use up an index: with slot 2 invalid the ids run 0,
        // 1, 3. An entry the walk did not reach is still listed, with parent -1 like the root.
        if (entry.GetObjType() == ole2::STGTY_INVALID) continue;
        out.push_back(TContainerEntry{static_cast<int>(i), entry.GetName(), EntryType(entry.GetObjType()),
                                      entry.GetXulSize(), parents[i]});
    }
    return out;
}

}  // namespace kalo::xls
