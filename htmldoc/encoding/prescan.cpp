// The HTML Standard's prescan for a <meta> encoding declaration
// (https://html.spec.whatwg.org/multipage/parsing.html#prescan-a-byte-stream-to-determine-its-encoding),
// and the same scan over a whole document for the late <meta> a tree builder would act on.
#include <bit>
#include <cstdint>
#include <cstring>

#include "htmldoc/encoding/detail.h"
#include "htmldoc/encoding/encoding.h"
#include "textutil/ascii.h"

namespace htmldoc {
namespace {

// https://html.spec.whatwg.org/multipage/urls-and-fetching.html#algorithm-for-extracting-a-character-encoding-from-a-meta-element
std::optional<std::string_view> ExtractFromMetaContent(std::string_view s) {
  std::size_t position = 0;
  while (true) {
    const std::size_t found = textutil::FindIgnoringAsciiCase(s, "charset", position);
    if (found == std::string_view::npos) return std::nullopt;
    position = found + 7;
    while (position < s.size() && textutil::IsAsciiWhitespace(s[position])) ++position;
    if (position >= s.size() || s[position] != '=') continue;  // look for the next "charset"
    ++position;
    while (position < s.size() && textutil::IsAsciiWhitespace(s[position])) ++position;
    if (position >= s.size()) return std::nullopt;
    const char c = s[position];
    if (c == '"' || c == '\'') {
      const std::size_t close = s.find(c, position + 1);
      if (close == std::string_view::npos) return std::nullopt;
      return EncodingForLabel(s.substr(position + 1, close - position - 1));
    }
    std::size_t end = position;
    while (end < s.size() && !textutil::IsAsciiWhitespace(s[end]) && s[end] != ';') ++end;
    return EncodingForLabel(s.substr(position, end - position));
  }
}

// The last steps of the prescan's <meta> branch, and of "change the encoding".
std::string_view AsDeclared(std::string_view encoding) {
  if (encoding == "UTF-16BE" || encoding == "UTF-16LE") return "UTF-8";
  if (encoding == "x-user-defined") return "windows-1252";
  return encoding;
}

// https://html.spec.whatwg.org/multipage/parsing.html#concept-get-xml-encoding-when-sniffing
std::optional<std::string_view> XmlDeclarationEncoding(std::string_view s) {
  if (!s.starts_with("<?xml")) return std::nullopt;
  const std::size_t declaration_end = s.find('>');
  if (declaration_end == std::string_view::npos) return std::nullopt;
  s = s.substr(0, declaration_end);
  std::size_t position = textutil::FindIgnoringAsciiCase(s, "encoding", 5);
  if (position == std::string_view::npos) return std::nullopt;
  position += 8;
  const auto skip_controls = [&] {
    while (position < s.size() && static_cast<unsigned char>(s[position]) <= 0x20) ++position;
  };
  skip_controls();
  if (position >= s.size() || s[position] != '=') return std::nullopt;
  ++position;
  skip_controls();
  if (position >= s.size() || (s[position] != '"' && s[position] != '\'')) return std::nullopt;
  const std::size_t close = s.find(s[position], position + 1);
  if (close == std::string_view::npos) return std::nullopt;
  const std::string_view label = s.substr(position + 1, close - position - 1);
  for (char c : label) {
    if (static_cast<unsigned char>(c) <= 0x20) return std::nullopt;
  }
  const auto encoding = EncodingForLabel(label);
  if (encoding && (*encoding == "UTF-16BE" || *encoding == "UTF-16LE")) return "UTF-8";
  return encoding;
}

// The elements whose content the tokenizer reads as text, where a <meta> is no element.
constexpr std::string_view kRawTextElements[] = {
    "iframe", "noembed", "noframes", "plaintext", "script", "style", "textarea", "title", "xmp"};

class Scanner {
 public:
  // `skip_raw_text`: step over the content of raw text elements, as a tree builder sees the
  // document; `stop_after`: no declaration starts after this position.
  Scanner(std::string_view bytes, bool skip_raw_text, std::size_t stop_after)
      : s_(bytes), skip_raw_text_(skip_raw_text), stop_after_(stop_after) {}

