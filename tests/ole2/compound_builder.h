#pragma once
// Builds small compound files for tests: streams of 4096 bytes or more in their own sector chains,
// shorter ones in the mini stream. Sectors, in order: FAT, directory, mini FAT, mini stream, then the
// big streams (so the file ends with the last big stream's data). The positions of every structure
// are returned so that a test can damage exactly one field.

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/little_endian.h"

namespace kalo::ole2::testing {

struct TTestStream {
    std::u16string Name;
    std::vector<std::uint8_t> Data;
};

struct TBuiltFile {
    std::vector<std::uint8_t> Bytes;
    std::uint32_t FatSector = 0;
    std::uint32_t DirSector = 0;  // first directory sector
    std::uint32_t MiniFatSector = 0xFFFFFFFE;
    std::uint32_t MiniStreamStart = 0xFFFFFFFE;
    std::vector<std::uint32_t> StreamStart;  // per stream: first sector, or first mini sector

    std::size_t SectorPos(std::uint32_t sect) const { return 512 + std::size_t{sect} * 512; }
    std::size_t FatEntryPos(std::uint32_t sect) const { return SectorPos(FatSector) + 4 * (sect % 128); }
    std::size_t MiniFatEntryPos(std::uint32_t mini) const { return SectorPos(MiniFatSector) + 4 * mini; }
    // Directory entry i (0 is the root, stream k is entry k + 1); entries follow each other in
    // consecutive directory sectors.
    std::size_t DirEntryPos(std::size_t entry) const { return SectorPos(DirSector + static_cast<std::uint32_t>(entry / 4)) + 128 * (entry % 4); }
    void Put32(std::size_t pos, std::uint32_t value) { put_u32(Bytes.data(), pos, value); }
};

// base moves every sector up by that many empty sectors (a multiple of 128): the FAT sector then sits
// in header DIFAT slot base / 128, the slots before it free.
inline TBuiltFile BuildCompoundFile(const std::vector<TTestStream>& streams, std::uint32_t base = 0) {
    constexpr std::uint32_t kEnd = 0xFFFFFFFE, kFree = 0xFFFFFFFF;
    TBuiltFile file;
    const std::size_t entries = streams.size() + 1;
    const std::uint32_t dirSectors = static_cast<std::uint32_t>((entries + 3) / 4);

    std::vector<std::uint8_t> mini;  // the mini stream
    std::vector<std::uint32_t> miniFat;
    std::vector<std::size_t> bigStreams;
    for (std::size_t i = 0; i < streams.size(); ++i) {
        const auto& data = streams[i].Data;
        if (data.size() >= 4096) {
            bigStreams.push_back(i);
            file.StreamStart.push_back(kEnd);
            continue;
        }
        const auto first = static_cast<std::uint32_t>(mini.size() / 64);
        const std::size_t count = (data.size() + 63) / 64;
        file.StreamStart.push_back(count ? first : kEnd);
        for (std::size_t k = 0; k < count; ++k) miniFat.push_back(k + 1 < count ? first + static_cast<std::uint32_t>(k) + 1 : kEnd);
        mini.insert(mini.end(), data.begin(), data.end());
        mini.resize(mini.size() + (64 - mini.size() % 64) % 64);
    }

    std::vector<std::uint32_t> fat;
    std::vector<std::vector<std::uint8_t>> sectors;
    const auto addChain = [&](const std::vector<std::uint8_t>& data) {
        const auto first = static_cast<std::uint32_t>(sectors.size());
        const std::size_t count = (data.size() + 511) / 512;
        for (std::size_t k = 0; k < count; ++k) {
            std::vector<std::uint8_t> sector(512, 0);
            std::copy(data.begin() + static_cast<std::ptrdiff_t>(k * 512),
                      data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), (k + 1) * 512)), sector.begin());
            sectors.push_back(sector);
            fat.push_back(k + 1 < count ? base + first + static_cast<std::uint32_t>(k) + 1 : kEnd);
        }
        return base + first;
    };
    // FAT first (filled in at the end), then the directory.
    sectors.emplace_back(512, 0);
    fat.push_back(0xFFFFFFFD);
    file.FatSector = base;
    file.DirSector = addChain(std::vector<std::uint8_t>(512 * dirSectors, 0));
    if (!miniFat.empty()) {
        std::vector<std::uint8_t> bytes(512, 0xFF);
        for (std::size_t k = 0; k < miniFat.size(); ++k) put_u32(bytes.data(), 4 * k, miniFat[k]);
        file.MiniFatSector = addChain(bytes);
        file.MiniStreamStart = addChain(mini);
    }
    for (const std::size_t i : bigStreams) file.StreamStart[i] = addChain(streams[i].Data);
    if (fat.size() > 128) throw std::logic_error("test file too large for one FAT sector");
    fat.resize(128, kFree);
    for (std::size_t k = 0; k < 128; ++k) put_u32(sectors[0].data(), 4 * k, fat[k]);

    // Directory: the root, then one entry per stream, chained as right siblings under the root.
    std::vector<std::uint8_t> dir(512 * dirSectors, 0);
    const auto putEntry = [&](std::size_t e, const std::u16string& name, std::uint8_t type, std::uint32_t right,
                              std::uint32_t child, std::uint32_t start, std::uint32_t size) {
        std::uint8_t* p = dir.data() + 128 * e;
        for (std::size_t c = 0; c < name.size(); ++c) put_u16(p, 2 * c, name[c]);
        put_u16(p, 64, static_cast<std::uint16_t>(2 * name.size() + 2));
        p[66] = type;
        p[67] = 1;
        put_u32(p, 68, kFree);
        put_u32(p, 72, right);
        put_u32(p, 76, child);
        put_u32(p, 116, start);
        put_u32(p, 120, size);
    };
    putEntry(0, u"Root Entry", 5, kFree, streams.empty() ? kFree : 1, file.MiniStreamStart,
             static_cast<std::uint32_t>(mini.size()));
    for (std::size_t i = 0; i < streams.size(); ++i) {
        putEntry(i + 1, streams[i].Name, 2, i + 1 < streams.size() ? static_cast<std::uint32_t>(i + 2) : kFree, kFree,
                 file.StreamStart[i], static_cast<std::uint32_t>(streams[i].Data.size()));
    }
    for (std::uint32_t k = 0; k < dirSectors; ++k) {
        std::copy(dir.begin() + 512 * k, dir.begin() + 512 * (k + 1), sectors[file.DirSector - base + k].begin());
    }

    std::vector<std::uint8_t>& bytes = file.Bytes;
    bytes.assign(512, 0);
    const std::uint8_t signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    std::copy(signature, signature + 8, bytes.begin());
    put_u16(bytes.data(), 24, 0x3E);
    put_u16(bytes.data(), 26, 3);
    put_u16(bytes.data(), 28, 0xFFFE);
    put_u16(bytes.data(), 30, 9);
    put_u16(bytes.data(), 32, 6);
    put_u32(bytes.data(), 44, 1);
    put_u32(bytes.data(), 48, file.DirSector);
    put_u32(bytes.data(), 56, 4096);
    put_u32(bytes.data(), 60, file.MiniFatSector);
    put_u32(bytes.data(), 64, miniFat.empty() ? 0 : 1);
    put_u32(bytes.data(), 68, kEnd);
    for (std::size_t slot = 0; slot < 109; ++slot) put_u32(bytes.data(), 76 + 4 * slot, kFree);
    put_u32(bytes.data(), 76 + 4 * (base / 128), base);
    bytes.resize(512 + std::size_t{base} * 512, 0);
    for (const auto& sector : sectors) bytes.insert(bytes.end(), sector.begin(), sector.end());
    return file;
}

