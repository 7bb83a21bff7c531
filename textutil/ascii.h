// ASCII character classes and case folding, as the WHATWG Infra Standard defines them
// (https://infra.spec.whatwg.org/#ascii-code-point). They take an int so that a char, an
// unsigned char or a code point can be asked alike.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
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

// https://infra.spec.whatwg.org/#strip-leading-and-trailing-ascii-whitespace
constexpr std::string_view TrimAsciiWhitespace(std::string_view s) {
  while (!s.empty() && IsAsciiWhitespace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiWhitespace(s.back())) s.remove_suffix(1);
  return s;
}

constexpr char ToAsciiLower(int c) {
  return static_cast<char>(IsAsciiUpperAlpha(c) ? c + ('a' - 'A') : c);
}
constexpr char ToAsciiUpper(int c) {
  return static_cast<char>(IsAsciiLowerAlpha(c) ? c - ('a' - 'A') : c);
}

// https://infra.spec.whatwg.org/#ascii-lowercase and #ascii-uppercase
inline std::string AsciiLowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToAsciiLower(c);
  return out;
}
inline std::string AsciiUppercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = ToAsciiUpper(c);
  return out;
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

// Where part first occurs in text at or after from, ASCII letters compared without regard to
// case; npos when it does not (as std::string_view::find).
inline std::size_t FindIgnoringAsciiCase(std::string_view text, std::string_view part,
                                         std::size_t from = 0) {
  if (from > text.size() || part.size() > text.size() - from) return std::string_view::npos;
  if (part.empty()) return from;
  const std::size_t last = text.size() - part.size();
  const char first = ToAsciiLower(part[0]);
  const std::string_view rest = part.substr(1);
  // A first character without case (".cgi") is found by memchr.
  const bool caseless_first = !IsAsciiLowerAlpha(first);
  for (std::size_t at = from; at <= last; ++at) {
    if (caseless_first) {
      const void* found = std::memchr(text.data() + at, first, last - at + 1);
      if (found == nullptr) return std::string_view::npos;
      at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
    } else if (ToAsciiLower(text[at]) != first) {
      continue;
    }
    if (EqualsIgnoringAsciiCase(text.substr(at + 1, rest.size()), rest)) return at;
  }
  return std::string_view::npos;
}

}  // namespace textutil
