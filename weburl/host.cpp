/*
 * Turns the host part of a URL into its normalized text, or nullopt when it is not valid.
 * Bracketed input goes to the IPv6 parser, which also writes the address back in its shortest
 * form. Opaque hosts are only checked and escaped. Other input is percent-decoded, mapped to ASCII
 * and checked for forbidden characters, and only then does its last label decide whether it is
 * read as IPv4 or returned as a domain.
 */
#include "weburl/host.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "textutil/ascii.h"
#include "weburl/idna.h"

namespace weburl {
namespace {

// https://url.spec.whatwg.org/#forbidden-host-code-point
bool IsForbiddenHost(unsigned char c) {
  switch (c) {
    case 0x00:
    case '\t':
    case '\n':
    case '\r':
    case ' ':
    case '#':
    case '/':
    case ':':
    case '<':
    case '>':
    case '?':
    case '@':
    case '[':
    case '\\':
    case ']':
    case '^':
    case '|':
      return true;
    default:
      return false;
  }
}

// https://url.spec.whatwg.org/#forbidden-domain-code-point
bool IsForbiddenDomain(unsigned char c) {
  return IsForbiddenHost(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

// Returns -1 for anything that is not a hex digit, the -1 that ParseIpv6 uses for end of input
// included.
int HexValue(int c) {
  if (textutil::IsAsciiDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// https://url.spec.whatwg.org/#percent-decode
std::string PercentDecode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    // A '%' without two hex digits after it is copied as it stands. Decoded output is not scanned
    // again, so "%2541" becomes "%41" and not "A".
    if (input[i] == '%' && i + 2 < input.size() && HexValue(input[i + 1]) >= 0 &&
        HexValue(input[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(input[i + 1]) * 16 + HexValue(input[i + 2]));
      i += 2;
    } else {
      out += input[i];
    }
  }
  return out;
}

// https://url.spec.whatwg.org/#ipv4-number-parser; nullopt for failure.
std::optional<std::uint64_t> ParseIpv4Number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  int radix = 10;
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  // Only a prefix was there: "0x" counts as zero.
  if (input.empty()) return 0;
  std::uint64_t value = 0;
  for (const char c : input) {
    const int d = HexValue(c);
    if (d < 0 || d >= radix) return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(d);
    // The cap keeps the next multiplication far below 64 bits, however many digits follow, and
    // still exceeds every limit ParseIpv4 tests, so the number is refused there.
    if (value > 0xFFFFFFFFull * 256) value = 0xFFFFFFFFull * 256;  // already too large
  }
  return value;
}

// Empty parts are kept ("1..2" gives "1", "", "2") and there is at least one part even for empty
// input, so callers may use back() unchecked. The parts are views into input and must not outlive
// it.
std::vector<std::string_view> Split(std::string_view input, char separator) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t end = input.find(separator, start);
    parts.push_back(input.substr(start, end == std::string_view::npos ? input.npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

// https://url.spec.whatwg.org/#ends-in-a-number-checker
bool EndsInANumber(std::string_view input) {
  std::vector<std::string_view> parts = Split(input, '.');
  if (parts.back().empty()) {
    if (parts.size() == 1) return false;
    parts.pop_back();
  }
  const std::string_view last = parts.back();
  // Tested before the number parser because "09" fails there as octal. It must still count as a
  // number, so that ParseIpv4 refuses the host instead of it passing as a domain.
  if (!last.empty() && std::all_of(last.begin(), last.end(), textutil::IsAsciiDigit)) return true;
  return ParseIpv4Number(last).has_value();
}

// https://url.spec.whatwg.org/#concept-ipv4-parser, serialized.
std::optional<std::string> ParseIpv4(std::string_view input) {
  std::vector<std::string_view> parts = Split(input, '.');
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (const std::string_view part : parts) {
    const auto n = ParseIpv4Number(part);
    if (!n) return std::nullopt;
    numbers.push_back(*n);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // The last number fills all the bytes the earlier ones leave: with two numbers it may use three
  // bytes and must be below 1 << 24. "127.1" thus becomes 127.0.0.1.
  if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    address += numbers[i] << (8 * (3 - i));
  }
  return std::to_string((address >> 24) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) +
         "." + std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

// https://url.spec.whatwg.org/#concept-ipv6-parser and #concept-ipv6-serializer, in brackets.
std::optional<std::string> ParseIpv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  int piece_index = 0;
  int compress = -1;
  std::size_t p = 0;
  // Reads as -1 past the end, so looking ahead needs no bounds check. The unsigned cast keeps a
  // 0xFF byte from looking like that end.
  auto c = [&](std::size_t at) -> int {
    return at < input.size() ? static_cast<unsigned char>(input[at]) : -1;
  };
  if (c(p) == ':') {
    if (c(p + 1) != ':') return std::nullopt;
    p += 2;
    // compress is the index just after the piece where "::" stands; -1 means none was seen, and a
    // second one is refused.
    compress = ++piece_index;
  }
  while (c(p) != -1) {
    if (piece_index == 8) return std::nullopt;
    if (c(p) == ':') {
      if (compress != -1) return std::nullopt;
      ++p;
      compress = ++piece_index;
      continue;
    }
    int value = 0, length = 0;
    while (length < 4 && c(p) != -1 && HexValue(c(p)) >= 0) {
      value = value * 16 + HexValue(c(p));
      ++p;
      ++length;
    }
    if (c(p) == '.') {
      if (length == 0) return std::nullopt;
      // The digits just read as hex were the first decimal number, so step back and read them
      // again. The dotted form fills two pieces, hence the limit of 6.
      p -= static_cast<std::size_t>(length);
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (c(p) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (c(p) == '.' && numbers_seen < 4) {
            ++p;
          } else {
            return std::nullopt;
          }
        }
        if (c(p) == -1 || !textutil::IsAsciiDigit(c(p))) return std::nullopt;
        while (c(p) != -1 && textutil::IsAsciiDigit(c(p))) {
          const int number = c(p) - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            // A digit after a leading zero: "0" is accepted, "01" is not.
            return std::nullopt;
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++p;
        }
        // Two decimal numbers share a piece: 192 then 168 gives 192 * 0x100 + 168 = 0xC0A8.
        address[static_cast<std::size_t>(piece_index)] = static_cast<std::uint16_t>(
            address[static_cast<std::size_t>(piece_index)] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    if (c(p) == ':') {
      ++p;
      // A single colon must be followed by something, so "1:" fails.
      if (c(p) == -1) return std::nullopt;
    } else if (c(p) != -1) {
      return std::nullopt;
    }
    address[static_cast<std::size_t>(piece_index)] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress != -1) {
    // Moves the pieces read after "::" to the end, last one first, leaving zeros in the gap. For
    // "1::2", compress is 2 and piece_index 3, so one swap takes the 2 from index 2 to index 7.
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[static_cast<std::size_t>(piece_index)],
                address[static_cast<std::size_t>(compress + swaps - 1)]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }

  // The first longest run of two or more zero pieces is written "::".
  int best = -1, best_length = 1;
  for (int i = 0; i < 8;) {
    if (address[static_cast<std::size_t>(i)] != 0) {
      ++i;
      continue;
    }
    int j = i;
    while (j < 8 && address[static_cast<std::size_t>(j)] == 0) ++j;
    // Starting from length 1 and comparing strictly leaves a lone zero piece alone and keeps the
    // earlier of two equal runs.
    if (j - i > best_length) {
      best = i;
      best_length = j - i;
    }
    i = j;
  }
  std::string out = "[";
  constexpr char kHex[] = "0123456789abcdef";
  bool ignore0 = false;
  for (int i = 0; i < 8; ++i) {
    if (ignore0 && address[static_cast<std::size_t>(i)] == 0) continue;
    ignore0 = false;
    if (best == i) {
      // Past index 0 the piece before has already written one colon, so one more completes the
      // "::".
      out += i == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    const std::uint16_t piece = address[static_cast<std::size_t>(i)];
    bool started = false;
    for (int shift = 12; shift >= 0; shift -= 4) {
      const int d = (piece >> shift) & 0xF;
      // Leading zeros are skipped, but the last digit is always written: 0x00A0 gives "a0" and 0
      // gives "0".
      if (d != 0 || started || shift == 0) {
        out += kHex[d];
        started = true;
      }
    }
    if (i != 7) out += ':';
  }
  return out + "]";
}

}  // namespace

std::optional<std::string> ParseHost(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    return ParseIpv6(input.substr(1, input.size() - 2));
  }
  if (is_opaque) {
    // https://url.spec.whatwg.org/#concept-opaque-host-parser
    std::string out;
    for (const char c : input) {
      const auto b = static_cast<unsigned char>(c);
      if (b != '%' && IsForbiddenHost(b)) return std::nullopt;
      // '%' is kept, so escapes already in an opaque host pass through unchanged.
      if (b < 0x20 || b > 0x7E) {
        AppendPercentEncoded(out, b);
      } else {
        out += c;
      }
    }
    return out;
  }
  const std::optional<std::string> mapped = DomainToAscii(PercentDecode(input));
  if (!mapped || mapped->empty()) return std::nullopt;
  const std::string& ascii = *mapped;
  // Checked after decoding and mapping, since "%2F" shows its '/' only then.
  for (const char c : ascii) {
    if (IsForbiddenDomain(static_cast<unsigned char>(c))) return std::nullopt;
  }
  if (EndsInANumber(ascii)) return ParseIpv4(ascii);
  return ascii;
}

}  // namespace weburl
