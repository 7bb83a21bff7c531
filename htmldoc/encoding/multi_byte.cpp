// Shift_JIS, EUC-KR, Big5, GBK and gb18030: the Encoding Standard's decoders over its indexes.
// Each is a loop over the bytes with the decoder's state in locals; "prepend to the input" steps
// the loop back over the bytes to read again. Runs of ASCII between characters are copied whole.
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

bool IsAscii(unsigned char b) { return b < 0x80; }

void Error(std::string& out) { out.append(textutil::kReplacementCharacter); }

// The bytes' view the decoders share, and the ASCII run copy at p[i] (between characters).
struct Input {
  explicit Input(std::string_view bytes)
      : p(reinterpret_cast<const unsigned char*>(bytes.data())), n(bytes.size()) {}

  // Copies the ASCII run at i and leaves i on its last byte.
  void CopyAsciiRun(std::size_t& i, std::string& out) const {
    const std::size_t run = AsciiRunLength(p + i, n - i);
    out.append(reinterpret_cast<const char*>(p + i), run);
    i += run - 1;
  }

  const unsigned char* p;
  std::size_t n;
};

// https://encoding.spec.whatwg.org/#shift_jis-decoder
void DecodeShiftJis(Input in, std::string& out) {
  const std::span<const char16_t> jis0208 = Jis0208Index();
  unsigned char lead = 0;
  for (std::size_t i = 0; i < in.n; ++i) {
    const unsigned char b = in.p[i];
    if (lead != 0) {
      const unsigned char l = lead;
      lead = 0;
      const unsigned offset = b < 0x7F ? 0x40 : 0x41;
      const unsigned lead_offset = l < 0xA0 ? 0x81 : 0xC1;
      if (InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFC)) {
        const std::uint32_t pointer = (l - lead_offset) * 188 + b - offset;
        // The user-defined area, as private use.
        if (pointer >= 8836 && pointer <= 10715) {
          textutil::AppendUtf8(out, 0xE000 - 8836 + pointer);
          continue;
        }
        if (const char32_t c = IndexCodePoint(jis0208, pointer); c != 0) {
          textutil::AppendUtf8(out, c);
          continue;
        }
      }
      if (IsAscii(b)) --i;
      Error(out);
    } else if (IsAscii(b)) {
      in.CopyAsciiRun(i, out);
    } else if (b == 0x80) {
      textutil::AppendUtf8(out, 0x80);
    } else if (InRange(b, 0xA1, 0xDF)) {
      textutil::AppendUtf8(out, 0xFF61 - 0xA1 + b);
    } else if (InRange(b, 0x81, 0x9F) || InRange(b, 0xE0, 0xFC)) {
      lead = b;
    } else {
      Error(out);
    }
  }
  if (lead != 0) Error(out);
}

// https://encoding.spec.whatwg.org/#euc-kr-decoder
void DecodeEucKr(Input in, std::string& out) {
  const std::span<const char16_t> euc_kr = EucKrIndex();
  unsigned char lead = 0;
  for (std::size_t i = 0; i < in.n; ++i) {
    const unsigned char b = in.p[i];
    if (lead != 0) {
      const unsigned char l = lead;
      lead = 0;
      if (InRange(b, 0x41, 0xFE)) {
        if (const char32_t c = IndexCodePoint(euc_kr, (l - 0x81) * 190 + (b - 0x41)); c != 0) {
          textutil::AppendUtf8(out, c);
          continue;
        }
      }
      if (IsAscii(b)) --i;
      Error(out);
    } else if (IsAscii(b)) {
      in.CopyAsciiRun(i, out);
    } else if (InRange(b, 0x81, 0xFE)) {
      lead = b;
    } else {
      Error(out);
    }
  }
  if (lead != 0) Error(out);
}

