// A small JSON reader (RFC 8259) for the conformance data files, header-only: a recursive-descent
// reader, brief because the data files are small and trusted.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace runner::json {

struct Member;

struct Value {
  enum class Kind { null, boolean, number, string, array, object };
  Kind kind = Kind::null;
  bool boolean = false;
  double number = 0;
  // UTF-8. A "\u" escape of a lone surrogate comes out in the three-byte form UTF-8 would give it
  // (WTF-8), which valid UTF-8 never holds; HasSurrogate() finds it.
  std::string string;
  std::vector<Value> array;
  std::vector<Member> object;  // in the order of the text

  // The value of the object's first member with this key, or nullptr.
  const Value* Find(std::string_view key) const;
};

struct Member {
  std::string key;
  Value value;
};

// Appends the code point in UTF-8, a surrogate in the WTF-8 form.
inline void AppendWtf8(std::string& text, char32_t code_point) {
  if (code_point < 0x80) {
    text.push_back(static_cast<char>(code_point));
  } else if (code_point < 0x800) {
    text.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
    text.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else if (code_point < 0x10000) {
    text.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
    text.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  } else {
    text.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
    text.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
    text.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
  }
}

namespace detail {

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  std::optional<Value> Document(std::string* error) {
    Value value;
    if (!ReadValue(value, 0) || (SkipSpace(), pos_ != text_.size())) {
      if (error) *error = "bad JSON near byte " + std::to_string(pos_);
      return std::nullopt;
    }
    return value;
  }

 private:
  static constexpr int kMaxDepth = 64;

  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\n' || text_[pos_] == '\r')) {
      ++pos_;
    }
  }

  bool Eat(char c) {
    SkipSpace();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  bool Word(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  bool ReadValue(Value& value, int depth) {
    if (depth > kMaxDepth) return false;
    SkipSpace();
    if (pos_ == text_.size()) return false;
    switch (text_[pos_]) {
      case '{':
        return ReadObject(value, depth);
      case '[':
        return ReadArray(value, depth);
      case '"':
        value.kind = Value::Kind::string;
        return ReadString(value.string);
      case 't':
        value.kind = Value::Kind::boolean;
        value.boolean = true;
        return Word("true");
      case 'f':
        value.kind = Value::Kind::boolean;
        return Word("false");
      case 'n':
        return Word("null");
      default:
        return ReadNumber(value);
    }
  }

  bool ReadObject(Value& value, int depth) {
    value.kind = Value::Kind::object;
    ++pos_;
    if (Eat('}')) return true;
    do {
      Member member;
      SkipSpace();
      if (pos_ == text_.size() || text_[pos_] != '"' || !ReadString(member.key)) return false;
      if (!Eat(':') || !ReadValue(member.value, depth + 1)) return false;
      value.object.push_back(std::move(member));
    } while (Eat(','));
    return Eat('}');
  }

  bool ReadArray(Value& value, int depth) {
    value.kind = Value::Kind::array;
    ++pos_;
    if (Eat(']')) return true;
    do {
      value.array.emplace_back();
      if (!ReadValue(value.array.back(), depth + 1)) return false;
    } while (Eat(','));
    return Eat(']');
  }

  bool ReadNumber(Value& value) {
    const std::string digits(text_.substr(pos_, 32));
    char* stop = nullptr;
    value.kind = Value::Kind::number;
    value.number = std::strtod(digits.c_str(), &stop);
    if (stop == digits.c_str()) return false;
    pos_ += static_cast<std::size_t>(stop - digits.c_str());
    return true;
  }

  bool ReadHex4(char32_t& unit) {
    if (pos_ + 4 > text_.size()) return false;
    unit = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = text_[pos_++];
      unit <<= 4;
      if (c >= '0' && c <= '9') {
        unit |= static_cast<char32_t>(c - '0');
      } else if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
        unit |= static_cast<char32_t>((c | 0x20) - 'a' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  bool ReadString(std::string& out) {
    ++pos_;  // the opening quote
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return true;
      if (c != '\\') {
        out.push_back(c);
        continue;
      }
      if (pos_ == text_.size()) return false;
      switch (const char e = text_[pos_++]) {
        case '"':
        case '\\':
        case '/':
          out.push_back(e);
          break;
        case 'b':
          out.push_back('\b');
          break;
        case 'f':
          out.push_back('\f');
          break;
        case 'n':
          out.push_back('\n');
          break;
        case 'r':
          out.push_back('\r');
          break;
        case 't':
          out.push_back('\t');
          break;
        case 'u': {
          char32_t unit = 0;
          if (!ReadHex4(unit)) return false;
          // A high surrogate followed by an escaped low one is one code point.
          if (unit >= 0xD800 && unit <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            const std::size_t back = pos_;
            pos_ += 2;
            char32_t low = 0;
            if (ReadHex4(low) && low >= 0xDC00 && low <= 0xDFFF) {
              unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
            } else {
              pos_ = back;
            }
          }
          AppendWtf8(out, unit);
          break;
        }
        default:
          return false;
      }
    }
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

inline int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f') return (c | 0x20) - 'a' + 10;
  return -1;
}

// The code unit of "\uHHHH" at text[at], or -1.
inline long EscapedUnit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  long unit = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = HexValue(text[i]);
    if (digit < 0) return -1;
    unit = unit * 16 + digit;
  }
  return unit;
}

}  // namespace detail

inline const Value* Value::Find(std::string_view key) const {
  for (const Member& member : object) {
    if (member.key == key) return &member.value;
  }
  return nullptr;
}

// The value of the text, or nullopt with the reason in *error.
inline std::optional<Value> Parse(std::string_view text, std::string* error) {
  return detail::Reader(text).Document(error);
}

// Whether the text holds a surrogate in the WTF-8 form.
inline bool HasSurrogate(std::string_view text) {
  // U+D800-U+DFFF would be ED A0 80 - ED BF BF.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) == 0xED &&
        static_cast<unsigned char>(text[i + 1]) >= 0xA0) {
      return true;
    }
  }
  return false;
}

// Replaces each "\uHHHH" in the text by its code point (a surrogate pair by one code point).
inline std::string UnescapeUnicode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    long unit = detail::EscapedUnit(text, i);
    if (unit < 0) {
      out.push_back(text[i++]);
      continue;
    }
    i += 6;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const long low = detail::EscapedUnit(text, i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 6;
      }
    }
    AppendWtf8(out, static_cast<char32_t>(unit));
  }
  return out;
}

}  // namespace runner::json