  // The declared encoding; nullopt when the bytes run out first.
  std::optional<std::string_view> Run() {
    while (position_ < s_.size() && position_ <= stop_after_) {
      if (s_[position_] != '<') {
        // Only '<' starts anything: jump to the next one.
        const void* next = std::memchr(s_.data() + position_, '<', s_.size() - position_);
        if (next == nullptr) return std::nullopt;
        position_ = static_cast<const char*>(next) - s_.data();
        continue;
      }
      const std::string_view rest = s_.substr(position_);
      if (rest.starts_with("<!--")) {
        // The "-->" may share its hyphens with the "<!--".
        const std::size_t end = s_.find("-->", position_ + 2);
        if (end == std::string_view::npos) return std::nullopt;
        position_ = end + 3;
      } else if (rest.size() >= 6 && textutil::StartsWithIgnoringAsciiCase(rest, "<meta") &&
                 (textutil::IsAsciiWhitespace(rest[5]) || rest[5] == '/')) {
        position_ += 5;
        const auto declared = Meta();
        if (declared) return declared;
        if (out_of_bytes_) return std::nullopt;
        ++position_;
      } else if (rest.size() >= 2 &&
                 (textutil::IsAsciiAlpha(rest[1]) ||
                  (rest.size() >= 3 && rest[1] == '/' && textutil::IsAsciiAlpha(rest[2])))) {
        if (!Tag(rest[1] != '/')) return std::nullopt;
      } else if (rest.starts_with("<!") || rest.starts_with("</") || rest.starts_with("<?")) {
        const std::size_t end = s_.find('>', position_ + 1);
        if (end == std::string_view::npos) return std::nullopt;
        position_ = end + 1;
      } else {
        ++position_;
      }
    }
    return std::nullopt;
  }

 private:
  enum class Got { attribute, none, out_of_bytes };

  bool AtEnd() const { return position_ >= s_.size(); }
  unsigned char Byte() const { return static_cast<unsigned char>(s_[position_]); }

  // The prescan's <meta> branch, position_ at the space or slash after "<meta". On return
  // without an encoding, position_ is at the tag's '>' (or out_of_bytes_ is set).
  std::optional<std::string_view> Meta() {
    bool seen_http_equiv = false;
    bool seen_content = false;
    bool seen_charset = false;
    bool got_pragma = false;
    enum class NeedPragma { unset, yes, no } need_pragma = NeedPragma::unset;
    bool charset_set = false;  // "charset" is no longer null (it may be failure)
    std::optional<std::string_view> charset;
    while (true) {
      const Got got = GetAttribute(/*collect=*/true);
      if (got == Got::out_of_bytes) {
        out_of_bytes_ = true;
        return std::nullopt;
      }
      if (got == Got::none) break;
      // Only these three names matter, so only their repeats need noticing.
      if (name_ == "http-equiv") {
        if (seen_http_equiv) continue;
        seen_http_equiv = true;
        if (value_ == "content-type") got_pragma = true;
      } else if (name_ == "content") {
        if (seen_content) continue;
        seen_content = true;
        if (!charset_set) {
          if (const auto extracted = ExtractFromMetaContent(value_)) {
            charset = extracted;
            charset_set = true;
            need_pragma = NeedPragma::yes;
          }
        }
      } else if (name_ == "charset") {
        if (seen_charset) continue;
        seen_charset = true;
        charset = EncodingForLabel(value_);
        charset_set = true;
        need_pragma = NeedPragma::no;
      }
    }
    if (need_pragma == NeedPragma::unset) return std::nullopt;
    if (need_pragma == NeedPragma::yes && !got_pragma) return std::nullopt;
    if (!charset) return std::nullopt;
    return AsDeclared(*charset);
  }

  // A start or end tag other than <meta>, position_ at its '<'. False when the bytes run out.
  bool Tag(bool start_tag) {
    const std::size_t name_begin = position_ + (start_tag ? 1 : 2);
    while (!AtEnd() && !textutil::IsAsciiWhitespace(Byte()) && Byte() != '>') ++position_;
    if (AtEnd()) return false;
    std::size_t name_end = name_begin;
    while (name_end < position_ && s_[name_end] != '/') ++name_end;
    Got got;
    while ((got = GetAttribute(/*collect=*/false)) == Got::attribute) {
    }
    if (got == Got::out_of_bytes) return false;
    ++position_;  // past '>'
    if (start_tag && skip_raw_text_)
      return SkipRawText(s_.substr(name_begin, name_end - name_begin));
    return true;
  }

  // After the start tag of a raw text element, on to its end tag. False when there is none: the
  // rest of the document is text.
  bool SkipRawText(std::string_view tag_name) {
    for (std::string_view element : kRawTextElements) {
      if (!textutil::EqualsIgnoringAsciiCase(tag_name, element)) continue;
      if (element == "plaintext") return false;
      for (std::size_t at = s_.find("</", position_); at != std::string_view::npos;
           at = s_.find("</", at + 2)) {
        const std::size_t after = at + 2 + element.size();
        if (after < s_.size() &&
            textutil::EqualsIgnoringAsciiCase(s_.substr(at + 2, element.size()), element) &&
            (textutil::IsAsciiWhitespace(s_[after]) || s_[after] == '/' || s_[after] == '>')) {
          position_ = at;
          return true;
        }
      }
      return false;
    }
    return true;
  }

