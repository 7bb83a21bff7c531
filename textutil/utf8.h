// Code points and UTF-8: writing them, and reading them back.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace textutil {

// U+FFFD REPLACEMENT CHARACTER in UTF-8.
inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// A byte that continues a UTF-8 sequence: text cut before it would split a code point.
constexpr bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// Appends any code point up to U+10FFFF in UTF-8's form, surrogates included (the form known as
// WTF-8: https://simonsapin.github.io/wtf-8/), for text that must keep a lone surrogate as it
// came; values past U+10FFFF become U+FFFD.
inline void AppendCodePoint(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    const char bytes[2] = {static_cast<char>(0xC0 | (c >> 6)),
                           static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 2);
  } else if (c < 0x10000) {
    const char bytes[3] = {static_cast<char>(0xE0 | (c >> 12)),
                           static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                           static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 3);
  } else if (c <= 0x10FFFF) {
    const char bytes[4] = {
        static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
        static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
    out.append(bytes, 4);
  } else {
    out.append(kReplacementCharacter);
  }
}

// Appends the code point as UTF-8; surrogates and values past U+10FFFF become U+FFFD.
inline void AppendUtf8(std::string& out, char32_t c) {
  if (IsSurrogate(c)) {
    out.append(kReplacementCharacter);
  } else {
    AppendCodePoint(out, c);
  }
}

// The length of the UTF-8 sequence that starts at text[i], with its code point in c; 0 when the
// bytes there are not one (overlong forms, surrogates and numbers past U+10FFFF included).
inline int DecodeUtf8(std::string_view text, std::size_t i, char32_t& c) {
  const auto b = static_cast<unsigned char>(text[i]);
  const int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  c = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
  bool valid = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
  for (int k = 1; valid && k < length; ++k) {
    const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
    valid = (next & 0xC0) == 0x80;
    c = (c << 6) | (next & 0x3F);
  }
  static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (valid && (c < kLeast[length] || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)) {
    valid = false;
  }
  return valid ? length : 0;
}

// The code points of UTF-8 text; an invalid sequence gives U+FFFD.
inline std::vector<char32_t> CodePoints(std::string_view text) {
  std::vector<char32_t> out;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const int length = DecodeUtf8(text, i, c);
    out.push_back(length > 0 ? c : 0xFFFD);
    i += length > 0 ? static_cast<std::size_t>(length) : 1;
  }
  return out;
}

// The text with each byte that starts no UTF-8 sequence replaced by U+FFFD (valid text is
// returned as it is).
inline std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    const int length = DecodeUtf8(text, i, c);
    if (length > 0) {
      out.append(text.substr(i, static_cast<std::size_t>(length)));
      i += static_cast<std::size_t>(length);
    } else {
      out.append(kReplacementCharacter);
      ++i;
    }
  }
  return out;
}

}  // namespace textutil
