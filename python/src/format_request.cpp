#include "format_request.h"

#include <cmath>
#include <string_view>
#include <utility>

#include "kalo/utf_text.h"

namespace py = pybind11;

namespace kalo::python {
namespace {

using namespace kalo::xls;

constexpr const char* kKeys[] = {"number_format", "font_name", "font_size", "bold", "italic", "underline",
                                 "strike", "font_color", "align", "valign", "wrap", "fill_color", "border",
                                 "border_color"};

// The first colours of the default palette by name (palette index 1 is BIFF colour number 8).
constexpr std::pair<std::string_view, int> kColors[] = {
    {"black", 1}, {"white", 2}, {"red", 3}, {"lime", 4}, {"blue", 5}, {"yellow", 6}, {"magenta", 7},
    {"cyan", 8}, {"dark red", 9}, {"green", 10}, {"navy", 11}, {"olive", 12}, {"purple", 13}, {"teal", 14},
    {"silver", 15}, {"gray", 16}, {"grey", 16}};

template <typename T, std::size_t N>
T Named(const py::handle& aValue, const char* aKey, const std::pair<std::string_view, T> (&aTable)[N]) {
    if (!py::isinstance<py::str>(aValue)) throw py::type_error(std::string("format key '") + aKey + "' takes a str");
    const std::string name = aValue.cast<std::string>();
    for (const auto& [text, value] : aTable)
        if (name == text) return value;
    std::string known;
    for (const auto& entry : aTable) known += (known.empty() ? "" : ", ") + std::string(entry.first);
    throw py::value_error(std::string("format key '") + aKey + "': unknown value '" + name + "' (one of " + known + ")");
}

bool Flag(const py::handle& aValue, const char* aKey) {
    if (!py::isinstance<py::bool_>(aValue)) throw py::type_error(std::string("format key '") + aKey + "' takes a bool");
    return aValue.cast<bool>();
}

std::u16string Text(const py::handle& aValue, const char* aKey) {
    if (!py::isinstance<py::str>(aValue)) throw py::type_error(std::string("format key '") + aKey + "' takes a str");
    return Utf8ToUtf16(aValue.cast<std::string>());
}

int Color(const py::handle& aValue, const char* aKey) {
    if (py::isinstance<py::str>(aValue)) return Named(aValue, aKey, kColors);
    if (!py::isinstance<py::int_>(aValue) || py::isinstance<py::bool_>(aValue))
        throw py::type_error(std::string("format key '") + aKey + "' takes a palette index 1..56 or a colour name");
    const long long index = aValue.cast<long long>();
    if (index < kFirstPaletteIndex || index > kLastPaletteIndex)
        throw py::value_error(std::string("format key '") + aKey + "': palette index " + std::to_string(index) +
                              " is not in 1..56");
    return static_cast<int>(index);
}

constexpr std::pair<std::string_view, THAlignment> kAligns[] = {
    {"general", THAlignment::ha_general}, {"left", THAlignment::ha_left}, {"center", THAlignment::ha_center},
    {"right", THAlignment::ha_right}, {"fill", THAlignment::ha_fill}, {"justify", THAlignment::ha_justify},
    {"center_across", THAlignment::ha_center_across_selection}};
constexpr std::pair<std::string_view, TVAlignment> kVAligns[] = {
    {"top", TVAlignment::va_top}, {"center", TVAlignment::va_center}, {"bottom", TVAlignment::va_bottom},
    {"justify", TVAlignment::va_justify}, {"distributed", TVAlignment::va_distributed}};
constexpr std::pair<std::string_view, TUnderline> kUnderlines[] = {
    {"none", TUnderline::ul_None}, {"single", TUnderline::ul_Single}, {"double", TUnderline::ul_Double}};
constexpr std::pair<std::string_view, TBorderStyle> kBorders[] = {
    {"none", TBorderStyle::bs_None}, {"thin", TBorderStyle::bs_Thin}, {"medium", TBorderStyle::bs_Medium},
    {"thick", TBorderStyle::bs_Thick}, {"double", TBorderStyle::bs_Double}, {"dashed", TBorderStyle::bs_Dashed},
    {"dotted", TBorderStyle::bs_Dotted}, {"hair", TBorderStyle::bs_Hair}};

}  // namespace

TFormatRequest ParseFormatRequest(const py::handle& aFormat) {
    TFormatRequest request;
    if (py::isinstance<py::str>(aFormat)) {
        request.NumberFormat = Text(aFormat, "number_format");
        return request;
    }
    if (!py::isinstance<py::dict>(aFormat))
        throw py::type_error("format is a number format str or a dict of format keys");
    for (auto [keyObject, value] : py::reinterpret_borrow<py::dict>(aFormat)) {
        const std::string key = py::str(keyObject);
        const char* k = key.c_str();
        if (key == "number_format") request.NumberFormat = Text(value, k);
        else if (key == "font_name") request.FontName = Text(value, k);
        else if (key == "font_size") {
            if (!py::isinstance<py::int_>(value) && !py::isinstance<py::float_>(value))
                throw py::type_error("format key 'font_size' takes points as a number");
            const double points = value.cast<double>();
            if (!(points >= 1 && points <= 409)) throw py::value_error("format key 'font_size': points from 1 to 409");
            request.FontSize20 = static_cast<int>(std::lround(points * 20));
        } else if (key == "bold") request.Bold = Flag(value, k);
        else if (key == "italic") request.Italic = Flag(value, k);
        else if (key == "strike") request.Strike = Flag(value, k);
        else if (key == "underline") {
            request.Underline = py::isinstance<py::bool_>(value)
                                 ? (value.cast<bool>() ? TUnderline::ul_Single : TUnderline::ul_None)
                                 : Named(value, k, kUnderlines);
        } else if (key == "font_color") request.FontColor = Color(value, k);
        else if (key == "align") request.Align = Named(value, k, kAligns);
        else if (key == "valign") request.VAlign = Named(value, k, kVAligns);
        else if (key == "wrap") request.Wrap = Flag(value, k);
        else if (key == "fill_color") request.FillColor = value.is_none() ? 0 : Color(value, k);
        else if (key == "border") request.Border = Named(value, k, kBorders);
        else if (key == "border_color") request.BorderColor = Color(value, k);
        else {
            std::string known;
            for (const char* name : kKeys) known += (known.empty() ? "" : ", ") + std::string(name);
            throw py::value_error("unknown format key '" + key + "' (known: " + known + ")");
        }
    }
    return request;
}

void ApplyFormatRequest(const TFormatRequest& aSpec, TCellFormat& aFormat) {
    if (aSpec.NumberFormat) aFormat.Format = *aSpec.NumberFormat;
    TCellFont& font = aFormat.Font;
    if (aSpec.FontName) font.Name = *aSpec.FontName;
    if (aSpec.FontSize20) font.Size20 = static_cast<std::uint16_t>(*aSpec.FontSize20);
    auto style = [&](const std::optional<bool>& aOn, TCellFontStyle aStyle) {
        if (!aOn) return;
        if (*aOn) font.Style.Include(aStyle);
        else font.Style.Exclude(aStyle);
    };
    style(aSpec.Bold, TCellFontStyle::fsBold);
    style(aSpec.Italic, TCellFontStyle::fsItalic);
    style(aSpec.Strike, TCellFontStyle::fsStrikeOut);
    if (aSpec.Underline) font.Underline = *aSpec.Underline;
    if (aSpec.FontColor) font.ColorIndex = *aSpec.FontColor;
    if (aSpec.Align) aFormat.HAlignment = *aSpec.Align;
    if (aSpec.VAlign) aFormat.VAlignment = *aSpec.VAlign;
    if (aSpec.Wrap) aFormat.WrapText = *aSpec.Wrap;
    if (aSpec.FillColor) {
        aFormat.FillPattern.Pattern = *aSpec.FillColor == 0 ? 1 : 2;  // none or solid
        if (*aSpec.FillColor != 0) aFormat.FillPattern.FgColorIndex = *aSpec.FillColor;
    }
    for (TCellBorder* side : {&aFormat.Borders.Left, &aFormat.Borders.Right, &aFormat.Borders.Top, &aFormat.Borders.Bottom}) {
        if (aSpec.Border) side->Style = *aSpec.Border;
        if (aSpec.BorderColor) side->ColorIndex = *aSpec.BorderColor;
    }
}

py::tuple FormatKeys() {
    py::tuple keys(std::size(kKeys));
    for (std::size_t i = 0; i < std::size(kKeys); ++i) keys[i] = py::str(kKeys[i]);
    return keys;
}

}  // namespace kalo::python
