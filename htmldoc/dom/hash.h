// The hash of names and attribute values in the tree's tables: SipHash-1-3 with a key drawn once
// per process, so that a page cannot choose names that all collide and make lookups linear.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

namespace htmldoc::detail {

std::uint64_t HashBytes(std::string_view bytes);

// Mixes a 64-bit value into a hash (for combining).
constexpr std::uint64_t MixHash(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  x ^= x >> 33;
  return x;
}

// The first and the last eight bytes of a name (fewer for shorter names), as little-endian words.
struct NameWords {
  std::uint64_t head = 0;
  std::uint64_t tail = 0;
};

constexpr NameWords WordsOf(std::string_view name) {
  const std::size_t n = name.size();
  const std::size_t head_size = n < 8 ? n : 8;
  NameWords w;
  if (std::is_constant_evaluated()) {
    for (std::size_t i = 0; i < head_size; ++i) {
      w.head |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    }
    if (n > 8) {
      for (std::size_t i = 0; i < 8; ++i) {
        w.tail |= std::uint64_t{static_cast<unsigned char>(name[n - 8 + i])} << (8 * i);
      }
    }
    return w;
  }
  if (n >= 8) {
    std::memcpy(&w.head, name.data(), 8);
    if (n > 8) std::memcpy(&w.tail, name.data() + n - 8, 8);
  } else if (n >= 4) {
    // Two overlapping loads give the bytes of a name of four to seven bytes.
    std::uint32_t a = 0;
    std::uint32_t b = 0;
    std::memcpy(&a, name.data(), 4);
    std::memcpy(&b, name.data() + n - 4, 4);
    w.head = a | (std::uint64_t{b} << (8 * (n - 4)));
  } else if (n > 0) {
    // One to three bytes without a loop: the middle and last byte may be the first one again.
    const auto byte = [&name](std::size_t i) {
      return std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    };
    w.head = byte(0) | byte(n / 2) | byte(n - 1);
  }
  return w;
}

// A quick hash of a name from its length and first and last bytes, for tables whose contents a
// page cannot choose or whose hits are checked (see Tree::InternName).
constexpr std::uint64_t QuickNameHash(NameWords words, std::size_t size) {
  return MixHash(words.head ^ (words.tail * 0x9E3779B97F4A7C15ULL) ^ (std::uint64_t{size} << 56));
}
constexpr std::uint64_t QuickNameHash(std::string_view name) {
  return QuickNameHash(WordsOf(name), name.size());
}

}  // namespace htmldoc::detail
