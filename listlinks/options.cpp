#include "listlinks/options.h"

#include <charconv>

namespace listlinks {
namespace {

int Seconds(const std::string& option, const std::string& text) {
  int seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end != text.data() + text.size() || seconds <= 0) {
    throw UsageError(option + " needs a whole number of seconds above 0, not \"" + text + "\"");
  }
  return seconds;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  bool only_operands = false;
  bool have_source = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    auto value = [&](const std::string& name) -> const std::string& {
      if (i + 1 >= arguments.size()) throw UsageError("option " + name + " needs a value");
      return arguments[++i];
    };
    if (!only_operands && argument == "--") {
      only_operands = true;
    } else if (!only_operands && (argument == "-a" || argument == "--absolute")) {
      options.absolute = true;
    } else if (!only_operands && argument == "--base") {
      options.base = value(argument);
    } else if (!only_operands && argument.starts_with("--base=")) {
      options.base = argument.substr(7);
    } else if (!only_operands && (argument == "--timeout" || argument.starts_with("--timeout="))) {
      options.timeout_seconds =
          Seconds("--timeout", argument == "--timeout" ? value(argument) : argument.substr(10));
    } else if (!only_operands &&
               (argument == "--max-time" || argument.starts_with("--max-time="))) {
      options.max_time_seconds =
          Seconds("--max-time", argument == "--max-time" ? value(argument) : argument.substr(11));
    } else if (!only_operands && (argument == "-h" || argument == "--help")) {
      options.help = true;
    } else if (!only_operands && argument == "--version") {
      options.version = true;
    } else if (!only_operands && argument.size() > 1 && argument[0] == '-') {
      throw UsageError("unknown option " + argument);
    } else if (have_source) {
      throw UsageError("only one ADDRESS, FILE or - may be given");
    } else {
      options.source = argument;
      have_source = true;
    }
  }
  if (!have_source && !options.help && !options.version) {
    throw UsageError("an ADDRESS, FILE or - is needed");
  }
  return options;
}

}  // namespace listlinks
