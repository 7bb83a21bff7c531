// The URL parser on "BASE\nINPUT" (without a line break the whole input is parsed against a
// fixed base), the input also in a document's encoding (which one, by the input's length).
// Besides the sanitizers' checks, the serializer's promises are checked: what it writes is
// printable ASCII (a space only in an opaque path, as in "javascript:f(1, 2)"), and it parses
// again (against no base) to itself. In a document's encoding the input parses exactly when it
// does in UTF-8, to the same URL but for the query, which is also the same when the input is
// ASCII and the encoding keeps ASCII.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "htmldoc/encoding/encoding.h"
#include "weburl/url.h"

namespace {

constexpr std::string_view kDefaultBase = "http://u:p@127.0.0.1:8080/a/b/c;p?q#f";

[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "weburl_fuzzer: %s: %.*s\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

void Check(const weburl::Url& url) {
  const std::string written = weburl::Serialize(url);
  for (const char c : written) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7F || (b == ' ' && !url.opaque_path)) {
      Fail("a byte a URL may not hold", written);
    }
  }
  const std::optional<weburl::Url> again = weburl::Parse(written);
  if (!again) Fail("the serialization does not parse", written);
  if (weburl::Serialize(*again) != written) Fail("the serialization parses to another", written);
}

constexpr std::string_view kEncodings[] = {"Shift_JIS",   "EUC-JP",
                                           "ISO-2022-JP", "EUC-KR",
                                           "Big5",        "GBK",
                                           "gb18030",     "windows-1252",
                                           "ISO-8859-7",  "KOI8-U",
                                           "macintosh",   "x-user-defined",
                                           "UTF-16LE",    "x-bytes-as-code-points"};

// One encoder an encoding for the whole run: each reads its index once.
const weburl::QueryEncoding* EncodingFor(std::size_t input_size) {
  static std::map<std::string_view, std::unique_ptr<weburl::QueryEncoding>> encoders;
  const std::string_view name = kEncodings[input_size % std::size(kEncodings)];
  auto& encoder = encoders[name];
  if (!encoder) encoder = htmldoc::QueryEncodingFor(name);
  return encoder.get();
}

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

void CheckInEncoding(const std::optional<weburl::Url>& utf8, std::string_view link,
                     const weburl::Url* base, const weburl::QueryEncoding* encoding) {
  const std::optional<weburl::Url> encoded = weburl::Parse(link, base, encoding);
  if (encoded.has_value() != utf8.has_value()) Fail("the encoding decides whether it parses", link);
  if (!encoded) return;
  Check(*encoded);
  weburl::Url without_query = *encoded;
  without_query.query = utf8->query;
  if (weburl::Serialize(without_query) != weburl::Serialize(*utf8)) {
    Fail("the encoding changes more than the query", link);
  }
  if (encoded->query.has_value() != utf8->query.has_value()) {
    Fail("the encoding decides whether there is a query", link);
  }
  if ((encoding == nullptr || encoding->KeepsAscii()) && IsAscii(link) &&
      encoded->query != utf8->query) {
    Fail("an ASCII query changes with the encoding", link);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string_view base_text =
      newline == std::string_view::npos ? kDefaultBase : input.substr(0, newline);
  const std::string_view link =
      newline == std::string_view::npos ? input : input.substr(newline + 1);

  const std::optional<weburl::Url> base = weburl::Parse(base_text);
  if (base) Check(*base);
  const std::optional<weburl::Url> url = weburl::Parse(link, base ? &*base : nullptr);
  if (url) Check(*url);
  CheckInEncoding(url, link, base ? &*base : nullptr, EncodingFor(size));
  return 0;
}
