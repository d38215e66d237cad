/*
 * Keeps a workbook's colour table as raw record bytes: a 16-bit count, then four bytes per colour.
 * Construction checks the data size against that count; the accessors then work on FData in place,
 * bounded by the stored count and not by 56. The standard palette is built through the same
 * constructor, so it passes the same check.
 */
#include "xls/records/palette_record.h"

#include <array>

#include "kalo/engine_error.h"
#include "base/engine_messages.h"
#include "base/little_endian.h"
#include "xls/records/record_ids.h"

namespace kalo::xls {

namespace {

// Colour numbers 8..63 as 0xRRGGBB, in their standard order.
constexpr std::array<std::uint32_t, kPaletteColorCount> kDefaultRGB = {
    0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,
    0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
    0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,
    0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,
    0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333};

std::vector<std::uint8_t> CheckedPalette(std::uint16_t aId, std::vector<std::uint8_t> aData) {
    // Two bytes must be there before the count can be read.
    aData = CheckRecordSize(aId, std::move(aData), 2);
    // The count is read before the call: an argument that moves aData may be evaluated first.
    const std::size_t size = 2 + 4 * static_cast<std::size_t>(get_u16(aData.data(), 0));
    // A count of 56 asks for 2 + 4 * 56 = 226 bytes.
    return CheckRecordSize(aId, std::move(aData), size);
}

}  // namespace

std::uint32_t DefaultPaletteColor(std::size_t aEntry) {
    // at() throws std::out_of_range for entry 56 and above.
    const std::uint32_t rgb = kDefaultRGB.at(aEntry);
    // Swaps red and blue: entry 40, 0x3366FF, becomes 0xFF6633.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
}

TPaletteRecord::TPaletteRecord(std::vector<std::uint8_t> aData)
    : TBaseRecord(kId, CheckedPalette(kId, std::move(aData))) {}

std::unique_ptr<TPaletteRecord> TPaletteRecord::CreateStandard() {
    std::vector<std::uint8_t> data(2 + 4 * kPaletteColorCount);
    put_u16(data.data(), 0, kPaletteColorCount);
    for (std::size_t i = 0; i < kPaletteColorCount; ++i) put_u32(data.data(), 2 + 4 * i, DefaultPaletteColor(i));
    return std::make_unique<TPaletteRecord>(std::move(data));
}

std::unique_ptr<TBaseRecord> TPaletteRecord::DoCopyTo() const {
    // The copy constructor is protected, out of reach of std::make_unique, so new is used here.
    return std::unique_ptr<TBaseRecord>(new TPaletteRecord(*this));
}

std::size_t TPaletteRecord::GetCount() const { return get_u16(FData.data(), 0); }

std::uint32_t TPaletteRecord::GetColor(std::int32_t aEntry) const {
    const auto count = static_cast<std::int32_t>(GetCount());
    // With a count of 0 this refuses each index, 0 included.
    if (aEntry < 0 || aEntry >= count)
        throw EEngineError(msg::IndexOutOfRange(aEntry, "Palette Color Index", 0, count - 1));
    return get_u32(FData.data(), 2 + 4 * static_cast<std::size_t>(aEntry));
}

void TPaletteRecord::SetColor(std::int32_t aEntry, std::uint32_t aColor) {
    const auto count = static_cast<std::int32_t>(GetCount());
    if (aEntry < 0 || aEntry >= count) throw EEngineError(msg::TooManyEntries(aEntry, count - 1));
    // The mask keeps the fourth byte of the entry 0, as the record layout has it.
    put_u32(FData.data(), 2 + 4 * static_cast<std::size_t>(aEntry), aColor & 0x00FFFFFF);
}

}  // namespace kalo::xls
