// Shared bookkeeping of the conformance runners (html5lib, URL): the skip list, the tally and the
// report.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

// Cases known to fail, one per line of the skip file: "<kind>/<file>#<case> <reason>", where
// <kind> is tree, tokenizer or encoding (html5lib) or url, <file> the data file's name and <case>
// the 1-based number of the case in that file. Blank lines and lines starting with "#" are ignored.
class SkipList {
 public:
  static SkipList Load(const std::filesystem::path& path);
  // The reason when the case is listed, else nullptr.
  const std::string* Find(std::string_view kind, std::string_view file, int case_number) const;

 private:
  std::map<std::string, std::string, std::less<>> reasons_;
};

class Tally {
 public:
  // rule_skips names what SkipByRule counts, for the report.
  Tally(std::string kind, SkipList skips, std::string rule_skips = "fragment or scripting cases")
      : kind_(std::move(kind)), skips_(std::move(skips)), rule_skips_(std::move(rule_skips)) {}

  // False (and the case counted as skipped) when the case is in the skip list.
  bool ShouldRun(std::string_view file, int case_number);
  void Pass() { ++passed_; }
  // Prints one line: file, case number and the first line that differs.
  void Fail(std::string_view file, int case_number, std::string_view first_difference);
  // A case the runner does not run by rule (for html5lib: fragment parsing, scripting on).
  void SkipByRule() { ++skipped_by_rule_; }

  // Prints "N passed, N failed, N skipped"; the exit code: 0 only when nothing failed and the
  // folder held at least one case (a wrong path or an emptied folder must not pass).
  int Finish(const std::filesystem::path& folder) const;

 private:
  std::string kind_;
  SkipList skips_;
  std::string rule_skips_;
  int passed_ = 0;
  int failed_ = 0;
  int skipped_listed_ = 0;
  int skipped_by_rule_ = 0;
};

// The first line where two multi-line texts differ, as "expected: ... | actual: ...".
std::string FirstDifference(std::string_view expected, std::string_view actual);

// The data files of a folder whose names end with the suffix, sorted by name.
std::vector<std::filesystem::path> DataFiles(const std::filesystem::path& folder,
                                             std::string_view suffix);

// Each kind of data: runs every file of the folder and records every case in the tally.
void RunTreeTests(const std::filesystem::path& folder, Tally& tally);
void RunTokenizerTests(const std::filesystem::path& folder, Tally& tally);
void RunEncodingTests(const std::filesystem::path& folder, Tally& tally);

}  // namespace runner
