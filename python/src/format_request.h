#pragma once
// The format a Python caller gives a cell: a number format string, or a dict of a few appearance keys
// that change the cell's format (kalo_xls.FORMAT_KEYS lists them; the README describes each).

#include <pybind11/pybind11.h>

#include <optional>
#include <string>

#include "kalo/cell_format.h"

namespace kalo::python {

struct TFormatRequest {
    std::optional<std::u16string> NumberFormat;
    std::optional<std::u16string> FontName;
    std::optional<int> FontSize20;
    std::optional<bool> Bold, Italic, Strike;
    std::optional<xls::TUnderline> Underline;
    std::optional<int> FontColor;
    std::optional<xls::THAlignment> Align;
    std::optional<xls::TVAlignment> VAlign;
    std::optional<bool> Wrap;
    std::optional<int> FillColor;  // 0: no fill
    std::optional<xls::TBorderStyle> Border;
    std::optional<int> BorderColor;
};

// A str (the number format) or a dict; an unknown key or value raises ValueError, a value of the wrong
// type TypeError.
TFormatRequest ParseFormatRequest(const pybind11::handle& aFormat);
void ApplyFormatRequest(const TFormatRequest& aSpec, xls::TCellFormat& aFormat);
pybind11::tuple FormatKeys();

}  // namespace kalo::python
