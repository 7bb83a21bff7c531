// Punycode (RFC 3492), the ASCII form of a host name's international labels.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace weburl {

// RFC 3492 section 6.3: one label of code points (none past U+10FFFF) in Punycode, without the
// "xn--" prefix; nullopt where the numbers would overflow (section 6.4).
std::optional<std::string> PunycodeEncode(std::span<const char32_t> input);

// RFC 3492 section 6.2: the code points of a label written in Punycode (without "xn--");
// nullopt for a bad digit, a number past U+10FFFF or an overflow (section 6.4).
std::optional<std::vector<char32_t>> PunycodeDecode(std::string_view input);

}  // namespace weburl
