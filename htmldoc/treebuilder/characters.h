// Character tests the tree builder's rules use on runs of characters (UTF-8).
#pragma once

#include <cstddef>
#include <string_view>

#include "textutil/ascii.h"
#include "textutil/utf8.h"

namespace htmldoc::detail {

// The length of the run's leading whitespace (TAB, LF, FF, CR and SPACE: the whitespace the tree
// construction rules single out).
inline std::size_t LeadingWhitespace(std::string_view run) {
  std::size_t i = 0;
  while (i < run.size() && textutil::IsAsciiWhitespace(run[i])) ++i;
  return i;
}

inline bool IsAllWhitespace(std::string_view run) { return LeadingWhitespace(run) == run.size(); }

// The length in bytes of the UTF-8 character that starts the run.
inline std::size_t FirstCharacterLength(std::string_view run) {
  std::size_t n = 1;
  while (n < run.size() && textutil::IsUtf8Continuation(run[n])) ++n;
  return n;
}

}  // namespace htmldoc::detail
