// The hash of names and attribute values in the tree's tables: SipHash-1-3 with a key drawn once
// per process, so that a page cannot choose names that all collide and make lookups linear.
#pragma once

#include <cstdint>
#include <string_view>

namespace htmldoc::detail {

std::uint64_t HashBytes(std::string_view bytes);

// Mixes a 64-bit value into a hash (for combining).
inline std::uint64_t MixHash(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

}  // namespace htmldoc::detail
