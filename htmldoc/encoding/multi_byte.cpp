// Shift_JIS, EUC-KR, Big5, GBK and gb18030 through glibc iconv, with the Encoding Standard's error
// handling: how many bytes one error takes, and the few sequences whose meaning glibc's tables
// lack or give differently.
#include <cerrno>
#include <cstring>

#include "htmldoc/encoding/detail.h"
#include "textutil/utf8.h"

namespace htmldoc::detail {
namespace {

struct MultiByteEncoding {
  std::string_view name;
  const char* iconv_name;
  bool (*is_lead)(unsigned char);
  // How many bytes the error at p[0] takes (p[0] is not ASCII, n >= 1).
  std::size_t (*error_length)(const unsigned char* p, std::size_t n,
                              bool (*is_lead)(unsigned char));
  // The code point of a sequence at p[0] that glibc rejects but the standard maps (0: none); sets
  // `length` to its length.
  char32_t (*rescue)(const unsigned char* p, std::size_t n, std::size_t& length);
  // The code point the standard gives where glibc gives `c`.
  char32_t (*adjust)(char32_t c);
  // A pair glibc must not be given, and its code point (0: none): glibc's converter passes over
  // it without a character and reports an error at what follows, which would then be lost.
  unsigned char skipped_lead = 0;
  unsigned char skipped_trail = 0;
  char32_t skipped_code_point = 0;
};

bool IsAscii(unsigned char c) { return c < 0x80; }

// Shift_JIS (https://encoding.spec.whatwg.org/#shift_jis-decoder) is Windows-31J, glibc's CP932.
bool ShiftJisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
// EUC-KR (https://encoding.spec.whatwg.org/#euc-kr-decoder) is Windows 949 (UHC), glibc's CP949;
// Big5 is Big5-HKSCS; gb18030 and GBK share one decoder.
bool Lead81ToFe(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

// A lead byte and a trail byte that give no character: the trail is read again when it is ASCII.
std::size_t DoubleByteErrorLength(const unsigned char* p, std::size_t n,
                                  bool (*is_lead)(unsigned char)) {
  if (!is_lead(p[0])) return 1;
  return n >= 2 && !IsAscii(p[1]) ? 2 : 1;
}

// https://encoding.spec.whatwg.org/#gb18030-decoder: a four-byte form whose third or fourth byte
// is out of range gives back all but its first byte.
std::size_t Gb18030ErrorLength(const unsigned char* p, std::size_t n,
                               bool (*is_lead)(unsigned char)) {
  if (!is_lead(p[0]) || n < 2) return 1;
  if (p[1] >= 0x30 && p[1] <= 0x39) {
    if (n < 4 || !Lead81ToFe(p[2]) || p[3] < 0x30 || p[3] > 0x39) return 1;
    return 4;
  }
  return IsAscii(p[1]) ? 1 : 2;
}

char32_t NoRescue(const unsigned char*, std::size_t, std::size_t&) { return 0; }

char32_t ShiftJisRescue(const unsigned char* p, std::size_t, std::size_t& length) {
  if (p[0] != 0x80) return 0;
  length = 1;
  return 0x80;
}

char32_t Gb18030Rescue(const unsigned char* p, std::size_t, std::size_t& length) {
  if (p[0] != 0x80) return 0;
  length = 1;
  return 0x20AC;
}

char32_t Big5Rescue(const unsigned char* p, std::size_t n, std::size_t& length) {
  if (n < 2 || p[0] != 0xA3 || p[1] != 0xE1) return 0;
  length = 2;
  return 0x20AC;
}

char32_t Same(char32_t c) { return c; }

// glibc reads the lone byte 0x80 as U+0080; in Big5 it is an error.
char32_t Big5Adjust(char32_t c) { return c == 0x80 ? 0xFFFD : c; }

constexpr MultiByteEncoding kEncodings[] = {
    {"Shift_JIS", "CP932", ShiftJisLead, DoubleByteErrorLength, ShiftJisRescue, Same},
    // https://encoding.spec.whatwg.org/#index-euc-kr has 0xA2E8 (U+327E, added to KS X 1001 in
    // 2002), which glibc's CP949 maps only at the end of its input.
    {"EUC-KR", "CP949", Lead81ToFe, DoubleByteErrorLength, NoRescue, Same, 0xA2, 0xE8, 0x327E},
    {"Big5", "BIG5-HKSCS", Lead81ToFe, DoubleByteErrorLength, Big5Rescue, Big5Adjust},
    {"GBK", "GB18030", Lead81ToFe, Gb18030ErrorLength, Gb18030Rescue, Same},
    {"gb18030", "GB18030", Lead81ToFe, Gb18030ErrorLength, Gb18030Rescue, Same},
};

class Decoder {
 public:
  Decoder(std::string_view bytes, const MultiByteEncoding& encoding, std::string& out)
      : p_(reinterpret_cast<const unsigned char*>(bytes.data())),
        n_(bytes.size()),
        encoding_(encoding),
        iconv_(encoding.iconv_name),
        out_(out) {}

  // ASCII bytes are the same in all these encodings and can only stand alone or be a trail byte.
  // So after two ASCII bytes in a row a character has ended: the input is cut there into ASCII
  // runs, copied as they are, and the runs between them, which iconv converts.
  void Run() {
    out_.reserve(n_ + n_ / 2);
    std::size_t i = 0;
    while (i < n_) {
      std::size_t ascii_end = i;
      while (ascii_end < n_ && IsAscii(p_[ascii_end])) ++ascii_end;
      out_.append(reinterpret_cast<const char*>(p_ + i), ascii_end - i);
      if (ascii_end == n_) break;
      std::size_t end = ascii_end + 1;
      while (end < n_ && !(IsAscii(p_[end - 1]) && IsAscii(p_[end]))) ++end;
      ConvertRunAroundSkippedPair(ascii_end, end);
      i = end;
    }
  }

 private:
  // The run converted in parts, the encoding's skipped pair (where it starts a character) decoded
  // here between them. A lead byte starts a character of two bytes unless an ASCII byte follows
  // it (which the standard's decoders read again), so the characters are found without glibc.
  void ConvertRunAroundSkippedPair(std::size_t begin, std::size_t end) {
    if (encoding_.skipped_code_point == 0) return ConvertRun(begin, end);
    std::size_t from = begin;
    for (std::size_t i = begin; i < end;) {
      if (!encoding_.is_lead(p_[i]) || i + 1 == end || IsAscii(p_[i + 1])) {
        ++i;
        continue;
      }
      if (p_[i] == encoding_.skipped_lead && p_[i + 1] == encoding_.skipped_trail) {
        if (from < i) ConvertRun(from, i);
        textutil::AppendUtf8(out_, encoding_.skipped_code_point);
        from = i + 2;
      }
      i += 2;
    }
    if (from < end) ConvertRun(from, end);
  }

  void ConvertRun(std::size_t begin, std::size_t end) {
    iconv_.Reset();
    char* in = const_cast<char*>(reinterpret_cast<const char*>(p_ + begin));
    std::size_t in_left = end - begin;
    while (in_left > 0) {
      char* out_ptr = reinterpret_cast<char*>(buffer_);
      std::size_t out_left = sizeof buffer_;
      const std::size_t result = iconv(iconv_.get(), &in, &in_left, &out_ptr, &out_left);
      const int error = result == static_cast<std::size_t>(-1) ? errno : 0;
      Flush((sizeof buffer_ - out_left) / sizeof(char32_t));
      if (error == 0 || error == E2BIG) continue;
      const auto* at = reinterpret_cast<const unsigned char*>(in);
      const std::size_t position = at - p_;
      std::size_t length = 1;
      if (error == EINVAL && end == n_) {
        // Cut short by the end of the input: one error.
        length = in_left;
        out_.append(textutil::kReplacementCharacter);
      } else if (char32_t rescued = encoding_.rescue(at, n_ - position, length); rescued != 0) {
        textutil::AppendUtf8(out_, rescued);
      } else {
        // EILSEQ, or EINVAL where a run ends inside a four-byte gb18030 form that the following
        // ASCII bytes break.
        length = std::min(encoding_.error_length(at, n_ - position, encoding_.is_lead), in_left);
        out_.append(textutil::kReplacementCharacter);
      }
      in += length;
      in_left -= length;
      iconv_.Reset();
    }
  }

  void Flush(std::size_t count) {
    for (std::size_t k = 0; k < count; ++k)
      textutil::AppendUtf8(out_, encoding_.adjust(buffer_[k]));
  }

  const unsigned char* p_;
  std::size_t n_;
  const MultiByteEncoding& encoding_;
  IconvHandle iconv_;
  std::string& out_;
  char32_t buffer_[2048];
};

}  // namespace

bool DecodeMultiByte(std::string_view bytes, std::string_view encoding, std::string& out) {
  for (const MultiByteEncoding& e : kEncodings) {
    if (e.name == encoding) {
      out.clear();
      Decoder(bytes, e, out).Run();
      return true;
    }
  }
  return false;
}

}  // namespace htmldoc::detail
