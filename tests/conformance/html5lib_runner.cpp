// Runs html5lib-tests data: html5lib_runner tree|tokenizer|encoding FOLDER [SKIP_FILE]
// Exit codes: 0 all passed, 1 a case failed or the folder is absent or holds none, 2 bad usage.
// The data is part of the repository: a folder missing is a broken checkout, not a skip.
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
    std::cout << "the conformance data folder " << folder << " is absent\n";
    return 1;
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
