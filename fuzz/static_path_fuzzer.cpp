// The whole static path of a downloaded page: bytes, decoded as a text/html body, written into
// the off-screen document, walked with the absolute option on against a page address, and
// turned into the result text, as listlinks and fetchlinks do it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "htmldoc/encoding.h"
#include "htmldoc/html_document.h"
#include "linkcollect/collect_links.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static constexpr std::string_view kPageAddress = "http://127.0.0.1:8080/dir/page.htm?q=1#top";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  htmldoc::HTMLDocument document;
  document.write(htmldoc::DecodeBody(bytes, "text/html"));
  linkcollect::LinkList links = linkcollect::CollectLinks(
      document, kPageAddress, 0, "BACKGROUND", [] { return true; }, [] {});
  const std::string text = linkcollect::LinkResultText(links);
  if (text.empty()) __builtin_trap();  // never empty: the list's lines or kNoLinksMessage
  return 0;
}
