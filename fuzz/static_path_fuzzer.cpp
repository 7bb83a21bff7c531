// The whole static path of a downloaded page: bytes, decoded as a text/html body, written into
// the off-screen document, walked with the absolute option on against a page address (both
// walks: the seven kinds, and every kind expanded), and turned into the result text, as
// listlinks and fetchlinks do it. The result text is checked
// against the plain reading of its contract: the list's text form (each entry and CR LF), cut
// at the first NUL, split into lines at CR LF, lone CR and lone LF, repeats dropped after their
// first occurrence. The same check runs on a list made of the input's own lines, which brings
// the NULs, CRs and repeats that no parsed page gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "htmldoc/encoding/encoding.h"
#include "htmldoc/html_document.h"
#include "linkcollect/collect_all_links.h"
#include "linkcollect/collect_links.h"
#include "textutil/ascii.h"
#include "textutil/utf8.h"

namespace {

constexpr std::size_t kWholeCheckBytes = std::size_t{64} << 10;
constexpr std::string_view kPageAddress = "http://127.0.0.1:8080/dir/page.htm?q=1#top";

// What LinkResultText must give for these entries, and the entries it must leave.
std::string ExpectedResultText(const std::vector<std::string>& entries,
                               std::vector<std::string>& kept) {
  kept.clear();
  if (entries.empty()) return std::string(linkcollect::kNoLinksMessage);
  std::string text;
  for (const std::string& entry : entries) text += entry + "\r\n";
  text.resize(std::min(text.find('\0'), text.size()));
  std::unordered_set<std::string> seen;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t brk = std::min(text.find_first_of("\r\n", start), text.size());
    std::string line = text.substr(start, brk - start);
    if (seen.insert(line).second) kept.push_back(std::move(line));
    if (brk == text.size()) break;
    start = brk + (text.compare(brk, 2, "\r\n") == 0 ? 2 : 1);
  }
  std::string result;
  for (const std::string& line : kept) result += line + "\r\n";
  return result;
}

[[noreturn]] void Fail(const char* what, std::string_view text) {
  std::fprintf(stderr, "static_path_fuzzer: %s: %.*s\n", what, static_cast<int>(text.size()),
               text.data());
  std::abort();
}

void CheckResultText(linkcollect::LinkList& list, const char* which) {
  std::vector<std::string> kept;
  const std::string expected = ExpectedResultText(list.entries(), kept);
  if (linkcollect::LinkResultText(list) != expected || (!kept.empty() && list.entries() != kept)) {
    std::fprintf(stderr, "static_path_fuzzer: LinkResultText is wrong for %s\n", which);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  // The page as WritePage reads it (its expansions in its encoding), with source positions noted
  // (which the walks without an observer never read); the text, decoded the same way again, for
  // the position checks below.
  const htmldoc::PageText text = htmldoc::DecodeBody(bytes, "text/html");
  htmldoc::HTMLDocument document;
  document.set_source_positions(true);
  document.WritePage(bytes, "text/html");
  linkcollect::LinkList links = linkcollect::CollectLinks(
      document, kPageAddress, 0, "BACKGROUND", [] { return true; }, [] {});
  CheckResultText(links, "the page's links");

  // The checks of positions and of every kind, on inputs up to kWholeCheckBytes: under the
  // sanitizers they double the time of a large page (whose many elements they visit twice more),
  // which would pass the second a run may take, and what they check does not depend on size.
  if (size <= kWholeCheckBytes) {
    // Each attribute's offset is where its name stands in the text (ASCII case aside; a name that
    // held a NUL has U+FFFD in its place).
    for (std::size_t i = 0; i < document.element_count(); ++i) {
      const htmldoc::Element& element = document.element(i);
      for (std::size_t a = 0; a < element.attribute_count(); ++a) {
        const std::string_view name = element.attribute(a).name;
        const std::optional<std::uint32_t> offset = element.attribute_offset(a);
        if (!offset) Fail("an attribute without its offset", name);
        if (name.find(textutil::kReplacementCharacter) != std::string_view::npos) continue;
        if (*offset > text.view().size() ||
            !textutil::EqualsIgnoringAsciiCase(text.view().substr(*offset, name.size()), name)) {
          Fail("an attribute's offset is not where its name is", name);
        }
      }
    }

    // Every kind of link, resolved against the page's base URL (its <base href>) and then made
    // absolute: srcsets, style attributes and <style> text of the page; each link of an attribute
    // told with its position.
    document.set_url(std::string(kPageAddress));
    linkcollect::LinkList all_kinds = linkcollect::CollectAllLinks(
        document, kPageAddress, 4, [] { return true; }, [] {},
        [](const linkcollect::FoundLink& link) {
          if (!link.attribute.empty() && !link.position) {
            Fail("a link without its position", link.written);
          }
        });
    CheckResultText(all_kinds, "the page's links of every kind");
  }

  linkcollect::LinkList lines;
  for (std::size_t start = 0; start <= bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', start), bytes.size());
    lines.Append(std::string(bytes.substr(start, end - start)));
    start = end + 1;
  }
  CheckResultText(lines, "the input's lines");
  return 0;
}
