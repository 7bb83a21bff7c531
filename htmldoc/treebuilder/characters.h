// Character tests the tree builder's rules use on runs of characters (UTF-8).
#pragma once

#include <cstddef>
#include <string_view>

namespace htmldoc::detail {

// TAB, LF, FF, CR and SPACE: the whitespace the tree construction rules single out.
inline bool IsAsciiWhitespace(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

// The length of the run's leading whitespace.
inline std::size_t LeadingWhitespace(std::string_view run) {
  std::size_t i = 0;
  while (i < run.size() && IsAsciiWhitespace(run[i])) ++i;
  return i;
}

inline bool IsAllWhitespace(std::string_view run) { return LeadingWhitespace(run) == run.size(); }

// The length in bytes of the UTF-8 character that starts the run.
inline std::size_t FirstCharacterLength(std::string_view run) {
  std::size_t n = 1;
  while (n < run.size() && (static_cast<unsigned char>(run[n]) & 0xC0) == 0x80) ++n;
  return n;
}

inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

inline bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace htmldoc::detail
