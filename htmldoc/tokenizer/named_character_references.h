// The table of named character references and its longest-match lookup
// (https://html.spec.whatwg.org/multipage/named-characters.html).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace htmldoc::detail {

// The bytes are held in the entry rather than pointed to, so that the table needs no
// relocation when a program starts: it stays in read-only pages that a run touches only where
// a lookup reads.
struct NamedCharacterReference {
  static constexpr std::size_t kLongestName = 32;  // "CounterClockwiseContourIntegral;"
  static constexpr std::size_t kLongestValue = 8;

  template <std::size_t N, std::size_t M>
  constexpr NamedCharacterReference(const char (&name_literal)[N], const char (&value_literal)[M])
      : name_size(N - 1), value_size(M - 1) {
    static_assert(N - 1 <= kLongestName && M - 1 <= kLongestValue);
    for (std::size_t i = 0; i + 1 < N; ++i) name_bytes[i] = name_literal[i];
    for (std::size_t i = 0; i + 1 < M; ++i) value_bytes[i] = value_literal[i];
  }

  // Without the leading "&"; most end with ";", a few legacy ones do not.
  constexpr std::string_view name() const { return {name_bytes, name_size}; }
  // The characters it stands for, in UTF-8.
  constexpr std::string_view value() const { return {value_bytes, value_size}; }

  char name_bytes[kLongestName] = {};
  char value_bytes[kLongestValue] = {};
  std::uint8_t name_size;
  std::uint8_t value_size;
};

// The entry with the longest name that text starts with, or nullptr when no name is a prefix of
// text. Looks at no more characters than the longest name has.
const NamedCharacterReference* LongestNamedCharacterReference(std::string_view text);

}  // namespace htmldoc::detail
