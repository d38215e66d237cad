#pragma once
// UTF-8 at the edges, UTF-16 inside: the conversions between the two.

#include <string>
#include <string_view>

namespace kalo {

// Malformed input becomes U+FFFD, one per offending byte.
void AppendUtf8AsUtf16(std::u16string& out, std::string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
// An unpaired surrogate becomes U+FFFD.
void AppendUtf16AsUtf8(std::string& out, std::u16string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace kalo