// https://encoding.spec.whatwg.org/#big5-decoder
void DecodeBig5(Input in, std::string& out) {
  unsigned char lead = 0;
  for (std::size_t i = 0; i < in.n; ++i) {
    const unsigned char b = in.p[i];
    if (lead != 0) {
      const unsigned char l = lead;
      lead = 0;
      const unsigned offset = b < 0x7F ? 0x40 : 0x62;
      if (InRange(b, 0x40, 0x7E) || InRange(b, 0xA1, 0xFE)) {
        const std::uint32_t pointer = (l - 0x81) * 157 + (b - offset);
        // The four pointers that are two code points each (a letter and a combining mark).
        if (pointer == 1133 || pointer == 1135 || pointer == 1164 || pointer == 1166) {
          textutil::AppendUtf8(out, pointer < 1164 ? 0x00CA : 0x00EA);
          textutil::AppendUtf8(out, pointer == 1133 || pointer == 1164 ? 0x0304 : 0x030C);
          continue;
        }
        if (const char32_t c = Big5CodePoint(pointer); c != 0) {
          textutil::AppendUtf8(out, c);
          continue;
        }
      }
      if (IsAscii(b)) --i;
      Error(out);
    } else if (IsAscii(b)) {
      in.CopyAsciiRun(i, out);
    } else if (InRange(b, 0x81, 0xFE)) {
      lead = b;
    } else {
      Error(out);
    }
  }
  if (lead != 0) Error(out);
}

// https://encoding.spec.whatwg.org/#index-gb18030-ranges-code-point; 0 for none.
char32_t Gb18030RangesCodePoint(std::uint32_t pointer) {
  if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0;
  if (pointer == 7457) return 0xE7C7;
  if (pointer >= 189000) return 0x10000 + pointer - 189000;
  const std::span<const Gb18030Range> ranges = Gb18030Ranges();
  // The last range that starts at or before the pointer (the first starts at 0).
  std::size_t low = 0, high = ranges.size();
  while (high - low > 1) {
    const std::size_t middle = (low + high) / 2;
    (ranges[middle].pointer <= pointer ? low : high) = middle;
  }
  return ranges[low].code_point + pointer - ranges[low].pointer;
}

// https://encoding.spec.whatwg.org/#gb18030-decoder (GBK's too).
void DecodeGb18030(Input in, std::string& out) {
  const std::span<const char16_t> gb18030 = Gb18030Index();
  unsigned char first = 0, second = 0, third = 0;
  for (std::size_t i = 0; i < in.n; ++i) {
    const unsigned char b = in.p[i];
    if (third != 0) {
      if (!InRange(b, 0x30, 0x39)) {
        // second, third and this byte are read again.
        i -= 3;
        first = second = third = 0;
        Error(out);
        continue;
      }
      const std::uint32_t pointer = (first - 0x81) * (10 * 126 * 10) +
                                    (second - 0x30) * (10 * 126) + (third - 0x81) * 10 + b - 0x30;
      first = second = third = 0;
      if (const char32_t c = Gb18030RangesCodePoint(pointer); c != 0) {
        textutil::AppendUtf8(out, c);
      } else {
        Error(out);
      }
    } else if (second != 0) {
      if (InRange(b, 0x81, 0xFE)) {
        third = b;
        continue;
      }
      // second and this byte are read again.
      i -= 2;
      first = second = 0;
      Error(out);
    } else if (first != 0) {
      if (InRange(b, 0x30, 0x39)) {
        second = b;
        continue;
      }
      const unsigned char lead = first;
      first = 0;
      const unsigned offset = b < 0x7F ? 0x40 : 0x41;
      if (InRange(b, 0x40, 0x7E) || InRange(b, 0x80, 0xFE)) {
        if (const char32_t c = IndexCodePoint(gb18030, (lead - 0x81) * 190 + (b - offset));
            c != 0) {
          textutil::AppendUtf8(out, c);
          continue;
        }
      }
      if (IsAscii(b)) --i;
      Error(out);
    } else if (IsAscii(b)) {
      in.CopyAsciiRun(i, out);
    } else if (b == 0x80) {
      textutil::AppendUtf8(out, 0x20AC);
    } else if (InRange(b, 0x81, 0xFE)) {
      first = b;
    } else {
      Error(out);
    }
  }
  if (first != 0 || second != 0 || third != 0) Error(out);
}

}  // namespace

bool DecodeMultiByte(std::string_view bytes, std::string_view encoding, std::string& out) {
  void (*decode)(Input, std::string&) = nullptr;
  if (encoding == "Shift_JIS") decode = DecodeShiftJis;
  if (encoding == "EUC-KR") decode = DecodeEucKr;
  if (encoding == "Big5") decode = DecodeBig5;
  if (encoding == "GBK" || encoding == "gb18030") decode = DecodeGb18030;
  if (decode == nullptr) return false;
  out.clear();
  out.reserve(bytes.size() + bytes.size() / 2);
  decode(Input(bytes), out);
  return true;
}

}  // namespace htmldoc::detail
