// UTF-8: validation and the Encoding Standard's decoder.
#include "textutil/utf8.h"

#include <cstring>

#include "htmldoc/encoding/detail.h"
#include "htmldoc/encoding/encoding.h"

namespace htmldoc {
namespace detail {
namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The bounds of the second byte after a lead byte (the Encoding Standard's "UTF-8 lower/upper
// boundary"), which rule out overlong forms, surrogates and code points past U+10FFFF.
unsigned char SecondLower(unsigned char lead) {
  return lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
}
unsigned char SecondUpper(unsigned char lead) {
  return lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
}

// How many bytes the sequence starting with `lead` has; 0 when `lead` starts none.
int SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The length of the maximal subpart of the invalid sequence at p[0] (at least 1): the bytes the
// Encoding Standard's decoder consumes before it reports the error.
std::size_t MaximalSubpart(const unsigned char* p, std::size_t n) {
  const int length = SequenceLength(p[0]);
  if (length <= 1) return 1;
  std::size_t taken = 1;
  if (taken < n && p[1] >= SecondLower(p[0]) && p[1] <= SecondUpper(p[0])) {
    ++taken;
    while (taken < static_cast<std::size_t>(length) && taken < n &&
           textutil::IsUtf8Continuation(p[taken])) {
      ++taken;
    }
  }
  return taken;
}

}  // namespace

std::size_t ValidUtf8Prefix(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n) {
    // Markup is mostly ASCII: skip it 16 bytes at a time.
    while (i + 16 <= n) {
      std::uint64_t a;
      std::uint64_t b;
      std::memcpy(&a, p + i, 8);
      std::memcpy(&b, p + i + 8, 8);
      if (((a | b) & kHighBits) != 0) break;
      i += 16;
    }
    if (i >= n) break;
    const unsigned char lead = p[i];
    switch (SequenceLength(lead)) {
      case 1:
        ++i;
        break;
      case 2:
        if (i + 1 >= n || !textutil::IsUtf8Continuation(p[i + 1])) return i;
        i += 2;
        break;
      case 3:
        if (i + 2 >= n || p[i + 1] < SecondLower(lead) || p[i + 1] > SecondUpper(lead) ||
            !textutil::IsUtf8Continuation(p[i + 2])) {
          return i;
        }
        i += 3;
        break;
      case 4:
        if (i + 3 >= n || p[i + 1] < SecondLower(lead) || p[i + 1] > SecondUpper(lead) ||
            !textutil::IsUtf8Continuation(p[i + 2]) || !textutil::IsUtf8Continuation(p[i + 3])) {
          return i;
        }
        i += 4;
        break;
      default:
        return i;
    }
  }
  return n;
}

std::string DecodeUtf8(std::string_view bytes) {
  std::size_t valid = ValidUtf8Prefix(bytes);
  if (valid == bytes.size()) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() + 16);
  while (true) {
    out.append(bytes.data(), valid);
    bytes.remove_prefix(valid);
    if (bytes.empty()) break;
    out.append(textutil::kReplacementCharacter);
    bytes.remove_prefix(
        MaximalSubpart(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
    valid = ValidUtf8Prefix(bytes);
  }
  return out;
}

}  // namespace detail

bool IsValidUtf8(std::string_view bytes) { return detail::ValidUtf8Prefix(bytes) == bytes.size(); }

}  // namespace htmldoc
