// Runs html5lib-tests data: html5lib_runner tree|tokenizer|encoding FOLDER [SKIP_FILE]
// Exit codes: 0 all passed, 1 a case failed or the folder held none, 2 bad usage, 77 the folder
// is absent (CTest: skipped for the shared data; our own regressions folder has no skip code).
#include <filesystem>
#include <iostream>
#include <string_view>

#include "runner_common.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: html5lib_runner tree|tokenizer|encoding FOLDER [SKIP_FILE]\n";
    return 2;
  }
  const std::string_view kind = argv[1];
  const std::filesystem::path folder = argv[2];
  if (!std::filesystem::is_directory(folder)) {
    std::cout << "skipped: the conformance data folder " << folder << " is absent\n";
    return 77;
  }
  runner::Tally tally(std::string(kind),
                      argc == 4 ? runner::SkipList::Load(argv[3]) : runner::SkipList());
  if (kind == "tree") {
    runner::RunTreeTests(folder, tally);
  } else if (kind == "tokenizer") {
    runner::RunTokenizerTests(folder, tally);
  } else if (kind == "encoding") {
    runner::RunEncodingTests(folder, tally);
  } else {
    std::cerr << "unknown kind: " << kind << "\n";
    return 2;
  }
  return tally.Finish(folder);
}
