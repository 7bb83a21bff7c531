// EUC-JP and ISO-2022-JP, decoded by the Encoding Standard's state machines over the JIS X 0208
// and JIS X 0212 indexes. glibc's EUC-JP and ISO-2022-JP converters use the plain JIS mappings
// (U+301C for 0x2141, no NEC rows) where browsers use Windows' ones, so the indexes are read from
// glibc's CP932 (JIS X 0208, as Shift_JIS pairs) and EUC-JP-MS (JIS X 0212), once.
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#include "htmldoc/encoding/detail.h"
#include "textutil/utf8.h"

namespace htmldoc::detail {
namespace {

constexpr std::size_t kIndexSize = 94 * 94;
using JisIndex = std::array<char16_t, kIndexSize>;  // 0: no character

bool IsPrivateUse(char32_t c) { return c >= 0xE000 && c <= 0xF8FF; }

// https://encoding.spec.whatwg.org/#index-jis0208 for the pointers EUC-JP and ISO-2022-JP reach.
std::unique_ptr<JisIndex> BuildJis0208() {
  auto index = std::make_unique<JisIndex>();
  IconvHandle cp932("CP932");
  for (std::size_t pointer = 0; pointer < kIndexSize; ++pointer) {
    // The Shift_JIS pair of the pointer (the inverse of the Shift_JIS decoder's arithmetic).
    const std::size_t lead = pointer / 188;
    const std::size_t trail = pointer % 188;
    const char pair[2] = {static_cast<char>(lead + (lead < 0x1F ? 0x81 : 0xC1)),
                          static_cast<char>(trail + (trail < 0x3F ? 0x40 : 0x41))};
    const char32_t c = cp932.ConvertOne(std::string_view(pair, 2));
    if (c != 0 && c < 0x10000 && !IsPrivateUse(c)) (*index)[pointer] = static_cast<char16_t>(c);
  }
  return index;
}

// https://encoding.spec.whatwg.org/#index-jis0212: JIS X 0212 proper; EUC-JP-MS's rows 83-94
// (IBM extensions and user-defined characters) are not in it.
std::unique_ptr<JisIndex> BuildJis0212() {
  auto index = std::make_unique<JisIndex>();
  IconvHandle euc_jp_ms("EUC-JP-MS");
  for (std::size_t pointer = 0; pointer < 82 * 94; ++pointer) {
    const char triple[3] = {static_cast<char>(0x8F), static_cast<char>(0xA1 + pointer / 94),
                            static_cast<char>(0xA1 + pointer % 94)};
    const char32_t c = euc_jp_ms.ConvertOne(std::string_view(triple, 3));
    if (c != 0 && c < 0x10000 && !IsPrivateUse(c)) (*index)[pointer] = static_cast<char16_t>(c);
  }
  return index;
}

const JisIndex& Jis0208() {
  static std::once_flag once;
  static std::unique_ptr<JisIndex> index;
  std::call_once(once, [] { index = BuildJis0208(); });
  return *index;
}

const JisIndex& Jis0212() {
  static std::once_flag once;
  static std::unique_ptr<JisIndex> index;
  std::call_once(once, [] { index = BuildJis0212(); });
  return *index;
}

bool InRange(unsigned char b, unsigned char low, unsigned char high) {
  return b >= low && b <= high;
}

// How many bytes from p on are ASCII (markup mostly is), eight at a time.
std::size_t AsciiRunLength(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if ((word & 0x8080808080808080ULL) != 0) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

}  // namespace

std::string DecodeEucJp(std::string_view bytes) {
  const JisIndex& jis0208 = Jis0208();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::string out;
  out.reserve(n + n / 2);
  unsigned char lead = 0;
  bool jis0212 = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (lead == 0 && p[i] < 0x80) {
      const std::size_t run = AsciiRunLength(p + i, n - i);
      out.append(reinterpret_cast<const char*>(p + i), run);
      i += run - 1;
      continue;
    }
    const unsigned char b = p[i];
    if (lead == 0x8E && InRange(b, 0xA1, 0xDF)) {
      lead = 0;
      textutil::AppendUtf8(out, 0xFF61 - 0xA1 + b);
      continue;
    }
    if (lead == 0x8F && InRange(b, 0xA1, 0xFE)) {
      jis0212 = true;
      lead = b;
      continue;
    }
    if (lead != 0) {
      const unsigned char l = lead;
      lead = 0;
      char32_t c = 0;
      if (InRange(l, 0xA1, 0xFE) && InRange(b, 0xA1, 0xFE)) {
        const std::size_t pointer = (l - 0xA1) * 94 + (b - 0xA1);
        c = (jis0212 ? Jis0212() : jis0208)[pointer];
      }
      jis0212 = false;
      if (c != 0) {
        textutil::AppendUtf8(out, c);
        continue;
      }
      out.append(textutil::kReplacementCharacter);
      if (b < 0x80) --i;  // an ASCII byte is read again
      continue;
    }
    if (b < 0x80) {
      out.push_back(static_cast<char>(b));
    } else if (b == 0x8E || b == 0x8F || InRange(b, 0xA1, 0xFE)) {
      lead = b;
    } else {
      out.append(textutil::kReplacementCharacter);
    }
  }
  if (lead != 0) out.append(textutil::kReplacementCharacter);
  return out;
}

std::string DecodeIso2022Jp(std::string_view bytes) {
  enum class State { ascii, roman, katakana, lead_byte, trail_byte, escape_start, escape };
  const JisIndex& jis0208 = Jis0208();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::string out;
  out.reserve(n + n / 2);
  State state = State::ascii;
  State output_state = State::ascii;
  unsigned char lead = 0;
  bool output = false;  // the standard's "output flag": text since the last escape sequence
  const auto error = [&out] { out.append(textutil::kReplacementCharacter); };
  // i may step back: "prepend to the input" means read again.
  for (std::size_t i = 0; i <= n; ++i) {
    const bool end = i == n;
    const unsigned char b = end ? 0 : p[i];
    switch (state) {
      case State::ascii:
      case State::roman:
        if (end) return out;
        if (b == 0x1B) {
          state = State::escape_start;
        } else if (b <= 0x7F && b != 0x0E && b != 0x0F) {
          output = false;
          if (state == State::roman && b == 0x5C) {
            textutil::AppendUtf8(out, 0x00A5);
          } else if (state == State::roman && b == 0x7E) {
            textutil::AppendUtf8(out, 0x203E);
          } else {
            out.push_back(static_cast<char>(b));
          }
        } else {
          output = false;
          error();
        }
        break;
      case State::katakana:
        if (end) return out;
        if (b == 0x1B) {
          state = State::escape_start;
        } else {
          output = false;
          if (InRange(b, 0x21, 0x5F)) {
            textutil::AppendUtf8(out, 0xFF61 - 0x21 + b);
          } else {
            error();
          }
        }
        break;
      case State::lead_byte:
        if (end) return out;
        if (b == 0x1B) {
          state = State::escape_start;
        } else {
          output = false;
          if (InRange(b, 0x21, 0x7E)) {
            lead = b;
            state = State::trail_byte;
          } else {
            error();
          }
        }
        break;
      case State::trail_byte:
        if (b == 0x1B && !end) {
          state = State::escape_start;
          error();
        } else if (!end && InRange(b, 0x21, 0x7E)) {
          state = State::lead_byte;
          const char16_t c = jis0208[(lead - 0x21) * 94 + (b - 0x21)];
          if (c != 0) {
            textutil::AppendUtf8(out, c);
          } else {
            error();
          }
        } else {
          state = State::lead_byte;
          error();
          if (end) --i;  // the end is read again, in the lead byte state
        }
        break;
      case State::escape_start:
        if (!end && (b == 0x24 || b == 0x28)) {
          lead = b;
          state = State::escape;
        } else {
          --i;
          output = false;
          state = output_state;
          error();
        }
        break;
      case State::escape: {
        const unsigned char l = lead;
        lead = 0;
        bool known = true;
        State next = State::ascii;
        if (l == 0x28 && b == 0x42) {
          next = State::ascii;
        } else if (l == 0x28 && b == 0x4A) {
          next = State::roman;
        } else if (l == 0x28 && b == 0x49) {
          next = State::katakana;
        } else if (l == 0x24 && (b == 0x40 || b == 0x42)) {
          next = State::lead_byte;
        } else {
          known = false;
        }
        if (known && !end) {
          state = output_state = next;
          // Two escape sequences in a row: an error.
          if (output) error();
          output = true;
        } else {
          // Both bytes are read again, in the output state: step back to the first.
          i -= 2;
          output = false;
          state = output_state;
          error();
        }
        break;
      }
    }
  }
  return out;
}

}  // namespace htmldoc::detail
