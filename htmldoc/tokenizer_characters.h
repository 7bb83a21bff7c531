// Character classes of the tokenizer and the byte sets its states scan for.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace htmldoc::detail {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

constexpr bool IsAsciiUpperAlpha(int c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsAsciiLowerAlpha(int c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsAsciiAlpha(int c) { return IsAsciiUpperAlpha(c) || IsAsciiLowerAlpha(c); }
constexpr bool IsAsciiDigit(int c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiAlphanumeric(int c) { return IsAsciiAlpha(c) || IsAsciiDigit(c); }
constexpr bool IsAsciiHexDigit(int c) {
  return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// The tokenizer's whitespace: tab, line feed, form feed and space (carriage returns never reach
// the states).
constexpr bool IsTokenizerWhitespace(int c) {
  return c == '\t' || c == '\n' || c == '\f' || c == ' ';
}
constexpr char ToAsciiLower(int c) {
  return static_cast<char>(IsAsciiUpperAlpha(c) ? c + ('a' - 'A') : c);
}
// A byte that continues a UTF-8 sequence: input cut before it would split a code point.
constexpr bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// A set of bytes, for the tight loops that copy runs of ordinary characters in one go.
struct ByteSet {
  bool has[256] = {};
};

// The bytes of the literal (embedded NULs count), and the ASCII capitals when with_upper_alpha.
template <std::size_t N>
constexpr ByteSet MakeByteSet(const char (&bytes)[N], bool with_upper_alpha = false) {
  ByteSet set;
  for (std::size_t i = 0; i + 1 < N; ++i) set.has[static_cast<unsigned char>(bytes[i])] = true;
  if (with_upper_alpha) {
    for (int c = 'A'; c <= 'Z'; ++c) set.has[c] = true;
  }
  return set;
}

// The first byte in [p, end) that is in the set, or end.
inline const char* ScanUntil(const char* p, const char* end, const ByteSet& set) {
  while (end - p >= 4) {
    if (set.has[static_cast<unsigned char>(p[0])]) return p;
    if (set.has[static_cast<unsigned char>(p[1])]) return p + 1;
    if (set.has[static_cast<unsigned char>(p[2])]) return p + 2;
    if (set.has[static_cast<unsigned char>(p[3])]) return p + 3;
    p += 4;
  }
  while (p != end && !set.has[static_cast<unsigned char>(*p)]) ++p;
  return p;
}

// What each state stops at; every set holds '\r', which the states read through Consume().
inline constexpr ByteSet kDataStops = MakeByteSet("&<\0\r");
inline constexpr ByteSet kRawtextStops = MakeByteSet("<\0\r");
inline constexpr ByteSet kPlaintextStops = MakeByteSet("\0\r");
inline constexpr ByteSet kScriptDataEscapedStops = MakeByteSet("-<\0\r");
inline constexpr ByteSet kTagNameStops = MakeByteSet("\t\n\f />\0\r", true);
inline constexpr ByteSet kAttributeNameStops = MakeByteSet("\t\n\f />=\0\"'<\r", true);
inline constexpr ByteSet kDoubleQuotedValueStops = MakeByteSet("\"&\0\r");
inline constexpr ByteSet kSingleQuotedValueStops = MakeByteSet("'&\0\r");
inline constexpr ByteSet kUnquotedValueStops = MakeByteSet("\t\n\f &>\0\"'<=`\r");
inline constexpr ByteSet kCommentStops = MakeByteSet("<-\0\r");
inline constexpr ByteSet kBogusCommentStops = MakeByteSet(">\0\r");
inline constexpr ByteSet kCdataSectionStops = MakeByteSet("]\r");

}  // namespace htmldoc::detail
