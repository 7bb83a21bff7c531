// Table tests whose rows are scripts run against a structure and a plain model of it: a row is a
// name (the test's name) and steps separated by spaces, each optionally repeated with "*count".
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>

namespace script_rows {

struct Row {
  const char* name;
  const char* script;
};

inline void PrintTo(const Row& row, std::ostream* os) { *os << row.script; }

inline std::string RowName(const testing::TestParamInfo<Row>& info) { return info.param.name; }

// -1 when text is not a number.
inline int ToInt(std::string_view text) {
  int value = -1;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

// Runs each step and checks after it; at the first failure, stops and adds dump() to the report,
// so that the trace names the step that went wrong.
template <typename Step, typename Check, typename Dump>
void RunScript(std::string_view script, Step step, Check check, Dump dump) {
  std::istringstream steps{std::string(script)};
  for (std::string text; steps >> text;) {
    int count = 1;
    if (const auto star = text.find('*'); star != std::string::npos) {
      count = ToInt(std::string_view(text).substr(star + 1));
      text.resize(star);
    }
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE("after " + text + " (" + std::to_string(i + 1) + " of " + std::to_string(count) +
                   ")");
      step(std::string_view(text));
      if (!testing::Test::HasFailure()) check();
      if (testing::Test::HasFailure()) {
        ADD_FAILURE() << dump();
        return;
      }
    }
  }
}

}  // namespace script_rows
