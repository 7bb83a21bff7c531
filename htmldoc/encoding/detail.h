// Internals of this folder's files (and of its tests): the decoder of each encoding.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace htmldoc::detail {

// The canonical name of `encoding` (a canonical name, a label, or kBytesAsCodePoints, which is its
// own); throws std::invalid_argument for an unknown one.
std::string_view CanonicalName(std::string_view encoding);

// The bytes decoded as `encoding` (a canonical name, a label, or kBytesAsCodePoints) into valid
// UTF-8; a byte order mark of that same encoding at the start is dropped. Each invalid or
// unmappable sequence becomes one U+FFFD and decoding goes on after it, as the Encoding
// Standard's decoders do. Throws std::invalid_argument for an unknown encoding name.
std::string DecodeToUtf8(std::string_view bytes, std::string_view encoding);

// The length of the longest prefix of `bytes` that is valid UTF-8 and ends between sequences.
std::size_t ValidUtf8Prefix(std::string_view bytes);

// The Encoding Standard's UTF-8 decoder (https://encoding.spec.whatwg.org/#utf-8-decoder):
// valid input is copied, each maximal subpart of an invalid sequence becomes one U+FFFD.
std::string DecodeUtf8(std::string_view bytes);

// https://encoding.spec.whatwg.org/#shared-utf-16-decoder
std::string DecodeUtf16(std::string_view bytes, bool big_endian);

// Single-byte encodings (https://encoding.spec.whatwg.org/#single-byte-decoder), x-user-defined
// and our bytes-as-code-points. False when `encoding` is none of them.
bool DecodeSingleByte(std::string_view bytes, std::string_view encoding, std::string& out);

// The code point of the byte 0x80 + pointer in one of those encodings (0: none).
char32_t SingleByteCodePoint(std::string_view encoding, std::uint32_t pointer);

// Shift_JIS, EUC-KR, Big5, GBK and gb18030, by the Encoding Standard's decoders over its indexes.
// False when `encoding` is none of them.
bool DecodeMultiByte(std::string_view bytes, std::string_view encoding, std::string& out);

// https://encoding.spec.whatwg.org/#euc-jp-decoder
std::string DecodeEucJp(std::string_view bytes);

// https://encoding.spec.whatwg.org/#iso-2022-jp-decoder
std::string DecodeIso2022Jp(std::string_view bytes);

// How many bytes from p on are ASCII (markup mostly is), eight at a time.
inline std::size_t AsciiRunLength(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, p + i, 8);
    if ((word & 0x8080808080808080ULL) != 0) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

}  // namespace htmldoc::detail
