/*
 * Hashes a byte string eight bytes at a time into a 64-bit value, under a random key that the
 * first call draws and later calls reuse. The same bytes therefore hash differently in another
 * run, so a hash must not be stored or compared across processes.
 */
#include "htmldoc/dom/hash.h"

#include <bit>
#include <cstring>
#include <random>

namespace htmldoc::detail {
namespace {

struct SipKey {
  std::uint64_t k0;
  std::uint64_t k1;
};

const SipKey& Key() {
  static const SipKey key = [] {
    std::random_device device;
    const auto word = [&device] {
      return (std::uint64_t{device()} << 32) ^ std::uint64_t{device()};
    };
    return SipKey{word(), word()};
  }();
  return key;
}

struct SipState {
  std::uint64_t v0, v1, v2, v3;

  void Round() {
    v0 += v1;
    v1 = std::rotl(v1, 13);
    v1 ^= v0;
    v0 = std::rotl(v0, 32);
    v2 += v3;
    v3 = std::rotl(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = std::rotl(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = std::rotl(v1, 17);
    v1 ^= v2;
    v2 = std::rotl(v2, 32);
  }

  void Compress(std::uint64_t m) {
    v3 ^= m;
    Round();
    v0 ^= m;
  }
};

std::uint64_t LoadLittleEndian(const char* bytes, std::size_t count) {
  unsigned char buffer[8] = {};
  // The tail of an empty view may be a null pointer, which memcpy must not get even for zero
  // bytes.
  if (count != 0) std::memcpy(buffer, bytes, count);
  std::uint64_t word = 0;
  for (int i = 7; i >= 0; --i) word = (word << 8) | buffer[i];
  return word;
}

}  // namespace

std::uint64_t HashBytes(std::string_view bytes) {
  const SipKey& key = Key();
  SipState s{key.k0 ^ 0x736f6d6570736575ULL, key.k1 ^ 0x646f72616e646f6dULL,
             key.k0 ^ 0x6c7967656e657261ULL, key.k1 ^ 0x7465646279746573ULL};
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  for (; left >= 8; left -= 8, p += 8) s.Compress(LoadLittleEndian(p, 8));
  // The last word holds the zero to seven bytes left over, with the length modulo 256 in its top
  // byte, so inputs that differ only in trailing zero bytes still differ here. Eleven bytes give
  // one full word, then three bytes and the number 11.
  s.Compress(LoadLittleEndian(p, left) | (std::uint64_t{bytes.size() & 0xff} << 56));
  s.v2 ^= 0xff;
  s.Round();
  s.Round();
  s.Round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

}  // namespace htmldoc::detail
