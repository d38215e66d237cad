#pragma once
// Colours as the grid keeps them: 0x00BBGGRR values, or a system colour (high byte 0xFF, low byte the
// system colour number) that is resolved to RGB only when a concrete value is needed.

#include <cstdint>

namespace kalo::gridexport {

using TColor = std::uint32_t;

inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clMaroon = 0x000080;
inline constexpr TColor clGreen = 0x008000;
inline constexpr TColor clOlive = 0x008080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clPurple = 0x800080;
inline constexpr TColor clTeal = 0x808000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clLime = 0x00FF00;
inline constexpr TColor clYellow = 0x00FFFF;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clAqua = 0xFFFF00;
inline constexpr TColor clWhite = 0xFFFFFF;

inline constexpr TColor clSystemColor = 0xFF000000;
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;

inline constexpr TColor RGBColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<TColor>(red) | (static_cast<TColor>(green) << 8) | (static_cast<TColor>(blue) << 16);
}
inline constexpr std::uint8_t RedOf(TColor rgb) { return static_cast<std::uint8_t>(rgb & 0xFF); }
inline constexpr std::uint8_t GreenOf(TColor rgb) { return static_cast<std::uint8_t>((rgb >> 8) & 0xFF); }
inline constexpr std::uint8_t BlueOf(TColor rgb) { return static_cast<std::uint8_t>((rgb >> 16) & 0xFF); }

// The RGB value of a colour: plain colours as they are, system colours from the classic desktop
// scheme (window white, window text black, button face F0 F0 F0, ...). Fixed values rather than the
// running desktop's theme, so an export gives the same file on every machine.
TColor ColorToRGB(TColor color);

}  // namespace kalo::gridexport
