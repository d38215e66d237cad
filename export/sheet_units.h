#pragma once
// The grid measures in pixels and degrees, the sheet in twips, 1/256 characters, twentieths of a
// point and BIFF8 rotation codes. These are the conversions, with their rounding.

#include <optional>

namespace kalo::gridexport {

// Row height in twips (15 per pixel) of a row drawn `pixels` high with `offset` pixels of text
// margin left out; rounded to nearest, ties to even; 0 for anything below 1.
int SheetRowHeight(int pixels, int offset);

// Column width in 1/256 of a character (256/7 per pixel), the same way.
int SheetColumnWidth(int pixels, int offset);

// Font size in twentieths of a point of a font stored with a negative pixel height (-11 at 96
// pixels per inch gives 165), truncated toward zero and kept within 0..65535. A resolution that is
// not positive counts as 96.
int FontSize20(int height, int pixelsPerInch);

// The BIFF8 rotation of text turned `angle` degrees counter-clockwise: 0..90 as they are, 270..359
// as 450 - angle (clockwise from 91 up), nothing for the angles between.
std::optional<int> TextRotation(int angle);

}  // namespace kalo::gridexport
