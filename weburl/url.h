// Web addresses as browsers parse and write them: the URL Standard's basic URL parser and URL
// serializer (https://url.spec.whatwg.org/#url-parsing, #url-serializing), for text in UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace weburl {

// https://url.spec.whatwg.org/#concept-url: the parts as the serializer writes them (already
// percent-encoded; the host serialized, an IPv6 address in brackets).
struct Url {
  std::string scheme;
  std::string username;
  std::string password;
  std::optional<std::string> host;
  std::optional<std::uint16_t> port;
  // A URL with an opaque path ("mailto:x", "javascript:...") has it in opaque_path alone.
  std::vector<std::string> path;
  std::optional<std::string> opaque_path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

// https://url.spec.whatwg.org/#concept-basic-url-parser with no url or state override: input
// (UTF-8) parsed against base; nullopt for failure. An international domain name is lowered and
// written in Punycode label by label (RFC 3492), without the rest of UTS #46's mapping.
std::optional<Url> Parse(std::string_view input, const Url* base = nullptr);

// https://url.spec.whatwg.org/#concept-url-serializer
std::string Serialize(const Url& url, bool exclude_fragment = false);

// Parse(input, base) and Serialize, in one: nullopt when it does not parse.
std::optional<std::string> Resolve(std::string_view input, const Url* base = nullptr);

}  // namespace weburl
