// The URL parser on "BASE\nINPUT" (without a line break the whole input is parsed against a
// fixed base). Besides the sanitizers' checks, the serializer's promises are checked: what it
// writes is printable ASCII (a space only in an opaque path, as in "javascript:f(1, 2)"), and it
// parses again (against no base) to itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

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
  return 0;
}
