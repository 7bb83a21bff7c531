/*
 * Keeps the counts and the skip list behind a conformance run and turns them into console lines
 * and an exit code. A runner asks ShouldRun before a case, then records its outcome, and calls
 * Finish once at the end, since only there do the counts become a result. Skip entries are matched
 * by the exact text that Key builds.
 */
#include "runner_common.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>

namespace runner {
namespace {

std::string Key(std::string_view kind, std::string_view file, int case_number) {
  return std::string(kind) + "/" + std::string(file) + "#" + std::to_string(case_number);
}

// The views point into the caller's text, which must outlive them. A final newline yields one
// more, empty line: "a\n" gives "a" and "", and empty text gives one empty line.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

SkipList SkipList::Load(const std::filesystem::path& path) {
  SkipList list;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t space = line.find(' ');
    const std::string key = line.substr(0, space);
    // A line without a space is all key and gets an empty reason, yet still counts as listed,
    // because ShouldRun tests the pointer and not the text. For a repeated key the last line wins.
    list.reasons_[key] = space == std::string::npos ? "" : line.substr(space + 1);
  }
  return list;
}

const std::string* SkipList::Find(std::string_view kind, std::string_view file,
                                  int case_number) const {
  auto it = reasons_.find(Key(kind, file, case_number));
  return it == reasons_.end() ? nullptr : &it->second;
}

bool Tally::ShouldRun(std::string_view file, int case_number) {
  if (skips_.Find(kind_, file, case_number) == nullptr) return true;
  ++skipped_listed_;
  return false;
}

void Tally::Fail(std::string_view file, int case_number, std::string_view first_difference) {
  ++failed_;
  std::cout << "FAIL " << kind_ << "/" << file << "#" << case_number << ": " << first_difference
            << "\n";
}

int Tally::Finish(const std::filesystem::path& folder) const {
  // Skipped cases count as found, so a run where every case is skipped still returns 0.
  if (passed_ + failed_ + skipped_listed_ + skipped_by_rule_ == 0) {
    std::cout << "FAIL: no " << kind_ << " case in " << folder << "\n";
    return 1;
  }
  std::cout << passed_ << " passed, " << failed_ << " failed, "
            << skipped_listed_ + skipped_by_rule_ << " skipped (" << skipped_listed_
            << " in the skip list, " << skipped_by_rule_ << " " << rule_skips_ << ")\n";
  return failed_ == 0 ? 0 : 1;
}

std::string FirstDifference(std::string_view expected, std::string_view actual) {
  const auto want = Lines(expected);
  const auto got = Lines(actual);
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string_view w = i < want.size() ? want[i] : "<end>";
    const std::string_view g = i < got.size() ? got[i] : "<end>";
    if (w != g) {
      std::ostringstream out;
      out << "line " << i + 1 << " expected: " << w << " | actual: " << g;
      return out.str();
    }
  }
  return "no difference";
}

std::vector<std::filesystem::path> DataFiles(const std::filesystem::path& folder,
                                             std::string_view suffix) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (entry.is_regular_file() && name.ends_with(suffix)) files.push_back(entry.path());
  }
  // Directory iteration has no specified order; sorting keeps reports comparable between runs.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace runner
