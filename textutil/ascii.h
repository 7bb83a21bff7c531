// ASCII character classes and case folding, as the WHATWG Infra Standard defines them
// (https://infra.spec.whatwg.org/#ascii-code-point). They take an int so that a char, an
// unsigned char or a code point can be asked alike.
#pragma once

#include <cstddef>
#include <string_view>

namespace textutil {

constexpr bool IsAsciiUpperAlpha(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsAsciiLowerAlpha(int c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsAsciiAlpha(int c) { return IsAsciiUpperAlpha(c) || IsAsciiLowerAlpha(c); }
constexpr bool IsAsciiDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiAlphanumeric(int c) { return IsAsciiAlpha(c) || IsAsciiDigit(c); }
constexpr bool IsAsciiHexDigit(int c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// https://infra.spec.whatwg.org/#ascii-whitespace: TAB, LF, FF, CR and SPACE.
constexpr bool IsAsciiWhitespace(int c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

constexpr char ToAsciiLower(int c) {
  return static_cast<char>(IsAsciiUpperAlpha(c) ? c + ('a' - 'A') : c);
}
constexpr char ToAsciiUpper(int c) {
  return static_cast<char>(IsAsciiLowerAlpha(c) ? c - ('a' - 'A') : c);
}

// https://infra.spec.whatwg.org/#ascii-case-insensitive
constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ToAsciiLower(a[i]) != ToAsciiLower(b[i])) return false;
  }
  return true;
}

constexpr bool StartsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace textutil
