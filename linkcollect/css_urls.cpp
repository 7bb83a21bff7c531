#include "linkcollect/css_urls.h"

#include <cstdint>
#include <optional>

#include "textutil/ascii.h"
#include "textutil/utf8.h"

namespace linkcollect {
namespace {

using textutil::IsAsciiDigit;
using textutil::IsAsciiHexDigit;

// A tokenizer of the kinds of token that finding addresses tells apart; section numbers are
// CSS Syntax Level 3's.
class CssTokenizer {
 public:
  enum class Type { end, whitespace, string, url, function, at_keyword, other };
  struct Token {
    Type type = Type::end;
    std::string value;  // strings, URLs; the name of functions and at-keywords
  };

  // 3.3 Preprocessing the input stream: newlines become LF, NUL U+FFFD.
  explicit CssTokenizer(std::string_view css) {
    text_.reserve(css.size());
    for (std::size_t i = 0; i < css.size(); ++i) {
      const char c = css[i];
      if (c == '\r') {
        text_ += '\n';
        if (i + 1 < css.size() && css[i + 1] == '\n') ++i;
      } else if (c == '\f') {
        text_ += '\n';
      } else if (c == '\0') {
        text_ += textutil::kReplacementCharacter;
      } else {
        text_ += c;
      }
    }
  }

  // 4.3.1 Consume a token.
  Token Next() {
    ConsumeComments();
    const int c = Peek(0);
    if (c < 0) return {};
    if (IsWhitespace(c)) {
      while (IsWhitespace(Peek(0))) ++position_;
      return {Type::whitespace, {}};
    }
    if (c == '"' || c == '\'') {
      ++position_;
      return ConsumeString(static_cast<char>(c));
    }
    if (c == '#') {
      ++position_;
      if (IsIdentCodePoint(Peek(0)) || IsValidEscape(Peek(0), Peek(1))) ConsumeIdentSequence();
      return {Type::other, {}};
    }
    if (c == '+' || c == '.') {
      if (StartsNumber(c, Peek(1), Peek(2))) return ConsumeNumeric();
      ++position_;
      return {Type::other, {}};
    }
    if (c == '-') {
      if (StartsNumber(c, Peek(1), Peek(2))) return ConsumeNumeric();
      if (Peek(1) == '-' && Peek(2) == '>') {
        position_ += 3;
        return {Type::other, {}};
      }
      if (StartsIdentSequence(c, Peek(1), Peek(2))) return ConsumeIdentLike();
      ++position_;
      return {Type::other, {}};
    }
    if (c == '<' && text_.compare(position_, 4, "<!--") == 0) {
      position_ += 4;
      return {Type::other, {}};
    }
    if (c == '@') {
      ++position_;
      if (StartsIdentSequence(Peek(0), Peek(1), Peek(2))) {
        return {Type::at_keyword, ConsumeIdentSequence()};
      }
      return {Type::other, {}};
    }
    if (c == '\\') {
      if (IsValidEscape(c, Peek(1))) return ConsumeIdentLike();
      ++position_;
      return {Type::other, {}};
    }
    if (IsAsciiDigit(c)) return ConsumeNumeric();
    if (IsIdentStart(c)) return ConsumeIdentLike();
    ++position_;
    return {Type::other, {}};
  }

 private:
  // The code point (byte) k places ahead, -1 past the end.
  int Peek(std::size_t k) const {
    return position_ + k < text_.size() ? static_cast<unsigned char>(text_[position_ + k]) : -1;
  }

  // 4.2 Definitions. Bytes of U+0080 and above are parts of non-ASCII code points.
  static bool IsWhitespace(int c) { return c == '\n' || c == '\t' || c == ' '; }
  static bool IsIdentStart(int c) { return textutil::IsAsciiAlpha(c) || c >= 0x80 || c == '_'; }
  static bool IsIdentCodePoint(int c) { return IsIdentStart(c) || IsAsciiDigit(c) || c == '-'; }
  static bool IsNonPrintable(int c) {
    return (c >= 0 && c <= 8) || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
  }
  // 4.3.8
  static bool IsValidEscape(int first, int second) { return first == '\\' && second != '\n'; }
  // 4.3.9
  static bool StartsIdentSequence(int first, int second, int third) {
    if (first == '-') {
      return IsIdentStart(second) || second == '-' || IsValidEscape(second, third);
    }
    if (IsIdentStart(first)) return true;
    return IsValidEscape(first, second);
  }
  // 4.3.10
  static bool StartsNumber(int first, int second, int third) {
    if (first == '+' || first == '-') {
      return IsAsciiDigit(second) || (second == '.' && IsAsciiDigit(third));
    }
    if (first == '.') return IsAsciiDigit(second);
    return IsAsciiDigit(first);
  }

  // 4.3.2: comments, up to their end or the end of the text.
  void ConsumeComments() {
    while (Peek(0) == '/' && Peek(1) == '*') {
      const std::size_t end = text_.find("*/", position_ + 2);
      position_ = end == std::string::npos ? text_.size() : end + 2;
    }
  }

  // 4.3.7, after the backslash, appended to out.
  void ConsumeEscapedCodePoint(std::string& out) {
    const int c = Peek(0);
    if (c < 0) {
      out += textutil::kReplacementCharacter;
      return;
    }
    if (!IsAsciiHexDigit(c)) {
      out += static_cast<char>(c);  // a non-ASCII code point's bytes follow as they are
      ++position_;
      return;
    }
    std::uint32_t value = 0;
    for (int digits = 0; digits < 6 && IsAsciiHexDigit(Peek(0)); ++digits, ++position_) {
      const int d = Peek(0);
      value = value * 16 +
              static_cast<std::uint32_t>(IsAsciiDigit(d) ? d - '0' : (d | 0x20) - 'a' + 10);
    }
    if (IsWhitespace(Peek(0))) ++position_;
    if (value == 0 || textutil::IsSurrogate(value) || value > 0x10FFFF) {
      out += textutil::kReplacementCharacter;
    } else {
      textutil::AppendCodePoint(out, value);
    }
  }

