// Which encoding a downloaded page is decoded in, and the decoding itself.
#include "htmldoc/encoding/encoding.h"
#include "htmldoc/encoding/detail.h"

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

std::string DecodeBody(std::string_view body, std::string_view content_type) {
  if (auto declared = DeclaredEncoding(body, content_type)) return DecodeToUtf8(body, *declared);
  // Checked once: valid UTF-8 is the text as it is.
  if (IsValidUtf8(body)) return std::string(body);
  return DecodeToUtf8(body, kBytesAsCodePoints);
}

std::optional<std::string> DecodeUnlessAlreadyText(std::string_view body,
                                                   std::string_view content_type) {
  const auto declared = DeclaredEncoding(body, content_type);
  // A UTF-8 byte order mark rules out keeping the body unchanged, since its three bytes would stay
  // in the text.
  const bool as_utf8 = !declared || (*declared == "UTF-8" && !EncodingFromBom(body));
  if (as_utf8 && IsValidUtf8(body)) return std::nullopt;
  return DecodeToUtf8(body, declared.value_or(kBytesAsCodePoints));
}

std::string DecodeOwnedBody(std::string&& body, std::string_view content_type) {
  // The call only views body, so body can still be moved out below when nothing needed decoding.
  if (auto decoded = DecodeUnlessAlreadyText(body, content_type)) return std::move(*decoded);
  return std::move(body);
}

}  // namespace htmldoc
