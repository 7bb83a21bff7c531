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
  enum class Type {
    end,
    whitespace,
    string,
    url,
    function,  // its name and "("
    at_keyword,
    open,   // "(", "[" or "{"
    close,  // ")", "]" or "}"
    semicolon,
    other
  };
  struct Token {
    Type type = Type::end;
    std::string value;  // strings, URLs; the name of functions and at-keywords
    char bracket = 0;   // open and close: which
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
    if (c == '(' || c == '[' || c == '{' || c == ')' || c == ']' || c == '}') {
      ++position_;
      const bool opens = c == '(' || c == '[' || c == '{';
      return {opens ? Type::open : Type::close, {}, static_cast<char>(c)};
    }
    if (c == ';') {
      ++position_;
      return {Type::semicolon, {}};
    }
    if (c == '-') {
      if (StartsNumber(c, Peek(1), Peek(2))) return ConsumeNumeric();
      if (Peek(1) == '-' && Peek(2) == '>') {
        // CDC, like CDO below, plays no part in finding addresses: it separates as whitespace.
        position_ += 3;
        return {Type::whitespace, {}};
      }
      if (StartsIdentSequence(c, Peek(1), Peek(2))) return ConsumeIdentLike();
      ++position_;
      return {Type::other, {}};
    }
    if (c == '<' && text_.compare(position_, 4, "<!--") == 0) {
      position_ += 4;
      return {Type::whitespace, {}};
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

// Reads a text's tokens and keeps the addresses that a browser fetches, by CSS Syntax Level 3's
// blocks (5.4 Parser algorithms) and the rules of CSS Cascade Level 4's @import (section 2.1):
// an @import counts only at the top level, before any rule other than @charset, @layer
// statements and other @imports; @namespace names no resource.
class AddressFinder {
 public:
  explicit AddressFinder(std::string_view css) : tokenizer_(css) {}

  std::vector<std::string> Run() && {
    for (;;) {
      CssTokenizer::Token token = tokenizer_.Next();
      if (token.type == Type::end) break;
      Read(token);
    }
    EndAtRule();
    return std::move(urls_);
  }

 private:
  using Type = CssTokenizer::Type;

  // A block or function open around the token read: what closes it, and what its strings are.
  struct Frame {
    char closer;
    bool url_function = false;  // url( "..." ): its first string is an address
    bool image_set = false;     // image-set(), -webkit-image-set(): its strings are addresses
    bool string_seen = false;
  };

  // What the rule whose prelude is being read is, for the at-rules that matter here.
  enum class Rule { none, qualified, charset, import, layer, namespace_, other_at };

  void Read(CssTokenizer::Token& token) {
    const std::size_t depth = frames_.size();
    if (token.type == Type::whitespace) return;
    if (depth == 0 && rule_ == Rule::none) StartTopLevelRule(token);
    if (token.type == Type::at_keyword && depth > 0 && prelude_depth_ == kNoPrelude &&
        (textutil::EqualsIgnoringAsciiCase(token.value, "import") ||
         textutil::EqualsIgnoringAsciiCase(token.value, "namespace"))) {
      // Inside a block neither rule counts: nothing in its prelude is fetched.
      prelude_depth_ = depth;
      nested_prelude_ = true;
      return;
    }
    switch (token.type) {
      case Type::url:
        Found(std::move(token.value));
        return;
      case Type::string:
        if (depth > 0 && frames_.back().url_function) {
          if (!frames_.back().string_seen) Found(std::move(token.value));
          frames_.back().string_seen = true;
        } else if (depth > 0 && frames_.back().image_set) {
          Found(std::move(token.value));
        } else if (rule_ == Rule::import && depth == 0) {
          Found(std::move(token.value));
        }
        return;
      case Type::function: {
        Frame frame{')'};
        frame.url_function = textutil::EqualsIgnoringAsciiCase(token.value, "url");
        frame.image_set = textutil::EqualsIgnoringAsciiCase(token.value, "image-set") ||
                          textutil::EqualsIgnoringAsciiCase(token.value, "-webkit-image-set");
        frames_.push_back(frame);
        return;
      }
      case Type::open:
        if (token.bracket == '{') EndPreludeAt(depth, true);
        frames_.push_back(Frame{token.bracket == '(' ? ')' : token.bracket == '[' ? ']' : '}'});
        return;
      case Type::close:
        if (depth == 0 || frames_.back().closer != token.bracket) return;
        frames_.pop_back();
        if (prelude_depth_ != kNoPrelude && frames_.size() < prelude_depth_) EndNestedPrelude();
        if (frames_.empty() && token.bracket == '}') EndTopLevelRule(true);
        return;
      case Type::semicolon:
        EndPreludeAt(depth, false);
        return;
      default:
        return;
    }
  }

  void StartTopLevelRule(const CssTokenizer::Token& token) {
    if (token.type != Type::at_keyword) {
      rule_ = Rule::qualified;
      return;
    }
    const auto is = [&](std::string_view name) {
      return textutil::EqualsIgnoringAsciiCase(token.value, name);
    };
    rule_ = is("charset")     ? Rule::charset
            : is("import")    ? Rule::import
            : is("layer")     ? Rule::layer
            : is("namespace") ? Rule::namespace_
                              : Rule::other_at;
    if (rule_ == Rule::import || rule_ == Rule::namespace_) prelude_depth_ = 0;
  }

  // A ";" or "{" at this depth: the end of a nested @import's or @namespace's prelude there, or
  // of a top-level at-rule (";") or its prelude ("{").
  void EndPreludeAt(std::size_t depth, bool block) {
    if (nested_prelude_ && depth == prelude_depth_) EndNestedPrelude();
    if (depth != 0 || rule_ == Rule::qualified || rule_ == Rule::none) return;
    if (block) {
      // The block's contents are read as any block's; an @import with one is no @import.
      prelude_depth_ = kNoPrelude;
      import_url_.reset();
      return;
    }
    EndTopLevelRule(false);
  }

  void EndNestedPrelude() {
    prelude_depth_ = kNoPrelude;
    nested_prelude_ = false;
  }

  // The end of the top-level rule: with a block, or at ";".
  void EndTopLevelRule(bool with_block) {
    if (rule_ == Rule::import && !with_block && import_url_ && imports_allowed_) {
      urls_.push_back(std::move(*import_url_));
    }
    const bool keeps_imports =
        rule_ == Rule::charset || rule_ == Rule::import || (rule_ == Rule::layer && !with_block);
    if (!keeps_imports) imports_allowed_ = false;
    rule_ = Rule::none;
    import_url_.reset();
    prelude_depth_ = kNoPrelude;
  }

  // The end of the text closes what is open (5.4.7): an @import open there ends with it.
  void EndAtRule() {
    if (rule_ == Rule::import) EndTopLevelRule(false);
  }

  void Found(std::string url) {
    if (prelude_depth_ == kNoPrelude) {
      urls_.push_back(std::move(url));
    } else if (!nested_prelude_ && rule_ == Rule::import && !import_url_) {
      import_url_ = std::move(url);  // its first address, kept until the rule proves valid
    }
  }

  static constexpr std::size_t kNoPrelude = static_cast<std::size_t>(-1);

  CssTokenizer tokenizer_;
  std::vector<std::string> urls_;
  std::vector<Frame> frames_;
  Rule rule_ = Rule::none;
  bool imports_allowed_ = true;
  // Where the prelude of an @import or @namespace is being read: its depth, or kNoPrelude.
  std::size_t prelude_depth_ = kNoPrelude;
  bool nested_prelude_ = false;
  std::optional<std::string> import_url_;
};

}  // namespace

std::vector<std::string> CssUrls(std::string_view css) { return AddressFinder(css).Run(); }

}  // namespace linkcollect
