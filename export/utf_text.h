#pragma once
// UTF-8 at the edges, UTF-16 inside: the two conversions the grid and the exporter need.

#include <string>
#include <string_view>

namespace kalo::gridexport {

// Malformed input becomes U+FFFD, one per offending byte.
void AppendUtf8AsUtf16(std::u16string& out, std::string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
// An unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace kalo::gridexport
