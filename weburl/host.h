// The URL Standard's host parser and host serializer, behind weburl::Parse.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace weburl {

// https://url.spec.whatwg.org/#percent-encode: the byte as "%" and two upper-case hex digits.
inline void AppendPercentEncoded(std::string& out, unsigned char byte) {
  constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

// https://url.spec.whatwg.org/#concept-host-parser, the host serialized
// (https://url.spec.whatwg.org/#concept-host-serializer): a domain in ASCII, an IPv4 address
// dotted, an IPv6 address compressed in brackets, an opaque host (isOpaque: a URL that is not
// special) percent-encoded. nullopt for failure.
std::optional<std::string> ParseHost(std::string_view input, bool is_opaque);

}  // namespace weburl
