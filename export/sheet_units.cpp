#include "export/sheet_units.h"

#include <cmath>
#include <cstdlib>

namespace kalo::gridexport {

namespace {

// std::nearbyint rounds ties to even under the default rounding mode, which nothing here changes.
int RoundToSize(double value) {
    const double rounded = std::nearbyint(value);
    if (rounded < 1) return 0;
    return rounded > 2147483647.0 ? 2147483647 : static_cast<int>(rounded);
}

}  // namespace

int SheetRowHeight(int pixels, int offset) {
    return RoundToSize((static_cast<double>(pixels) - offset) * 15);
}

int SheetColumnWidth(int pixels, int offset) {
    return RoundToSize((static_cast<double>(pixels) - offset) * 256 / 7);
}

int FontSize20(int height, int pixelsPerInch) {
    if (pixelsPerInch <= 0) pixelsPerInch = 96;
    const double size = std::trunc(-static_cast<double>(height) * 72 / pixelsPerInch * 20);
    if (size < 0) return 0;
    return size > 65535 ? 65535 : static_cast<int>(size);
}

std::optional<int> TextRotation(int angle) {
    // through long long so that the smallest int has a magnitude
    const long long magnitude = std::llabs(static_cast<long long>(angle)) % 360;
    const int normal = static_cast<int>(angle < 0 ? 360 - magnitude : magnitude);
    if (normal <= 90) return normal;
    if (normal >= 270) return (450 - normal) % 256;
    return std::nullopt;
}

}  // namespace kalo::gridexport
