// Names of the cases of parameterised tests, made from what each case holds, so that the test
// lists (gtest's, CTest's) show which case is which and stay the same from build to build.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "textutil/ascii.h"

namespace test_names {

// At most this many characters follow the case's position.
inline constexpr std::size_t kMaxTextLength = 48;

// "<index>_<text>", the text made of the parts as a test name may hold it (ASCII letters,
// digits, '_'): letters and digits as they are, each run of other printable ASCII characters
// as one '_', each run of other bytes as "x" and their hexadecimal digits. The position keeps
// two cases whose parts read alike apart.
inline std::string CaseName(std::size_t index, std::initializer_list<std::string_view> parts) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  enum class Last { separator, word, bytes } last = Last::separator;
  for (std::string_view part : parts) {
    if (last != Last::separator) {
      text += '_';
      last = Last::separator;
    }
    for (const char c : part) {
      const auto byte = static_cast<unsigned char>(c);
      if (textutil::IsAsciiAlphanumeric(byte)) {
        if (last == Last::bytes) text += '_';
        text += c;
        last = Last::word;
      } else if (byte >= 0x20 && byte < 0x7F) {
        if (last != Last::separator) text += '_';
        last = Last::separator;
      } else {
        if (last == Last::word) text += '_';
        if (last != Last::bytes) text += 'x';
        text += kHex[byte >> 4];
        text += kHex[byte & 15];
        last = Last::bytes;
      }
    }
  }
  while (!text.empty() && text.back() == '_') text.pop_back();
  if (text.size() > kMaxTextLength) text.resize(kMaxTextLength);
  while (!text.empty() && text.back() == '_') text.pop_back();
  std::string name = std::to_string(index);
  if (!text.empty()) name += '_' + text;
  return name;
}

}  // namespace test_names
