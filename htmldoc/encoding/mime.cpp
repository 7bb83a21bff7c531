// The charset parameter and the essence of a Content-Type value, as the MIME Sniffing Standard
// parses a MIME type (https://mimesniff.spec.whatwg.org/#parse-a-mime-type).
#include "htmldoc/encoding/detail.h"
#include "htmldoc/encoding/encoding.h"
#include "textutil/ascii.h"

namespace htmldoc {
namespace {

// https://fetch.spec.whatwg.org/#http-whitespace
bool IsHttpWhitespace(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

// https://mimesniff.spec.whatwg.org/#http-token-code-point
bool IsTokenCodePoint(char c) {
  if (textutil::IsAsciiAlphanumeric(c)) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool IsToken(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (!IsTokenCodePoint(c)) return false;
  }
  return true;
}

// https://mimesniff.spec.whatwg.org/#http-quoted-string-token-code-point
bool IsQuotedStringText(std::string_view s) {
  for (char c : s) {
    const auto u = static_cast<unsigned char>(c);
    // The unsigned cast lets bytes 0x80 to 0xFF pass; as signed char they would be negative and
    // fail the 0x20 test. An empty string passes too.
    if (!(u == '\t' || (u >= 0x20 && u != 0x7F))) return false;
  }
  return true;
}

std::string_view TrimHttpWhitespace(std::string_view s) {
  while (!s.empty() && IsHttpWhitespace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsHttpWhitespace(s.back())) s.remove_suffix(1);
  return s;
}

// The views point into the text given to Parse, so they last no longer than that buffer. When
// valid is false, type and subtype may still hold rejected text.
struct MimeType {
  bool valid = false;
  std::string_view type;
  std::string_view subtype;
  std::string_view charset;  // as written, quotes removed; empty when absent
};

MimeType Parse(std::string_view input) {
  MimeType mime;
  input = TrimHttpWhitespace(input);
  const std::size_t slash = input.find('/');
  if (slash == std::string_view::npos) return mime;
  mime.type = input.substr(0, slash);
  std::size_t position = slash + 1;
  std::size_t semicolon = std::min(input.find(';', position), input.size());
  mime.subtype = TrimHttpWhitespace(input.substr(position, semicolon - position));
  // Only the subtype was trimmed on its own: "text/html ;a=b" passes, while "text /html" fails on
  // the space in its type.
  if (!IsToken(mime.type) || !IsToken(mime.subtype)) return mime;
  mime.valid = true;
  position = semicolon;
  bool have_charset = false;
  // Each pass starts with position on a ';' and leaves it on the next one or at the end of the
  // input.
  while (position < input.size()) {
    ++position;  // past ';'
    while (position < input.size() && IsHttpWhitespace(input[position])) ++position;
    const std::size_t name_end = std::min(input.find_first_of(";=", position), input.size());
    const std::string_view name = input.substr(position, name_end - position);
    position = name_end;
    if (position < input.size()) {
      if (input[position] == ';') continue;
      ++position;  // past '='
    }
    if (position >= input.size()) break;
    std::string_view value;
    if (input[position] == '"') {
      // An HTTP quoted string; backslash escapes are kept as written.
      const std::size_t begin = position + 1;
      std::size_t end = begin;
      while (end < input.size() && input[end] != '"') end += input[end] == '\\' ? 2 : 1;
      // A backslash as the last byte steps end one past the input, so it is pulled back before
      // substr.
      end = std::min(end, input.size());
      value = input.substr(begin, end - begin);
      // Text between the closing quote and the next ';' is ignored: charset="utf-8"x still gives
      // utf-8.
      position = std::min(input.find(';', end), input.size());
    } else {
      const std::size_t end = std::min(input.find(';', position), input.size());
      value = TrimHttpWhitespace(input.substr(position, end - position));
      position = end;
      // An empty unquoted value does not claim the charset, so "charset=;charset=utf-8" gives
      // utf-8, whereas a quoted empty one does and leaves it empty.
      if (value.empty()) continue;
    }
    // The first acceptable charset wins. The name keeps trailing spaces, so "charset =utf-8" does
    // not match.
    if (!have_charset && textutil::EqualsIgnoringAsciiCase(name, "charset") &&
        IsQuotedStringText(value)) {
      mime.charset = value;
      have_charset = true;
    }
  }
  return mime;
}

}  // namespace

// An invalid type yields an empty view, as does a missing charset; a real one points into
// content_type.
std::string_view ContentTypeCharset(std::string_view content_type) {
  const MimeType mime = Parse(content_type);
  return mime.valid ? mime.charset : std::string_view();
}

bool IsHtmlMimeType(std::string_view content_type) {
  const MimeType mime = Parse(content_type);
  if (!mime.valid) return false;
  if (textutil::EqualsIgnoringAsciiCase(mime.type, "text")) {
    return textutil::EqualsIgnoringAsciiCase(mime.subtype, "html") ||
           textutil::EqualsIgnoringAsciiCase(mime.subtype, "html-sandboxed");
  }
  return textutil::EqualsIgnoringAsciiCase(mime.type, "application") &&
         textutil::EqualsIgnoringAsciiCase(mime.subtype, "xhtml+xml");
}

}  // namespace htmldoc
