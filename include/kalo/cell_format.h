#pragma once
// The appearance of a cell as one value: font, borders, number format, fill, alignment, protection.
// The exporter builds it; the format records (FONT, FORMAT, XF) store it in the workbook.
//
// Colours are palette indexes: 1..56 name the 56 palette entries and are stored in records as the
// BIFF8 colour number index + 7 (1 is colour number 8). 57 stands for colour number 64 (system
// foreground), 58 for 65 (system background); the default font colour 0x7FFF reads back as 32760.

#include <cstdint>
#include <initializer_list>
#include <string>

namespace kalo::xls {

inline constexpr int kFirstPaletteIndex = 1;  // TColorPaletteRange
inline constexpr int kLastPaletteIndex = 56;
inline constexpr int kPaletteColorCount = 56;
inline constexpr int kColorIndexOffset = 7;   // colour number = colour index + 7

// The line of a cell border.
enum class TBorderStyle : std::uint8_t {
    bs_None, bs_Thin, bs_Medium, bs_Dashed, bs_Dotted, bs_Thick, bs_Double, bs_Hair, bs_Medium_dashed,
    bs_Dash_dot, bs_Medium_dash_dot, bs_Dash_dot_dot, bs_Medium_dash_dot_dot, bs_Slanted_dash_dot
};

// Horizontal alignment of a cell's content.
enum class THAlignment : std::uint8_t {
    ha_general, ha_left, ha_center, ha_right, ha_fill, ha_justify, ha_center_across_selection
};

// Vertical alignment of a cell's content.
enum class TVAlignment : std::uint8_t { va_top, va_center, va_bottom, va_justify, va_distributed };

// Which diagonals of a cell are drawn.
enum class TDiagonalBorder : std::uint8_t { db_None, db_DiagDown, db_DiagUp, db_Both };

// How a font underlines.
enum class TUnderline : std::uint8_t { ul_None, ul_Single, ul_Double, ul_SingleAccounting, ul_DoubleAccounting };

// A style a font may have; a set of them is TCellFontStyles.
enum class TCellFontStyle : std::uint8_t { fsBold, fsItalic, fsStrikeOut, fsSuperscript, fsSubscript };

// A set of TCellFontStyle.
class TCellFontStyles {
public:
    TCellFontStyles() = default;
    TCellFontStyles(std::initializer_list<TCellFontStyle> aStyles) {
        for (TCellFontStyle s : aStyles) Include(s);
    }
    bool Has(TCellFontStyle aStyle) const { return (FBits >> static_cast<int>(aStyle)) & 1; }
    void Include(TCellFontStyle aStyle) { FBits = static_cast<std::uint8_t>(FBits | (1 << static_cast<int>(aStyle))); }
    void Exclude(TCellFontStyle aStyle) { FBits = static_cast<std::uint8_t>(FBits & ~(1 << static_cast<int>(aStyle))); }
    bool Empty() const { return FBits == 0; }
    bool operator==(const TCellFontStyles&) const = default;

private:
    std::uint8_t FBits = 0;
};

// A font: name, size, colour and styles.
struct TCellFont {
    std::u16string Name;
    std::uint16_t Size20 = 0;  // height in twentieths of a point
    std::int32_t ColorIndex = 0;
    TCellFontStyles Style;
    TUnderline Underline = TUnderline::ul_None;
    std::uint8_t Family = 0;
    std::uint8_t CharSet = 0;
    bool operator==(const TCellFont&) const = default;
};

// One border of a cell: its line and colour (a palette index).
struct TCellBorder {
    TBorderStyle Style = TBorderStyle::bs_None;
    std::int32_t ColorIndex = 0;
    bool operator==(const TCellBorder&) const = default;
};

// The four borders of a cell and its diagonals.
struct TCellBorders {
    TCellBorder Left, Right, Top, Bottom, Diagonal;
    TDiagonalBorder DiagonalStyle = TDiagonalBorder::db_None;
    bool operator==(const TCellBorders&) const = default;
};

// A cell's fill: the pattern and its two colours (palette indexes).
struct TCellFillPattern {
    std::uint8_t Pattern = 1;  // TPatternStyle: BIFF8 fill pattern number + 1; 1 no fill, 2 solid ... 19
    std::int32_t FgColorIndex = 0;
    std::int32_t BgColorIndex = 0;
    bool operator==(const TCellFillPattern&) const = default;
};

// Everything a cell's format (an XF) holds; GetFormatList reads one, AddFormat finds or adds one.
struct TCellFormat {
    TCellFont Font;
    TCellBorders Borders;
    std::u16string Format;  // number format string; "" is General
    TCellFillPattern FillPattern;
    THAlignment HAlignment = THAlignment::ha_general;
    TVAlignment VAlignment = TVAlignment::va_top;
    bool Locked = false;
    bool Hidden = false;
    std::int32_t Parent = 0;  // filled when an XF is read back; ignored when a format is added
    bool WrapText = false;
    bool ShrinkToFit = false;
    std::uint8_t Rotation = 0;  // 0..90 counter-clockwise, 91..180 clockwise by value - 90, 255 vertical
    std::uint8_t Indent = 0;    // only the low 4 bits are stored
    bool operator==(const TCellFormat&) const = default;
};

}  // namespace kalo::xls
