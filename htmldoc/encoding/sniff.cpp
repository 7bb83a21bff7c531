// Which encoding a downloaded page is decoded in, and the decoding itself.
#include "htmldoc/encoding/detail.h"
#include "htmldoc/encoding/encoding.h"

namespace htmldoc {

// Picks the encoding of a page body and turns the body into UTF-8. A byte order mark wins, then
// for HTML types a declaration in the markup, then the Content-Type charset. With none of these,
// valid UTF-8 is taken as it is and other input is read byte by byte as code points. The decoding
// functions share that order but differ in how they hand back a body that is already text.
std::optional<std::string_view> EncodingFromBom(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return "UTF-8";
  if (bytes.starts_with("\xFE\xFF")) return "UTF-16BE";
  if (bytes.starts_with("\xFF\xFE")) return "UTF-16LE";
  return std::nullopt;
}

std::optional<std::string_view> DeclaredEncoding(std::string_view body,
                                                 std::string_view content_type) {
  if (auto bom = EncodingFromBom(body)) return bom;
  if (IsHtmlMimeType(content_type)) {
    if (auto meta = MetaDeclaredEncoding(body)) return meta;
  }
  return EncodingForLabel(ContentTypeCharset(content_type));
}

std::string_view DetermineEncoding(std::string_view body, std::string_view content_type) {
  if (auto declared = DeclaredEncoding(body, content_type)) return *declared;
  return IsValidUtf8(body) ? "UTF-8" : kBytesAsCodePoints;
}

PageText DecodeBody(std::string_view body, std::string_view content_type) {
  PageText text;
  const auto declared = DeclaredEncoding(body, content_type);
  // Checked once: valid UTF-8 is the text as it is.
  if ((!declared || (*declared == "UTF-8" && !EncodingFromBom(body))) && IsValidUtf8(body)) {
    text.encoding_ = "UTF-8";
    text.bytes_ = body;
  } else {
    text.encoding_ = declared.value_or(kBytesAsCodePoints);
    text.decoded_ = detail::DecodeToUtf8(body, text.encoding_);
  }
  return text;
}

}  // namespace htmldoc
