// The tokenizer states of character references: named ("&amp;") and numeric ("&#38;", "&#x26;"),
// in text and in attribute values.
#include "htmldoc/tokenizer/characters.h"
#include "htmldoc/tokenizer/named_character_references.h"
#include "htmldoc/tokenizer/tokenizer.h"
#include "textutil/ascii.h"
#include "textutil/utf8.h"

namespace htmldoc {
namespace {

using enum TokenizerState;
using textutil::IsAsciiAlphanumeric;
using textutil::IsAsciiDigit;
using textutil::IsAsciiHexDigit;

// Any code beyond Unicode stays beyond it; the cap keeps long digit runs from overflowing.
constexpr std::uint32_t kBeyondUnicode = 0x110000;

// https://html.spec.whatwg.org/multipage/parsing.html#numeric-character-reference-end-state
// (the table): what references to 0x80-0x9F stand for, 0 where the code stays as it is.
constexpr char32_t kC1Replacements[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80-0x87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88-0x8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90-0x97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98-0x9F
};

// Besides U+FDD0 to U+FDEF, the mask finds the last two code points of every plane: 0x1FFFF &
// 0xFFFE is 0xFFFE, and so is 0x1FFFE & 0xFFFE.
constexpr bool IsNoncharacter(std::uint32_t c) {
  return (c >= 0xFDD0 && c <= 0xFDEF) || (c & 0xFFFE) == 0xFFFE;
}
// ASCII whitespace such as tab and line feed counts as a control here, so the caller has to exempt
// it.
constexpr bool IsControl(std::uint32_t c) { return c <= 0x1F || (c >= 0x7F && c <= 0x9F); }

// Expects a hex digit; nothing is checked. Setting bit 0x20 folds capitals to small letters: 'F'
// (0x46) becomes 'f' (0x66), which gives 15.
int HexDigitValue(int c) {
  if (IsAsciiDigit(c)) return c - '0';
  return (c | 0x20) - 'a' + 10;
}

}  // namespace

// https://html.spec.whatwg.org/multipage/parsing.html#character-reference-state
void Tokenizer::CharacterReferenceState() {
  // The buffer collects the reference as written, so that a failed one can be flushed unchanged as
  // ordinary characters.
  temporary_buffer_.assign(1, '&');
  const int c = Consume();
  if (IsAsciiAlphanumeric(c)) {
    // The first letter or digit belongs to the name, so it is given back for the named state to
    // match from.
    Reconsume();
    state_ = named_character_reference;
    return;
  }
  if (c == '#') {
    temporary_buffer_.push_back('#');
    state_ = numeric_character_reference;
    return;
  }
  // A bare ampersand, as in "a & b": the "&" goes out as it stands, and the character after it, or
  // the end of input, is handled by the state that met the ampersand.
  FlushCodePointsConsumedAsCharacterReference();
  Reconsume();
  state_ = return_state_;
}

// https://html.spec.whatwg.org/multipage/parsing.html#named-character-reference-state
void Tokenizer::NamedCharacterReferenceState() {
  // Matches against the raw input ahead without consuming it, so p_ still points at the first
  // character of the name if nothing matches.
  const detail::NamedCharacterReference* match = detail::LongestNamedCharacterReference(
      std::string_view(p_, static_cast<std::size_t>(end_ - p_)));
  if (match == nullptr) {
    FlushCodePointsConsumedAsCharacterReference();
    state_ = ambiguous_ampersand;
    return;
  }
  // Names hold no carriage return, so the input's bytes are the characters consumed.
  temporary_buffer_.append(match->name());
  last_ = p_;
  p_ += match->name().size();
  const bool ends_with_semicolon = match->name().back() == ';';
  if (IsInAttributeValue() && !ends_with_semicolon && p_ != end_ &&
      (*p_ == '=' || IsAsciiAlphanumeric(static_cast<unsigned char>(*p_)))) {
    // For historical reasons "&amp=" and "&ampx" stay as written in attribute values.
    FlushCodePointsConsumedAsCharacterReference();
    state_ = return_state_;
    return;
  }
  if (!ends_with_semicolon) Error(ParseError::missing_semicolon_after_character_reference);
  // Replaces the "&name" gathered so far; appending instead would output both the source text and
  // its value.
  temporary_buffer_.assign(match->value());
  FlushCodePointsConsumedAsCharacterReference();
  state_ = return_state_;
}

// https://html.spec.whatwg.org/multipage/parsing.html#ambiguous-ampersand-state
void Tokenizer::AmbiguousAmpersandState() {
  // Takes one character per call and leaves state_ alone while letters and digits last. The "&"
  // was flushed before this state was entered, so each character goes straight to the attribute
  // value or the text.
  const int c = Consume();
  if (IsAsciiAlphanumeric(c)) {
    if (IsInAttributeValue()) {
      AppendConsumed(*attribute_value_, static_cast<char>(c));
    } else {
      EmitChar(static_cast<char>(c));
    }
    return;
  }
  // The semicolon is reported but still given back, so an unknown "&zzz;" comes out whole.
  if (c == ';') Error(ParseError::unknown_named_character_reference);
  Reconsume();
  state_ = return_state_;
}

// https://html.spec.whatwg.org/multipage/parsing.html#numeric-character-reference-state
void Tokenizer::NumericCharacterReferenceState() {
  // Both digit loops accumulate into this field, so a value left by an earlier reference must be
  // cleared first.
  character_reference_code_ = 0;
  const int c = Consume();
  if (c == 'x' || c == 'X') {
    // Keeps the letter's case, so that "&#X" without digits is flushed exactly as written.
    temporary_buffer_.push_back(static_cast<char>(c));
    state_ = hexadecimal_character_reference_start;
    return;
  }
  Reconsume();
  state_ = decimal_character_reference_start;
}

// https://html.spec.whatwg.org/multipage/parsing.html#hexadecimal-character-reference-start-state
void Tokenizer::HexadecimalCharacterReferenceStartState() {
  if (IsAsciiHexDigit(Consume())) {
    Reconsume();
    state_ = hexadecimal_character_reference;
    return;
  }
  // For "&#xg" the buffer holds "&#x", which becomes ordinary characters, and "g" is read again in
  // the return state.
  Error(ParseError::absence_of_digits_in_numeric_character_reference);
  FlushCodePointsConsumedAsCharacterReference();
  Reconsume();
  state_ = return_state_;
}

// https://html.spec.whatwg.org/multipage/parsing.html#decimal-character-reference-start-state
void Tokenizer::DecimalCharacterReferenceStartState() {
  if (IsAsciiDigit(Consume())) {
    Reconsume();
    state_ = decimal_character_reference;
    return;
  }
  Error(ParseError::absence_of_digits_in_numeric_character_reference);
  FlushCodePointsConsumedAsCharacterReference();
  Reconsume();
  state_ = return_state_;
}

// https://html.spec.whatwg.org/multipage/parsing.html#hexadecimal-character-reference-state
void Tokenizer::HexadecimalCharacterReferenceState() {
  int c = Consume();
  while (IsAsciiHexDigit(c)) {
    // "&#x26;" goes 2, then 2 * 16 + 6 = 38. The cap is applied after each digit, so the largest
    // intermediate value is 0x110000 * 16 + 15, which fits in 32 bits.
    character_reference_code_ =
        std::min(character_reference_code_ * 16 + HexDigitValue(c), kBeyondUnicode);
    c = Consume();
  }
  state_ = numeric_character_reference_end;
  // A semicolon is part of the reference and is swallowed; any other character is given back
  // below, and the code gathered so far still counts.
  if (c == ';') return;
  Error(ParseError::missing_semicolon_after_character_reference);
  Reconsume();
}

// https://html.spec.whatwg.org/multipage/parsing.html#decimal-character-reference-state
void Tokenizer::DecimalCharacterReferenceState() {
  int c = Consume();
  while (IsAsciiDigit(c)) {
    // "&#38;" goes 3, then 3 * 10 + 8 = 38, with the same cap after each digit as in the
    // hexadecimal loop.
    character_reference_code_ = std::min(
        character_reference_code_ * 10 + static_cast<std::uint32_t>(c - '0'), kBeyondUnicode);
    c = Consume();
  }
  state_ = numeric_character_reference_end;
  if (c == ';') return;
  Error(ParseError::missing_semicolon_after_character_reference);
  Reconsume();
}

// https://html.spec.whatwg.org/multipage/parsing.html#numeric-character-reference-end-state
void Tokenizer::NumericCharacterReferenceEndState() {
  // Works on the finished code and consumes no input. Zero, codes beyond Unicode and surrogates
  // become U+FFFD; noncharacters are reported but kept.
  std::uint32_t code = character_reference_code_;
  if (code == 0) {
    Error(ParseError::null_character_reference);
    code = 0xFFFD;
  } else if (code > 0x10FFFF) {
    Error(ParseError::character_reference_outside_unicode_range);
    code = 0xFFFD;
  } else if (textutil::IsSurrogate(code)) {
    Error(ParseError::surrogate_character_reference);
    code = 0xFFFD;
  } else if (IsNoncharacter(code)) {
    Error(ParseError::noncharacter_character_reference);
  } else if (code == 0x0D || (IsControl(code) && !textutil::IsAsciiWhitespace(code))) {
    // Carriage return is tested by name because the whitespace exemption would let it through
    // unreported. It is then kept as 0x0D, being outside the table's range.
    Error(ParseError::control_character_reference);
    // The table starts at 0x80: "&#128;" reads entry 0 and becomes U+20AC, while 0x81 finds a 0
    // entry and stays U+0081.
    if (code >= 0x80 && code <= 0x9F && kC1Replacements[code - 0x80] != 0) {
      code = kC1Replacements[code - 0x80];
    }
  }
  // The buffer still holds "&#" or "&#x", which would otherwise come out in front of the
  // character.
  temporary_buffer_.clear();
  textutil::AppendUtf8(temporary_buffer_, code);
  FlushCodePointsConsumedAsCharacterReference();
  state_ = return_state_;
}

}  // namespace htmldoc
