// An encoding's canonical name, and DecodeToUtf8: from the name to its decoder.
#include <stdexcept>

#include "htmldoc/encoding/detail.h"
#include "htmldoc/encoding/encoding.h"
#include "textutil/utf8.h"

namespace htmldoc::detail {

std::string_view CanonicalName(std::string_view encoding) {
  if (encoding == kBytesAsCodePoints) return encoding;
  // Every canonical name is also one of its encoding's labels.
  const auto found = EncodingForLabel(encoding);
  if (!found) throw std::invalid_argument("Unknown character encoding: " + std::string(encoding));
  return *found;
}

std::string DecodeToUtf8(std::string_view bytes, std::string_view encoding) {
  const std::string_view name = CanonicalName(encoding);
  if (const auto bom = EncodingFromBom(bytes); bom && *bom == name) {
    bytes.remove_prefix(name == "UTF-8" ? 3 : 2);
  }

  if (name == "UTF-8") return DecodeUtf8(bytes);
  if (name == "UTF-16LE") return DecodeUtf16(bytes, /*big_endian=*/false);
  if (name == "UTF-16BE") return DecodeUtf16(bytes, /*big_endian=*/true);
  // https://encoding.spec.whatwg.org/#replacement-decoder: it exists so that content in
  // encodings that could smuggle markup (ISO-2022-KR, HZ, ...) is never read.
  if (name == "replacement")
    return bytes.empty() ? "" : std::string(textutil::kReplacementCharacter);
  if (name == "EUC-JP") return DecodeEucJp(bytes);
  if (name == "ISO-2022-JP") return DecodeIso2022Jp(bytes);
  std::string out;
  if (DecodeSingleByte(bytes, name, out)) return out;
  if (DecodeMultiByte(bytes, name, out)) return out;
  throw std::logic_error("No decoder for " + std::string(name));
}

}  // namespace htmldoc::detail
