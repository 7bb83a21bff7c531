// Parses every HTML file under the folders with our parser and with gumbo 0.10.1 and compares
// the elements in tree order (namespace, name, attributes in source order; template contents
// left out on both sides). Prints each file that differs with its first difference, then a
// summary line; the exit code is 0 only when no file differs.
//
//   compare_gumbo FOLDER...
//
// Files: *.html, *.htm, *.xhtml (any case). Both engines read the same UTF-8 text: the bytes
// decoded with htmldoc::DecodeBody(bytes, "text/html").
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "htmldoc/encoding/encoding.h"
#include "htmldoc/html_document.h"
#include "tests/oracle/element_record.h"
#include "tests/oracle/gumbo_elements.h"
#include "tests/oracle/htmldoc_elements.h"
#include "tests/support/read_file.h"
#include "textutil/ascii.h"

namespace htmldoc::bench {
namespace {

// Our depth cap: gumbo trees deeper than this may differ from ours for that reason alone.
constexpr std::size_t kDepthCap = 512;
constexpr std::size_t kSnippetBytes = 160;

bool IsHtmlFile(const std::filesystem::path& path) {
  const std::string ext = textutil::AsciiLowercase(path.extension().string());
  return ext == ".html" || ext == ".htm" || ext == ".xhtml";
}

std::vector<std::filesystem::path> HtmlFilesUnder(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  auto it = std::filesystem::recursive_directory_iterator(
      folder, std::filesystem::directory_options::skip_permission_denied, error);
  for (; !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    std::error_code ignored;
    if (IsHtmlFile(it->path()) && it->is_regular_file(ignored)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The input around a position, on one line.
std::string Snippet(std::string_view text, std::size_t offset) {
  const std::size_t begin = offset > kSnippetBytes / 4 ? offset - kSnippetBytes / 4 : 0;
  std::string out;
  for (char c : text.substr(begin, kSnippetBytes)) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  return out;
}

// Where gumbo's element at the index, or the nearest one before it from a start tag, begins.
std::size_t NearestSourceOffset(const std::vector<oracle::ElementRecord>& gumbo,
                                std::size_t index) {
  for (std::size_t i = std::min(index + 1, gumbo.size()); i > 0; --i) {
    if (gumbo[i - 1].source_offset != std::string::npos) return gumbo[i - 1].source_offset;
  }
  return 0;
}

struct Totals {
  int files = 0;
  int same = 0;
  int differ = 0;
  int differ_deep = 0;  // of which gumbo's tree is deeper than our cap
  int unreadable = 0;
};

void CompareFile(const std::filesystem::path& path, Totals& totals) {
  std::string text;
  try {
    text = DecodeBody(test_files::ReadFile(path), "text/html").view();
  } catch (const std::exception& e) {
    std::printf("UNREADABLE %s: %s\n", path.c_str(), e.what());
    ++totals.unreadable;
    return;
  }
  ++totals.files;
  HTMLDocument doc;
  doc.write(text);
  const std::vector<oracle::ElementRecord> ours = oracle::ElementsOf(doc);
  oracle::GumboParse gumbo_doc(text);
  const std::vector<oracle::ElementRecord> gumbo = oracle::ElementsOf(gumbo_doc.output());
  const auto index = oracle::FirstDifference(ours, gumbo);
  if (!index) {
    ++totals.same;
    return;
  }
  ++totals.differ;
  const std::size_t depth = oracle::GumboTreeDepth(gumbo_doc.output());
  if (depth > kDepthCap) ++totals.differ_deep;
  const std::size_t i = *index;
  std::printf("DIFF %s\n", path.c_str());
  std::printf("  elements: ours %zu, gumbo %zu; gumbo tree depth %zu%s\n", ours.size(),
              gumbo.size(), depth, depth > kDepthCap ? " (deeper than our cap of 512)" : "");
  std::printf("  first difference at element %zu (after %s)\n", i,
              i > 0 ? oracle::Describe(ours, i - 1).c_str() : "the start");
  std::printf("    ours:  %s\n", oracle::Describe(ours, i).c_str());
  std::printf("    gumbo: %s\n", oracle::Describe(gumbo, i).c_str());
  std::printf("    input: %s\n", Snippet(text, NearestSourceOffset(gumbo, i)).c_str());
}

}  // namespace
}  // namespace htmldoc::bench

int main(int argc, char** argv) {
  using namespace htmldoc::bench;
  if (argc < 2) {
    std::fprintf(stderr, "usage: compare_gumbo FOLDER...\n");
    return 2;
  }
  Totals totals;
  for (int a = 1; a < argc; ++a) {
    if (!std::filesystem::is_directory(argv[a])) {
      std::fprintf(stderr, "compare_gumbo: %s is not a folder\n", argv[a]);
      return 2;
    }
    for (const auto& file : HtmlFilesUnder(argv[a])) CompareFile(file, totals);
  }
  std::printf(
      "compare-gumbo: %d files, %d same, %d differ (%d with gumbo trees deeper than 512), "
      "%d unreadable\n",
      totals.files, totals.same, totals.differ, totals.differ_deep, totals.unreadable);
  return totals.differ == 0 ? 0 : 1;
}
