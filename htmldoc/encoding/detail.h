// Internals of this folder's files (and of its tests): the decoder of each encoding, the glibc
// iconv handle.
#pragma once

#include <iconv.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace htmldoc::detail {

// The canonical name of `encoding` (a canonical name, a label, or kBytesAsCodePoints, which is its
// own); throws std::invalid_argument for an unknown one.
std::string_view CanonicalName(std::string_view encoding);

// The bytes decoded as `encoding` (a canonical name, a label, or kBytesAsCodePoints) into valid
// UTF-8; a byte order mark of that same encoding at the start is dropped. Each invalid or
// unmappable sequence becomes one U+FFFD and decoding goes on after it, as the Encoding
// Standard's decoders do. Throws std::invalid_argument for an unknown encoding name and
// std::runtime_error when glibc lacks the converter.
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

// Shift_JIS, EUC-KR, Big5, GBK and gb18030 through glibc iconv. False when `encoding` is none of
// them.
bool DecodeMultiByte(std::string_view bytes, std::string_view encoding, std::string& out);

// https://encoding.spec.whatwg.org/#euc-jp-decoder
std::string DecodeEucJp(std::string_view bytes);

// https://encoding.spec.whatwg.org/#iso-2022-jp-decoder
std::string DecodeIso2022Jp(std::string_view bytes);

// One glibc iconv conversion descriptor from `from` to UTF-32 in the machine's byte order,
// closed when the handle goes.
class IconvHandle {
 public:
  // Throws std::runtime_error when glibc has no converter for `from`.
  explicit IconvHandle(const char* from);
  ~IconvHandle();
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;

  iconv_t get() const { return descriptor_; }
  // Back to the initial shift state.
  void Reset() { iconv(descriptor_, nullptr, nullptr, nullptr, nullptr); }
  // The one code point `bytes` convert to, or 0 when they are invalid, incomplete or convert
  // to more or fewer than one code point.
  char32_t ConvertOne(std::string_view bytes);

 private:
  iconv_t descriptor_;
};

}  // namespace htmldoc::detail
