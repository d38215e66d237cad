#pragma once
// The PALETTE record (0x0092) and the default palette it replaces.
//
//   OFFSET SIZE MEANING
//        0    2 number of colours (56)
//        2  4 n colours, each red, green, blue, 0 (a little-endian 0x00BBGGRR value)
// Entry i is colour number i + 8, colour index i + 1.

#include <cstdint>
#include <memory>
#include <vector>

#include "xls/records/base_record.h"
#include "kalo/cell_format.h"

namespace kalo::xls {

// Entry 0..55 of the standard palette, 0x00BBGGRR.
std::uint32_t DefaultPaletteColor(std::size_t aEntry);

class TPaletteRecord : public TBaseRecord {
public:
    // The count must fit the data: "Record with ID 0x92 is invalid" otherwise.
    static constexpr std::uint16_t kId = kIdPalette;
    explicit TPaletteRecord(std::vector<std::uint8_t> aData);
    // A PALETTE record holding the default palette.
    static std::unique_ptr<TPaletteRecord> CreateStandard();

    std::size_t GetCount() const;
    // Entry aEntry (0-based). Out of range: "The index \"%d\" of the property \"Palette Color Index\" is
    // not in the range 0-<count - 1>".
    std::uint32_t GetColor(std::int32_t aEntry) const;
    // Out of range: "Too many entries for this kind of record (%d out of a maximum of <count - 1>)".
    void SetColor(std::int32_t aEntry, std::uint32_t aColor);

protected:
    TPaletteRecord(const TPaletteRecord&) = default;
    std::unique_ptr<TBaseRecord> DoCopyTo() const override;
};

}  // namespace kalo::xls