  // https://html.spec.whatwg.org/multipage/parsing.html#concept-get-attributes-when-sniffing
  // Names and values go to name_ and value_, ASCII lower-cased, when `collect`.
  Got GetAttribute(bool collect) {
    while (!AtEnd() && (textutil::IsAsciiWhitespace(Byte()) || Byte() == '/')) ++position_;
    if (AtEnd()) return Got::out_of_bytes;
    if (Byte() == '>') return Got::none;
    name_.clear();
    value_.clear();
    std::size_t name_length = 0;
    // The name.
    while (true) {
      if (AtEnd()) return Got::out_of_bytes;
      const unsigned char c = Byte();
      if (c == '=' && name_length > 0) {
        ++position_;
        return Value(collect);
      }
      if (textutil::IsAsciiWhitespace(c)) break;
      if (c == '/' || c == '>') return Got::attribute;
      if (collect) name_.push_back(textutil::ToAsciiLower(c));
      ++name_length;
      ++position_;
    }
    // Spaces between the name and a possible '='.
    while (!AtEnd() && textutil::IsAsciiWhitespace(Byte())) ++position_;
    if (AtEnd()) return Got::out_of_bytes;
    if (Byte() != '=') return Got::attribute;
    ++position_;
    return Value(collect);
  }

  Got Value(bool collect) {
    while (!AtEnd() && textutil::IsAsciiWhitespace(Byte())) ++position_;
    if (AtEnd()) return Got::out_of_bytes;
    const unsigned char c = Byte();
    if (c == '"' || c == '\'') {
      const std::size_t close = s_.find(static_cast<char>(c), position_ + 1);
      if (close == std::string_view::npos) return Got::out_of_bytes;
      if (collect) {
        value_.assign(s_.substr(position_ + 1, close - position_ - 1));
        for (char& v : value_) v = textutil::ToAsciiLower(v);
      }
      position_ = close + 1;
      return Got::attribute;
    }
    if (c == '>') return Got::attribute;
    while (true) {
      if (collect) value_.push_back(textutil::ToAsciiLower(Byte()));
      ++position_;
      if (AtEnd()) return Got::out_of_bytes;
      if (textutil::IsAsciiWhitespace(Byte()) || Byte() == '>') return Got::attribute;
    }
  }

  std::string_view s_;
  bool skip_raw_text_;
  std::size_t stop_after_;
  std::size_t position_ = 0;
  bool out_of_bytes_ = false;
  std::string name_;
  std::string value_;
};

// Bit 7 of each byte of the result is set where the byte of `word` equals `byte` (any ASCII case;
// `byte` is a lower-case letter).
std::uint64_t BytesEqualIgnoringCase(std::uint64_t word, unsigned char byte) {
  constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
  const std::uint64_t x = (word | 0x2020202020202020ULL) ^ (0x0101010101010101ULL * byte);
  // A byte of x is zero exactly where the bytes match; this sets bit 7 of every non-zero byte.
  return ~(((x & kLow7) + kLow7) | x | kLow7);
}

// The 8 bytes at p, the first in the lowest bits.
std::uint64_t LoadLittleEndian(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// Where the last "charset" (any case) starts, or npos: no declaration can start after it.
// Looks for the pair "et" eight bytes at a time (windows overlap by one byte), then checks the
// word before it.
std::size_t LastCharsetWord(std::string_view s) {
  constexpr std::string_view kWord = "charset";
  std::size_t last = std::string_view::npos;
  const auto check = [&](std::size_t t_at) {  // s[t_at] is the 't'
    if (t_at + 1 >= kWord.size() &&
        textutil::EqualsIgnoringAsciiCase(s.substr(t_at + 1 - kWord.size(), kWord.size()), kWord)) {
      last = t_at + 1 - kWord.size();
    }
  };
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 7) {
    const std::uint64_t word = LoadLittleEndian(s.data() + i);
    // Bit 7 of byte k: an 'e' at k and a 't' at k + 1.
    std::uint64_t pairs =
        BytesEqualIgnoringCase(word, 'e') & (BytesEqualIgnoringCase(word, 't') >> 8);
    for (; pairs != 0; pairs &= pairs - 1) check(i + std::countr_zero(pairs) / 8 + 1);
  }
  for (; i + 1 < s.size(); ++i) {
    if ((s[i] | 0x20) == 'e' && (s[i + 1] | 0x20) == 't') check(i + 1);
  }
  return last;
}

}  // namespace

std::optional<std::string_view> PrescanForEncoding(std::string_view bytes) {
  bytes = bytes.substr(0, std::min(bytes.size(), kPrescanLength));
  // UTF-16 XML declarations: "<?x" in UTF-16.
  if (bytes.starts_with(std::string_view("<\0?\0x\0", 6))) return "UTF-16LE";
  if (bytes.starts_with(std::string_view("\0<\0?\0x", 6))) return "UTF-16BE";
  if (auto found = Scanner(bytes, /*skip_raw_text=*/false, bytes.size()).Run()) return found;
  return XmlDeclarationEncoding(bytes);
}

std::optional<std::string_view> MetaDeclaredEncoding(std::string_view body) {
  if (auto found = PrescanForEncoding(body)) return found;
  const std::size_t last_word = LastCharsetWord(body);
  if (last_word == std::string_view::npos) return std::nullopt;
  return Scanner(body, /*skip_raw_text=*/true, last_word).Run();
}

}  // namespace htmldoc
