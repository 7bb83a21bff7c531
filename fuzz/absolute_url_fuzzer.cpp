// GetAbsoluteURL on a page address and a link from the input ("PAGE\nLINK"; without a line
// break the whole input is the link against a fixed page). Besides the sanitizers' checks, the
// header's promises are checked: it never throws, an empty text gives an empty result, a
// fragment link or a link with its own scheme comes back as written, and a relative link
// against a page with a scheme keeps that scheme.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "linkcollect/absolute_url.h"

namespace {

constexpr std::string_view kDefaultPage = "http://127.0.0.1/a/b/c;p?q#f";

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "absolute_url_fuzzer: %s\n", what);
  std::abort();
}

// The link as browsers read it: C0 controls and spaces trimmed, tabs and line breaks removed.
std::string Cleaned(std::string_view link) {
  while (!link.empty() && static_cast<unsigned char>(link.front()) <= 0x20) link.remove_prefix(1);
  while (!link.empty() && static_cast<unsigned char>(link.back()) <= 0x20) link.remove_suffix(1);
  std::string cleaned;
  for (char c : link) {
    if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
  }
  return cleaned;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  const std::string_view page =
      newline == std::string_view::npos ? kDefaultPage : input.substr(0, newline);
  const std::string_view link =
      newline == std::string_view::npos ? input : input.substr(newline + 1);

  std::string result;
  try {
    result = linkcollect::GetAbsoluteURL(page, link);
  } catch (...) {
    Fail("GetAbsoluteURL threw");
  }

  if (page.empty() || link.empty()) {
    if (!result.empty()) Fail("an empty page address or link gave a non-empty result");
    return 0;
  }
  const std::string reference = Cleaned(link);
  if (reference.starts_with('#') || linkcollect::SchemeLength(reference)) {
    if (result != reference) Fail("a fragment link or a link with a scheme was changed");
    return 0;
  }
  if (const std::optional<std::size_t> end = linkcollect::SchemeLength(page)) {
    if (result.compare(0, *end + 1, page.substr(0, *end + 1)) != 0) {
      Fail("a relative link lost the page address's scheme");
    }
  } else if (result != reference) {
    Fail("a link against a page address without a scheme was changed");
  }
  return 0;
}
