// The three readers of addresses inside attribute values and style sheets, on the whole input:
// srcset candidates, CSS url() and @import, a refresh declaration. Besides the sanitizers'
// checks, their promises are checked: srcset's and the refresh's URLs are parts of the input (a
// candidate non-empty, without ASCII whitespace, not ending in a comma); each CSS address, written
// back as url("...") with every quote, backslash and control character escaped, reads back as
// itself alone.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linkcollect/css_urls.h"
#include "linkcollect/refresh_url.h"
#include "linkcollect/srcset.h"
#include "textutil/ascii.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "link_forms_fuzzer: %s: %.*s\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

bool IsPartOf(std::string_view part, std::string_view whole) {
  return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

// A CSS string that reads back as text (CSS Syntax 4.3.7's hex escapes, closed by a space).
std::string CssString(std::string_view text) {
  std::string out = "url(\"";
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || b < 0x20 || b == 0x7F) {
      constexpr char kHex[] = "0123456789abcdef";
      out += '\\';
      if (b >= 16) out += kHex[b >> 4];
      out += kHex[b & 0xF];
      out += ' ';
    } else {
      out += c;
    }
  }
  return out + "\")";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  for (const std::string_view url : linkcollect::SrcsetUrls(input)) {
    if (!IsPartOf(url, input)) Fail("a candidate outside the srcset", url);
    if (url.empty() || url.back() == ',') Fail("an empty or comma-ended candidate", url);
    for (const char c : url) {
      if (textutil::IsAsciiWhitespace(c)) Fail("whitespace in a candidate", url);
    }
  }

  if (const std::optional<std::string_view> url = linkcollect::RefreshUrl(input)) {
    if (!IsPartOf(*url, input)) Fail("a refresh URL outside the content", *url);
  }

  for (const std::string& url : linkcollect::CssUrls(input)) {
    if (url.find('\0') != std::string::npos) Fail("a NUL in a CSS address", url);
    // NUL (U+0000) cannot be written back: an escape of it reads as U+FFFD.
    const std::vector<std::string> again = linkcollect::CssUrls(CssString(url));
    if (again.size() != 1 || again[0] != url) Fail("a CSS address that does not read back", url);
  }
  return 0;
}
