// Character decoding of a downloaded page: which encoding its bytes are in, and the bytes turned
// into UTF-8 text for the tokenizer. Encodings are named as the WHATWG Encoding Standard names
// them (https://encoding.spec.whatwg.org/#names-and-labels); the legacy decoders and encoders are
// its algorithms over its indexes, which the build generates into constant tables (indexes.h).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "weburl/url.h"

namespace htmldoc {

// Our own name (not a WHATWG label) for "each byte is the code point of the same number": the
// strict ISO-8859-1, used when nothing decides the encoding and the body is not valid UTF-8.
inline constexpr std::string_view kBytesAsCodePoints = "x-bytes-as-code-points";

// How many bytes the prescan reads (the HTML Standard encourages 1024).
inline constexpr std::size_t kPrescanLength = 1024;

// The Encoding Standard's "get an encoding": the canonical name ("UTF-8", "windows-1252",
// "Shift_JIS", ...) of the encoding a label names, ASCII whitespace around it and ASCII case
// ignored; nullopt for an unknown label. https://encoding.spec.whatwg.org/#concept-encoding-get
std::optional<std::string_view> EncodingForLabel(std::string_view label);

// True when the bytes are valid UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// The encoding a byte order mark at the start names: "UTF-8" (EF BB BF), "UTF-16BE" (FE FF),
// "UTF-16LE" (FF FE).
std::optional<std::string_view> EncodingFromBom(std::string_view bytes);

// The HTML Standard's prescan of the first kPrescanLength bytes for a <meta> declaration (or an
// XML declaration).
// https://html.spec.whatwg.org/multipage/parsing.html#prescan-a-byte-stream-to-determine-its-encoding
std::optional<std::string_view> PrescanForEncoding(std::string_view bytes);

// The encoding a <meta> of a whole HTML document declares: the prescan's answer, else the first
// declaration further on outside raw text elements. A browser's tree builder changes the encoding
// (and parses again) when it meets such a late <meta>
// (https://html.spec.whatwg.org/multipage/parsing.html#changing-the-encoding-while-parsing);
// holding the whole body, we find it before decoding.
std::optional<std::string_view> MetaDeclaredEncoding(std::string_view body);

// The charset parameter of a Content-Type header value, as written (quotes removed); empty when
// there is none or the value is not a valid MIME type.
// https://mimesniff.spec.whatwg.org/#parse-a-mime-type
std::string_view ContentTypeCharset(std::string_view content_type);

// True when the MIME type's essence (ASCII case ignored) is text/html, text/html-sandboxed or
// application/xhtml+xml.
bool IsHtmlMimeType(std::string_view content_type);

// The encoding the page itself or its header declares, in this order: a byte order mark; for
// HTML types, MetaDeclaredEncoding; the Content-Type charset when it names a known encoding.
// Unknown labels are passed over; nullopt when nothing declares one.
std::optional<std::string_view> DeclaredEncoding(std::string_view body,
                                                 std::string_view content_type);

// DeclaredEncoding, else "UTF-8" when the whole body is valid UTF-8, else kBytesAsCodePoints.
std::string_view DetermineEncoding(std::string_view body, std::string_view content_type);

// A page's text: its bytes as UTF-8, decoded in the encoding DetermineEncoding picks, without
// the byte order mark.
class PageText {
 public:
  std::string_view view() const { return decoded_ ? std::string_view(*decoded_) : bytes_; }
  // The encoding it was decoded in: DetermineEncoding's answer.
  std::string_view encoding() const { return encoding_; }

 private:
  friend PageText DecodeBody(std::string_view body, std::string_view content_type);

  // The encoding a document in `encoding` (a canonical name, a label or kBytesAsCodePoints) gives
  // the URL parser for the queries of its addresses: the Encoding Standard's encoder, reading the
  // same indexes as this folder's decoder; nullptr where the output encoding is UTF-8 (UTF-8
  // itself, UTF-16 and replacement: https://encoding.spec.whatwg.org/#get-an-output-encoding).
  // Throws std::invalid_argument for an unknown name.
  std::unique_ptr<weburl::QueryEncoding> QueryEncodingFor(std::string_view encoding);
  std::string_view encoding_;
  std::string_view bytes_;
  std::optional<std::string> decoded_;
};

// The body as text. A body that already is its text (valid UTF-8 without a byte order mark, in
// UTF-8 or undeclared) is not copied: the text views it, and the body must outlive the text.
PageText DecodeBody(std::string_view body, std::string_view content_type);

// The encoding a document in `encoding` (a canonical name, a label or kBytesAsCodePoints) gives
// the URL parser for the queries of its addresses: the Encoding Standard's encoder, reading the
// same indexes as this folder's decoder; nullptr where the output encoding is UTF-8 (UTF-8 itself,
// UTF-16 and replacement: https://encoding.spec.whatwg.org/#get-an-output-encoding). Throws
// std::invalid_argument for an unknown name.
std::unique_ptr<weburl::QueryEncoding> QueryEncodingFor(std::string_view encoding);

}  // namespace htmldoc
