// The tree construction part of the conformance runner: html5lib-tests' tree-construction/*.dat
// files (format in the README.md beside them) and our own parser regressions in the same format
// (tests/conformance/regressions). Each document is parsed whole, scripting disabled, and its
// whole tree compared with the expected one; #errors is not compared. Fragment and #script-on
// cases are skipped; #script-off and unmarked cases run.
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "htmldoc/html_document.h"
#include "runner_common.h"
#include "tree_dump.h"

namespace runner {
namespace {

struct TreeCase {
  std::string data;
  std::string expected;
  bool fragment = false;   // #document-fragment: fragment parsing, which we do not do
  bool script_on = false;  // #script-on: scripting enabled, which we never are
};

std::string Join(const std::vector<std::string_view>& lines, std::size_t begin, std::size_t end) {
  std::string text;
  for (std::size_t i = begin; i < end; ++i) {
    if (i > begin) text += '\n';
    text += lines[i];
  }
  return text;
}

std::vector<TreeCase> ReadCases(std::string_view content) {
  std::vector<std::string_view> lines;
  for (std::size_t start = 0; start <= content.size();) {
    std::size_t end = content.find('\n', start);
    if (end == std::string_view::npos) end = content.size();
    lines.push_back(content.substr(start, end - start));
    start = end + 1;
  }
  std::vector<TreeCase> cases;
  std::size_t i = 0;
  while (i < lines.size()) {
    if (lines[i] != "#data") {
      ++i;
      continue;
    }
    TreeCase c;
    const std::size_t data_begin = ++i;
    while (i < lines.size() && lines[i] != "#errors") ++i;
    c.data = Join(lines, data_begin, i);
    while (i < lines.size() && lines[i] != "#document") {
      if (lines[i] == "#document-fragment") c.fragment = true;
      if (lines[i] == "#script-on") c.script_on = true;
      ++i;
    }
    // The tree runs to the blank line before the next "#data", or to the end of the file.
    const std::size_t tree_begin = ++i;
    while (i < lines.size() && !(lines[i] == "#data" && lines[i - 1].empty())) ++i;
    std::size_t tree_end = i;
    while (tree_end > tree_begin && lines[tree_end - 1].empty()) --tree_end;
    c.expected = Join(lines, tree_begin, tree_end);
    cases.push_back(std::move(c));
  }
  return cases;
}

}  // namespace

void RunTreeTests(const std::filesystem::path& folder, Tally& tally) {
  for (const std::filesystem::path& path : DataFiles(folder, ".dat")) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    const std::string file = path.filename().string();
    const std::vector<TreeCase> cases = ReadCases(content.str());
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const TreeCase& c = cases[i];
      const int number = static_cast<int>(i) + 1;
      if (c.fragment || c.script_on) {
        tally.SkipByRule();
        continue;
      }
      if (!tally.ShouldRun(file, number)) continue;
      htmldoc::HTMLDocument document;
      document.write(c.data);
      const std::string actual = DumpTree(document.tree());
      if (actual == c.expected) {
        tally.Pass();
      } else {
        tally.Fail(file, number, FirstDifference(c.expected, actual));
      }
    }
  }
}

}  // namespace runner
