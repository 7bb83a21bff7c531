// The Encoding Standard's indexes (https://encoding.spec.whatwg.org/#indexes), which
// generate_indexes.py writes from indexes/ into the build as constant tables: read-only data of
// the binary, nothing read or built at run time. A code point of 0 is "no code point".
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace htmldoc::detail {

// The code points of the bytes 0x80-0xFF (128 entries) of a single-byte encoding (its canonical
// name); nullptr for any other name.
const char16_t* SingleByteIndex(std::string_view name);

// Two-byte indexes by pointer, up to their last pointer.
std::span<const char16_t> Jis0208Index();
std::span<const char16_t> Jis0212Index();
std::span<const char16_t> EucKrIndex();
std::span<const char16_t> Gb18030Index();
// https://encoding.spec.whatwg.org/#index-iso-2022-jp-katakana
std::span<const char16_t> Iso2022JpKatakanaIndex();

// https://encoding.spec.whatwg.org/#index-big5, which reaches beyond the Basic Multilingual Plane.
char32_t Big5CodePoint(std::uint32_t pointer);
// One past its last pointer.
std::uint32_t Big5IndexSize();

// https://encoding.spec.whatwg.org/#index-gb18030-ranges, by pointer.
struct Gb18030Range {
  std::uint32_t pointer;
  char32_t code_point;
};
std::span<const Gb18030Range> Gb18030Ranges();

// The index's code point for the pointer; 0 where it has none.
inline char32_t IndexCodePoint(std::span<const char16_t> index, std::uint32_t pointer) {
  return pointer < index.size() ? index[pointer] : 0;
}

}  // namespace htmldoc::detail
