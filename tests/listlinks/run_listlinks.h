// Running the built listlinks program as a user does, for the tests: its exit status and both
// output streams.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/read_file.h"

namespace listlinks_testing {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// The text as one word of the shell.
inline std::string Quote(const std::string& s) {
  std::string quoted = "'";
  for (char c : s) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs listlinks with the arguments and standard input from stdin_path; its outputs go to files
// in dir. With a deadline the program is killed after that many seconds (status 124). The
// environment's NAME=value entries are set for listlinks alone. program is the listlinks run.
inline Result RunListLinks(const std::vector<std::string>& arguments, const std::string& stdin_path,
                           const std::filesystem::path& dir,
                           std::optional<int> deadline_seconds = std::nullopt,
                           const std::vector<std::string>& environment = {},
                           const std::string& program = LISTLINKS_PATH) {
  std::string command = Quote(program);
  if (!environment.empty()) {
    std::string assignments = "env";
    for (const std::string& e : environment) assignments += " " + Quote(e);
    command = assignments + " " + command;
  }
  if (deadline_seconds) {
    command = "timeout -k 5 " + std::to_string(*deadline_seconds) + " " + command;
  }
  for (const std::string& a : arguments) command += " " + Quote(a);
  command += " <" + Quote(stdin_path) + " >" + Quote((dir / "out").string()) + " 2>" +
             Quote((dir / "err").string());
  const int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, test_files::ReadFile(dir / "out"),
          test_files::ReadFile(dir / "err")};
}

// A test with a folder of its own for its files and listlinks' outputs, removed afterwards.
class FolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("listlinks-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string WriteFile(const std::string& name, const std::string& content) {
    const auto path = dir_ / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }

  std::filesystem::path dir_;
};

}  // namespace listlinks_testing
