/*
 * Converts a label to and from Punycode: ASCII is copied first, then each other code point becomes
 * a variable-length base-36 number that says how far to advance through code points and insertion
 * positions. Encoder and decoder must call Adapt and Threshold with the same values after each
 * code point, or they disagree on where a number ends. The arithmetic is 32-bit and overflow ends
 * in nullopt.
 */
#include "weburl/punycode.h"

#include <cstdint>

namespace weburl {
namespace {

// RFC 3492 section 5.
constexpr std::uint32_t kBase = 36, kTMin = 1, kTMax = 26, kSkew = 38, kDamp = 700;
constexpr std::uint32_t kInitialBias = 72, kInitialN = 0x80;
constexpr std::uint32_t kMaxInt = 0xFFFFFFFF;

// RFC 3492 section 6.1.
std::uint32_t Adapt(std::uint32_t delta, std::uint32_t points, bool first) {
  delta = first ? delta / kDamp : delta / 2;
  delta += delta / points;
  std::uint32_t k = 0;
  // The limit is 35 * 26 / 2 = 455. A first delta of 745 with 6 points becomes 745 / 700 = 1,
  // stays below it, and gives a bias of 36 * 1 / 39 = 0.
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (kBase - kTMin + 1) * delta / (delta + kSkew);
}

std::uint32_t Threshold(std::uint32_t k, std::uint32_t bias) {
  return k <= bias ? kTMin : k >= bias + kTMax ? kTMax : k - bias;
}

// A digit's value, either case; kBase for a byte that is none.
std::uint32_t DigitValue(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a');
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0' + 26);
  return kBase;
}

}  // namespace

std::optional<std::string> PunycodeEncode(std::span<const char32_t> input) {
  auto digit = [](std::uint32_t d) { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); };
  std::string out;
  for (const char32_t c : input) {
    if (c < 0x80) out += static_cast<char>(c);
  }
  const std::size_t basic = out.size();
  std::size_t handled = basic;
  if (basic > 0) out += '-';
  std::uint32_t n = kInitialN, delta = 0, bias = kInitialBias;
  while (handled < input.size()) {
    std::uint32_t m = 0x10FFFF;
    for (const char32_t c : input) {
      if (c >= n && c < m) m = c;
    }
    // Each value that n passes over stands for handled + 1 positions. For "b", U+00FC, "cher",
    // that is 124 * 6 = 744; the "b" in front adds one, and 745 is written as "kva".
    const std::uint64_t step = std::uint64_t{m - n} * (handled + 1);
    if (step > kMaxInt - delta) return std::nullopt;
    delta += static_cast<std::uint32_t>(step);
    n = m;
    for (const char32_t c : input) {
      // Each smaller code point met on the way is one more position passed; delta coming round to
      // 0 is the overflow.
      if (c < n && ++delta == 0) return std::nullopt;
      if (c != n) continue;
      std::uint32_t q = delta;
      for (std::uint32_t k = kBase;; k += kBase) {
        const std::uint32_t t = Threshold(k, bias);
        if (q < t) break;
        out += digit(t + (q - t) % (kBase - t));
        q = (q - t) / (kBase - t);
      }
      out += digit(q);
      bias = Adapt(delta, static_cast<std::uint32_t>(handled + 1), handled == basic);
      delta = 0;
      ++handled;
    }
    ++delta;
    ++n;
  }
  return out;
}

std::optional<std::vector<char32_t>> PunycodeDecode(std::string_view input) {
  std::vector<char32_t> out;
  const std::size_t delimiter = input.rfind('-');
  std::size_t in = 0;
  // The last hyphen is the delimiter, so earlier ones are literal text. Without a hyphen there is
  // no ASCII part and the digits start at once.
  if (delimiter != std::string_view::npos) {
    for (; in < delimiter; ++in) {
      if (static_cast<unsigned char>(input[in]) >= 0x80) return std::nullopt;
      out.push_back(static_cast<unsigned char>(input[in]));
    }
    ++in;
  }
  std::uint32_t n = kInitialN, i = 0, bias = kInitialBias;
  while (in < input.size()) {
    const std::uint32_t old_i = i;
    std::uint32_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (in >= input.size()) return std::nullopt;
      const std::uint32_t digit = DigitValue(input[in++]);
      if (digit >= kBase) return std::nullopt;
      // Tested by division so that the test cannot overflow itself; w is never below 1.
      if (digit > (kMaxInt - i) / w) return std::nullopt;
      i += digit * w;
      const std::uint32_t t = Threshold(k, bias);
      if (digit < t) break;
      if (w > kMaxInt / (kBase - t)) return std::nullopt;
      w *= kBase - t;
    }
    const auto length = static_cast<std::uint32_t>(out.size() + 1);
    bias = Adapt(i - old_i, length, old_i == 0);
    if (i / length > kMaxInt - n) return std::nullopt;
    // The quotient moves n on and the remainder is the place to insert. For "bcher-kva", i is 745
    // and length 6: n becomes 0x80 + 124 = 0xFC, at position 1.
    n += i / length;
    i %= length;
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
    out.insert(out.begin() + i, n);
    ++i;
  }
  return out;
}

}  // namespace weburl