  // 4.3.11
  std::string ConsumeIdentSequence() {
    std::string name;
    for (;;) {
      const int c = Peek(0);
      if (IsIdentCodePoint(c)) {
        name += static_cast<char>(c);
        ++position_;
      } else if (IsValidEscape(c, Peek(1))) {
        ++position_;
        ConsumeEscapedCodePoint(name);
      } else {
        return name;
      }
    }
  }

  // 4.3.3, with 4.3.12's number: its value plays no part here.
  Token ConsumeNumeric() {
    if (Peek(0) == '+' || Peek(0) == '-') ++position_;
    while (IsAsciiDigit(Peek(0))) ++position_;
    if (Peek(0) == '.' && IsAsciiDigit(Peek(1))) {
      position_ += 2;
      while (IsAsciiDigit(Peek(0))) ++position_;
    }
    if ((Peek(0) == 'e' || Peek(0) == 'E') &&
        (IsAsciiDigit(Peek(1)) || ((Peek(1) == '+' || Peek(1) == '-') && IsAsciiDigit(Peek(2))))) {
      position_ += 2;
      while (IsAsciiDigit(Peek(0))) ++position_;
    }
    if (StartsIdentSequence(Peek(0), Peek(1), Peek(2))) {
      ConsumeIdentSequence();
    } else if (Peek(0) == '%') {
      ++position_;
    }
    return {Type::other, {}};
  }

  // 4.3.4
  Token ConsumeIdentLike() {
    std::string name = ConsumeIdentSequence();
    if (Peek(0) != '(') return {Type::other, {}};
    ++position_;
    if (textutil::EqualsIgnoringAsciiCase(name, "url")) {
      while (IsWhitespace(Peek(0)) && IsWhitespace(Peek(1))) ++position_;
      const int next = IsWhitespace(Peek(0)) ? Peek(1) : Peek(0);
      if (next != '"' && next != '\'') return ConsumeUrl();
    }
    return {Type::function, std::move(name)};
  }

  // 4.3.5, after the opening quote.
  Token ConsumeString(char ending) {
    Token token{Type::string, {}};
    for (;;) {
      const int c = Peek(0);
      if (c < 0) return token;
      if (c == ending) {
        ++position_;
        return token;
      }
      if (c == '\n') return {Type::other, {}};  // a bad string; the newline is reconsumed
      ++position_;
      if (c == '\\') {
        if (Peek(0) < 0) continue;
        if (Peek(0) == '\n') {
          ++position_;
          continue;
        }
        ConsumeEscapedCodePoint(token.value);
        continue;
      }
      token.value += static_cast<char>(c);
    }
  }

  // 4.3.6, after "url(".
  Token ConsumeUrl() {
    Token token{Type::url, {}};
    while (IsWhitespace(Peek(0))) ++position_;
    for (;;) {
      const int c = Peek(0);
      if (c < 0) return token;
      ++position_;
      if (c == ')') return token;
      if (IsWhitespace(c)) {
        while (IsWhitespace(Peek(0))) ++position_;
        if (Peek(0) < 0) return token;
        if (Peek(0) == ')') {
          ++position_;
          return token;
        }
        return ConsumeBadUrlRemnants();
      }
      if (c == '"' || c == '\'' || c == '(' || IsNonPrintable(c)) return ConsumeBadUrlRemnants();
      if (c == '\\') {
        if (!IsValidEscape(c, Peek(0))) return ConsumeBadUrlRemnants();
        ConsumeEscapedCodePoint(token.value);
        continue;
      }
      token.value += static_cast<char>(c);
    }
  }

  // 4.3.14: a <bad-url-token>.
  Token ConsumeBadUrlRemnants() {
    for (;;) {
      const int c = Peek(0);
      if (c < 0) break;
      ++position_;
      if (c == ')') break;
      if (IsValidEscape(c, Peek(0))) {
        std::string ignored;
        ConsumeEscapedCodePoint(ignored);
      }
    }
    return {Type::other, {}};
  }

  std::string text_;
  std::size_t position_ = 0;
};

}  // namespace

std::vector<std::string> CssUrls(std::string_view css) {
  std::vector<std::string> urls;
  CssTokenizer tokenizer(css);
  using Type = CssTokenizer::Type;
  std::optional<CssTokenizer::Token> pending;
  for (;;) {
    CssTokenizer::Token token = pending ? std::move(*pending) : tokenizer.Next();
    pending.reset();
    if (token.type == Type::end) return urls;
    if (token.type == Type::url) {
      urls.push_back(std::move(token.value));
      continue;
    }
    // url( "..." ) and @import "...": the string that follows, past whitespace; any other token
    // is read in its own right.
    const bool names_string =
        (token.type == Type::function && textutil::EqualsIgnoringAsciiCase(token.value, "url")) ||
        (token.type == Type::at_keyword &&
         textutil::EqualsIgnoringAsciiCase(token.value, "import"));
    if (!names_string) continue;
    CssTokenizer::Token next = tokenizer.Next();
    while (next.type == Type::whitespace) next = tokenizer.Next();
    if (next.type == Type::string) {
      urls.push_back(std::move(next.value));
    } else {
      pending = std::move(next);
    }
  }
}

}  // namespace linkcollect
