#pragma once
// UTF-8 at the edges, UTF-16 inside: the conversions between the two.

#include <string>
#include <string_view>

#include "kalo/export.h"

namespace kalo {

// Malformed input becomes U+FFFD, one per offending byte.
KALO_API void AppendUtf8AsUtf16(std::u16string& out, std::string_view text);
KALO_API std::u16string Utf8ToUtf16(std::string_view text);
// An unpaired surrogate becomes U+FFFD.
KALO_API void AppendUtf16AsUtf8(std::string& out, std::u16string_view text);
KALO_API std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace kalo
