// Web addresses as browsers parse and write them: the URL Standard's basic URL parser and URL
// serializer (https://url.spec.whatwg.org/#url-parsing, #url-serializing), for text in UTF-8. A
// query may be encoded in a document's own encoding (QueryEncoding).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

// Text in a legacy encoding, as an encoder of the Encoding Standard gives it
// (https://encoding.spec.whatwg.org/#encode-or-fail, run again after each error, to the end):
// the bytes, and each code point the encoding has no bytes for with the length `bytes` had when
// it came.
struct EncodedText {
  std::string bytes;
  std::vector<std::pair<std::size_t, char32_t>> unencodable;
};

// The encoding a document is in, which the URL parser encodes the query of a special URL in
// (other than ws: and wss:); without one the parser uses UTF-8.
// https://url.spec.whatwg.org/#query-state
class QueryEncoding {
 public:
  virtual ~QueryEncoding() = default;
  // UTF-8 text (an invalid sequence read as U+FFFD) in the encoding.
  virtual EncodedText Encode(std::string_view text) const = 0;
  // Whether ASCII text is its own encoding (in all but ISO-2022-JP, which cannot hold ESC, SO
  // and SI): then a query of ASCII alone is percent-encoded without Encode.
  virtual bool KeepsAscii() const { return true; }
};

// https://url.spec.whatwg.org/#concept-basic-url-parser with no url or state override: input
// (UTF-8) parsed against base, with the query encoded by `encoding` (nullptr: UTF-8); nullopt for
// failure. An international domain name is processed by UTS #46 (weburl/idna.h).
std::optional<Url> Parse(std::string_view input, const Url* base = nullptr,
                         const QueryEncoding* encoding = nullptr);

// https://url.spec.whatwg.org/#concept-url-serializer
std::string Serialize(const Url& url, bool exclude_fragment = false);

// Parse(input, base, encoding) and Serialize, in one: nullopt when it does not parse.
std::optional<std::string> Resolve(std::string_view input, const Url* base = nullptr,
                                   const QueryEncoding* encoding = nullptr);

}  // namespace weburl
