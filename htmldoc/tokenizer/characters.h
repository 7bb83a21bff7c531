// Character classes of the tokenizer and the byte sets its states scan for.
#pragma once

#include <bit>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace htmldoc::detail {

// A set of bytes, for the tight loops that copy runs of ordinary characters in one go. The
// table serves the byte-at-a-time loop, the list the block-at-a-time one.
struct ByteSet {
  bool has[256] = {};
  char bytes[16] = {};
  std::size_t count = 0;
};

// The bytes of the literal (embedded NULs count), and the ASCII capitals when with_upper_alpha.
template <std::size_t N>
constexpr ByteSet MakeByteSet(const char (&bytes)[N], bool with_upper_alpha = false) {
  static_assert(N - 1 <= sizeof(ByteSet::bytes));
  ByteSet set;
  for (std::size_t i = 0; i + 1 < N; ++i) {
    set.has[static_cast<unsigned char>(bytes[i])] = true;
    set.bytes[set.count++] = bytes[i];
  }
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

#if defined(__SSE2__)
// One lane set for each byte of the block that is in the set.
template <const ByteSet& kSet, std::size_t... I>
inline __m128i MatchBlock(__m128i block, std::index_sequence<I...>) {
  __m128i match = _mm_setzero_si128();
  ((match = _mm_or_si128(match, _mm_cmpeq_epi8(block, _mm_set1_epi8(kSet.bytes[I])))), ...);
  return match;
}
#endif

// The first byte in [p, end) that is in the set, or end, 16 bytes at a time. It pays for runs that
// are mostly longer than a block: attribute values, comments; setting up a block costs more than
// the few bytes of a tag name or of the text between two tags. The set is a template argument so
// that its bytes are constants and the comparisons unroll.
template <const ByteSet& kSet>
inline const char* ScanUntilByBlocks(const char* p, const char* end) {
  static_assert(!kSet.has[static_cast<unsigned char>('A')],
                "the blocks are compared with the listed bytes only");
#if defined(__SSE2__)
  // Whole blocks only: nothing is read past end.
  while (end - p >= 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(MatchBlock<kSet>(block, std::make_index_sequence<kSet.count>{})));
    if (mask != 0) return p + std::countr_zero(mask);
    p += 16;
  }
#endif
  return ScanUntil(p, end, kSet);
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