// A container holding the stream `name` (entry 2) and "Small" (entry 3, 100 bytes), where the stream is
// preceded in the directory by entry 1 of the same name and of another type (type), outside the tree as
// a deleted entry is. With pointsAtData, entry 1 keeps the start and size of 5000 bytes of older data
// that are still in the file, as a deleted stream leaves them; without, it points nowhere.
inline TBuiltFile BuildWithEarlierEntry(const std::u16string& name, const std::vector<std::uint8_t>& data,
                                        std::uint8_t type, bool pointsAtData) {
    std::vector<std::uint8_t> older(5000);
    for (std::size_t i = 0; i < older.size(); ++i) older[i] = static_cast<std::uint8_t>(0xA0 ^ (i % 13));
    TBuiltFile file = BuildCompoundFile({{name, older}, {name, data}, {u"Small", std::vector<std::uint8_t>(100, 0x5A)}});
    const std::size_t entry = file.DirEntryPos(1);
    file.Bytes[entry + 66] = type;
    file.Put32(entry + 72, 0xFFFFFFFF);
    if (!pointsAtData) {
        file.Put32(entry + 116, type == 1 ? 0 : 0xFFFFFFFE);
        file.Put32(entry + 120, 0);
    }
    file.Put32(file.DirEntryPos(0) + 76, 2);  // the root's child: the tree starts at the stream
    return file;
}

}  // namespace kalo::ole2::testing
