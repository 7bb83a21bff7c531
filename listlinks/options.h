// The command line of listlinks.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace listlinks {

inline constexpr const char* kUsage =
    "usage: listlinks [-a|--absolute] [--base ADDRESS] [--timeout SECONDS] [--max-time SECONDS]\n"
    "                 ADDRESS|FILE|-";

// Bad arguments; what() says which.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Options {
  bool absolute = false;
  std::optional<std::string> base;
  std::optional<int> timeout_seconds;   // the download's connect and idle limits
  std::optional<int> max_time_seconds;  // the download's total limit
  bool help = false;
  bool version = false;
  std::string source;  // a page address (holds "://"), a file, or "-" for standard input
};

// Reads the arguments after the program's name. Throws UsageError.
Options ParseOptions(const std::vector<std::string>& arguments);

}  // namespace listlinks
