// EUC-JP and ISO-2022-JP, decoded by the Encoding Standard's state machines over its JIS X 0208
// and JIS X 0212 indexes.
#include <cstdint>
#include <span>

#include "htmldoc/encoding/detail.h"
#include "htmldoc/encoding/indexes.h"
#include "textutil/utf8.h"

namespace htmldoc::detail {
namespace {

bool InRange(unsigned char b, unsigned char low, unsigned char high) {
  return b >= low && b <= high;
}

}  // namespace

// The lead variable holds a pending first byte and is 0 between characters; jis0212 says which
// index the pending pair belongs to. Malformed input is not reported to the caller: it becomes
// U+FFFD in the text and decoding goes on.
std::string DecodeEucJp(std::string_view bytes) {
  const std::span<const char16_t> jis0208 = Jis0208Index();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::string out;
  // A two-byte character takes at most three bytes in UTF-8, hence one and a half times the input.
  // It is only a hint: a stray byte grows from one byte to three, and the string then reallocates.
  out.reserve(n + n / 2);
  unsigned char lead = 0;
  bool jis0212 = false;
  for (std::size_t i = 0; i < n; ++i) {
    if (lead == 0 && p[i] < 0x80) {
      const std::size_t run = AsciiRunLength(p + i, n - i);
      out.append(reinterpret_cast<const char*>(p + i), run);
      // Leaves i on the last byte of the run, since the loop's own ++i steps past it.
      i += run - 1;
      continue;
    }
    const unsigned char b = p[i];
    if (lead == 0x8E && InRange(b, 0xA1, 0xDF)) {
      lead = 0;
      // Half-width katakana lie in the same order in both sets, so an offset is enough: 0x8E 0xB1
      // gives 0xFF61 + 0x10 = U+FF71.
      textutil::AppendUtf8(out, 0xFF61 - 0xA1 + b);
      continue;
    }
    if (lead == 0x8F && InRange(b, 0xA1, 0xFE)) {
      // A three-byte character: 0x8F only picks the index, and the second byte takes its place as
      // lead, so the third byte completes an ordinary pair below.
      jis0212 = true;
      lead = b;
      continue;
    }
    if (lead != 0) {
      const unsigned char l = lead;
      lead = 0;
      char32_t c = 0;
      if (InRange(l, 0xA1, 0xFE) && InRange(b, 0xA1, 0xFE)) {
        // Rows of 94 cells: 0xB0 0xA1 gives 15 * 94 + 0 = 1410.
        const std::size_t pointer = (l - 0xA1) * 94 + (b - 0xA1);
        c = IndexCodePoint(jis0212 ? Jis0212Index() : jis0208, pointer);
      }
      // Reset on failure as well, or the next two-byte character would be looked up in the wrong
      // index.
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
  // Input that stops inside a character still leaves a mark for it.
  if (lead != 0) out.append(textutil::kReplacementCharacter);
  return out;
}

std::string DecodeIso2022Jp(std::string_view bytes) {
  enum class State { ascii, roman, katakana, lead_byte, trail_byte, escape_start, escape };
  const std::span<const char16_t> jis0208 = Jis0208Index();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  std::string out;
  out.reserve(n + n / 2);
  State state = State::ascii;
  // The character set chosen by the last accepted escape sequence, to which a broken escape falls
  // back. The state variable itself also passes through the escape states, so it can't serve for
  // this.
  State output_state = State::ascii;
  unsigned char lead = 0;
  bool output = false;  // the standard's "output flag": text since the last escape sequence
  const auto error = [&out] { out.append(textutil::kReplacementCharacter); };
  // i may step back: "prepend to the input" means read again.
  for (std::size_t i = 0; i <= n; ++i) {
    // The loop makes one extra pass at i == n, with b as 0, so that a state holding unfinished
    // input can emit its error before the text is returned. Each state must test end before it
    // trusts b.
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
          // The roman set differs from ASCII in two bytes only: 0x5C is the yen sign and 0x7E the
          // overline.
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
          // The escape byte is not read again: it cuts the character short and also starts the
          // next sequence.
          state = State::escape_start;
          error();
        } else if (!end && InRange(b, 0x21, 0x7E)) {
          state = State::lead_byte;
          const char32_t c = IndexCodePoint(jis0208, (lead - 0x21) * 94 + (b - 0x21));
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
          // Here lead keeps the second byte of the escape sequence, not half of a character.
          lead = b;
          state = State::escape;
        } else {
          // Only the escape byte is lost. The current byte, or the end, is read again in the state
          // that was active before it.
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
          // With ASCII active, ESC ( X gives U+FFFD and then the text "(X".
          known = false;
        }
        if (known && !end) {
          state = output_state = next;
          // Two escape sequences in a row: an error.
          if (output) error();
          // Stays true until a later byte is handled as text or as an error, so ESC ( B followed
          // directly by ESC ( J adds one U+FFFD, and the second sequence still takes effect.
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
