// UTF-16LE and UTF-16BE, decoded by hand (https://encoding.spec.whatwg.org/#shared-utf-16-decoder).
#include "htmldoc/encoding/detail.h"
#include "textutil/utf8.h"

namespace htmldoc::detail {

std::string DecodeUtf16(std::string_view bytes, bool big_endian) {
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t pairs = bytes.size() / 2;
  char32_t lead_surrogate = 0;
  for (std::size_t i = 0; i < pairs; ++i) {
    const unsigned char first = p[2 * i];
    const unsigned char second = p[2 * i + 1];
    const char32_t unit = big_endian ? (first << 8 | second) : (second << 8 | first);
    if (lead_surrogate != 0) {
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        textutil::AppendUtf8(out, 0x10000 + ((lead_surrogate - 0xD800) << 10) + (unit - 0xDC00));
        lead_surrogate = 0;
        continue;
      }
      // A lead surrogate without its trail: an error, and this unit is read afresh.
      out.append(textutil::kReplacementCharacter);
      lead_surrogate = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      lead_surrogate = unit;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out.append(textutil::kReplacementCharacter);
    } else {
      textutil::AppendUtf8(out, unit);
    }
  }
  // A lone lead surrogate or an odd byte at the end: one error.
  if (lead_surrogate != 0 || bytes.size() % 2 != 0) out.append(textutil::kReplacementCharacter);
  return out;
}

}  // namespace htmldoc::detail
