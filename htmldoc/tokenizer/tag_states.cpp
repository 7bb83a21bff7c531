// The tokenizer states of start and end tags: the tag name, the attributes and the self-closing
// flag.
#include "htmldoc/tokenizer/characters.h"
#include "htmldoc/tokenizer/tokenizer.h"
#include "textutil/ascii.h"
#include "textutil/utf8.h"

namespace htmldoc {

using enum TokenizerState;
using textutil::IsAsciiAlpha;
using textutil::IsAsciiWhitespace;
using textutil::ToAsciiLower;

// https://html.spec.whatwg.org/multipage/parsing.html#tag-open-state
void Tokenizer::TagOpenState() {
  // The '<' has been read but not emitted, because only the next character tells whether it opens
  // markup. The branches that find plain text emit it themselves.
  const int c = Consume();
  switch (c) {
    case '!':
      state_ = markup_declaration_open;
      return;
    case '/':
      state_ = end_tag_open;
      return EndTagOpenState();
    case '?':
      Error(ParseError::unexpected_question_mark_instead_of_tag_name);
      BeginToken(TokenType::comment);
      // The '?' is read again by the bogus comment state, so it becomes part of the comment:
      // "<?xml>" gives a comment that starts with "?".
      Reconsume();
      state_ = bogus_comment;
      return;
    case kEof:
      Error(ParseError::eof_before_tag_name);
      EmitChar('<');
      EmitEof();
      return;
    default:
      if (IsAsciiAlpha(c)) {
        BeginToken(TokenType::start_tag);
        Reconsume();
        // state_ is set even though the next state is called directly. TagNameState returns
        // without setting it after a capital or a NUL and counts on being entered again.
        state_ = tag_name;
        return TagNameState();
      }
      TagOpenAnythingElse();
      return;
  }
}

// Treats the '<' as text. In "1 <2" the '<' is emitted and the data state reads the 2 as an
// ordinary character.
void Tokenizer::TagOpenAnythingElse() {
  Error(ParseError::invalid_first_character_of_tag_name);
  EmitChar('<');
  Reconsume();
  state_ = data;
}

// https://html.spec.whatwg.org/multipage/parsing.html#end-tag-open-state
void Tokenizer::EndTagOpenState() {
  const int c = Consume();
  if (IsAsciiAlpha(c)) {
    BeginToken(TokenType::end_tag);
    Reconsume();
    state_ = tag_name;
    return TagNameState();
  }
  switch (c) {
    case '>':
      // "</>" gives an error and nothing else: no token is begun and no text emitted.
      Error(ParseError::missing_end_tag_name);
      state_ = data;
      return;
    case kEof:
      Error(ParseError::eof_before_tag_name);
      EmitChars("</");
      EmitEof();
      return;
    default:
      EndTagOpenAnythingElse();
      return;
  }
}

// Unlike "<2", which is text, "</2>" becomes a comment, and its first character is read again as
// the comment's start.
void Tokenizer::EndTagOpenAnythingElse() {
  Error(ParseError::invalid_first_character_of_tag_name);
  BeginToken(TokenType::comment);
  Reconsume();
  state_ = bogus_comment;
}

// https://html.spec.whatwg.org/multipage/parsing.html#tag-name-state
void Tokenizer::TagNameState() {
  // Takes the characters up to the next stop in one piece, and the switch handles the stop. For
  // "bR>" the run is "b", the R is appended as "r" and the method returns. The next call finds '>'
  // and emits "br".
  AppendRun(name_, detail::kTagNameStops);
  switch (const int c = Consume()) {
    case '\t':
    case '\n':
    case '\f':
    case ' ':
      state_ = before_attribute_name;
      return BeforeAttributeNameState();
    case '/':
      state_ = self_closing_start_tag;
      return;
    case '>':
      state_ = data;
      EmitCurrentTag();
      return;
    case '\0':
      Error(ParseError::unexpected_null_character);
      AppendText(name_, textutil::kReplacementCharacter);
      return;
    case kEof:
      // An unfinished tag is dropped: only the end of file is emitted, whereas an unfinished
      // DOCTYPE is still emitted as a token.
      Error(ParseError::eof_in_tag);
      EmitEof();
      return;
    default:  // an ASCII capital
      AppendConsumed(name_, ToAsciiLower(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#before-attribute-name-state
void Tokenizer::BeforeAttributeNameState() {
  int c = Consume();
  while (IsAsciiWhitespace(c)) c = Consume();
  switch (c) {
    case '/':
    case '>':
    case kEof:
      // These three end the list of attributes or interrupt it. They are passed on before an
      // attribute is started, so "<br >" gets none.
      Reconsume();
      state_ = after_attribute_name;
      return;
    case '=':
      Error(ParseError::unexpected_equals_sign_before_attribute_name);
      StartNewAttribute();
      // The '=' is appended here because AttributeNameState would take it as the end of an empty
      // name. "<a =b>" has an attribute named "=b".
      AppendConsumed(attributes_.back().name, '=');
      state_ = attribute_name;
      return;
    default:
      StartNewAttribute();
      Reconsume();
      state_ = attribute_name;
      return AttributeNameState();
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#attribute-name-state
void Tokenizer::AttributeNameState() {
  // The newest attribute is the one being named, so StartNewAttribute must have run before this
  // state is entered.
  detail::GatheredText& name = attributes_.back().name;
  AppendRun(name, detail::kAttributeNameStops);
  switch (const int c = Consume()) {
    case '\t':
    case '\n':
    case '\f':
    case ' ':
    case '/':
    case '>':
    case kEof:
      Reconsume();
      // Called on both ways out of the name, here and at '=', once the name can no longer grow.
      FinishAttributeName();
      state_ = after_attribute_name;
      return;
    case '=':
      FinishAttributeName();
      state_ = before_attribute_value;
      return BeforeAttributeValueState();
    case '\0':
      Error(ParseError::unexpected_null_character);
      AppendText(name, textutil::kReplacementCharacter);
      return;
    case '"':
    case '\'':
    case '<':
      Error(ParseError::unexpected_character_in_attribute_name);
      AppendConsumed(name, static_cast<char>(c));
      return;
    default:  // an ASCII capital
      AppendConsumed(name, ToAsciiLower(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#after-attribute-name-state
void Tokenizer::AfterAttributeNameState() {
  int c = Consume();
  while (IsAsciiWhitespace(c)) c = Consume();
  switch (c) {
    case '/':
      state_ = self_closing_start_tag;
      return;
    // Whitespace may stand before the '=', so in "a = b" the value still belongs to the attribute
    // already named.
    case '=':
      state_ = before_attribute_value;
      return;
    case '>':
      state_ = data;
      EmitCurrentTag();
      return;
    case kEof:
      Error(ParseError::eof_in_tag);
      EmitEof();
      return;
    default:
      // Another name follows without an '=', so in "<input checked disabled>" the first attribute
      // ends with no value and a second one starts.
      StartNewAttribute();
      Reconsume();
      state_ = attribute_name;
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#before-attribute-value-state
void Tokenizer::BeforeAttributeValueState() {
  int c = Consume();
  while (IsAsciiWhitespace(c)) c = Consume();
  switch (c) {
    case '"':
      state_ = attribute_value_double_quoted;
      return AttributeValueDoubleQuotedState();
    case '\'':
      state_ = attribute_value_single_quoted;
      return AttributeValueSingleQuotedState();
    case '>':
      // The tag is emitted all the same, with nothing added to the attribute's value.
      Error(ParseError::missing_attribute_value);
      state_ = data;
      EmitCurrentTag();
      return;
    default:
      // The end of the input also comes this way, and the unquoted state reports it. A leading '&'
      // has to be read again there to start a character reference.
      Reconsume();
      state_ = attribute_value_unquoted;
      return AttributeValueUnquotedState();
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#attribute-value-(double-quoted)-state
void Tokenizer::AttributeValueDoubleQuotedState() {
  AppendRun<detail::kDoubleQuotedValueStops>(*attribute_value_);
  switch (const int c = Consume()) {
    case '"':
      state_ = after_attribute_value_quoted;
      return AfterAttributeValueQuotedState();
    case '&':
      // The reference is decoded by another state, and return_state_ tells it where to come back
      // to. The value gathered so far stays in place, so the text after the reference is appended
      // to it.
      return_state_ = attribute_value_double_quoted;
      state_ = character_reference;
      return;
    case '\0':
      Error(ParseError::unexpected_null_character);
      AppendText(*attribute_value_, textutil::kReplacementCharacter);
      return;
    case kEof:
      Error(ParseError::eof_in_tag);
      EmitEof();
      return;
    default:  // a line feed read from a carriage return
      AppendConsumed(*attribute_value_, static_cast<char>(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#attribute-value-(single-quoted)-state
void Tokenizer::AttributeValueSingleQuotedState() {
  AppendRun<detail::kSingleQuotedValueStops>(*attribute_value_);
  switch (const int c = Consume()) {
    case '\'':
      state_ = after_attribute_value_quoted;
      return AfterAttributeValueQuotedState();
    case '&':
      return_state_ = attribute_value_single_quoted;
      state_ = character_reference;
      return;
    case '\0':
      Error(ParseError::unexpected_null_character);
      AppendText(*attribute_value_, textutil::kReplacementCharacter);
      return;
    case kEof:
      Error(ParseError::eof_in_tag);
      EmitEof();
      return;
    default:
      AppendConsumed(*attribute_value_, static_cast<char>(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#attribute-value-(unquoted)-state
void Tokenizer::AttributeValueUnquotedState() {
  // A '/' has no case below, so it belongs to the value: "<a href=x/>" gives the value "x/" and
  // not a self-closing tag.
  AppendRun(*attribute_value_, detail::kUnquotedValueStops);
  switch (const int c = Consume()) {
    case '\t':
    case '\n':
    case '\f':
    case ' ':
      state_ = before_attribute_name;
      return;
    case '&':
      return_state_ = attribute_value_unquoted;
      state_ = character_reference;
      return;
    case '>':
      state_ = data;
      EmitCurrentTag();
      return;
    case '\0':
      Error(ParseError::unexpected_null_character);
      AppendText(*attribute_value_, textutil::kReplacementCharacter);
      return;
    case '"':
    case '\'':
    case '<':
    case '=':
    case '`':
      // The character is reported but kept, so "a=b=c" gives the value "b=c".
      Error(ParseError::unexpected_character_in_unquoted_attribute_value);
      AppendConsumed(*attribute_value_, static_cast<char>(c));
      return;
    case kEof:
      Error(ParseError::eof_in_tag);
      EmitEof();
      return;
    default:
      AppendConsumed(*attribute_value_, static_cast<char>(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#after-attribute-value-(quoted)-state
void Tokenizer::AfterAttributeValueQuotedState() {
  switch (Consume()) {
    case '\t':
    case '\n':
    case '\f':
    case ' ':
      state_ = before_attribute_name;
      return;
    case '/':
      state_ = self_closing_start_tag;
      return;
    case '>':
      state_ = data;
      EmitCurrentTag();
      return;
    case kEof:
      Error(ParseError::eof_in_tag);
      EmitEof();
      return;
    default:
      Error(ParseError::missing_whitespace_between_attributes);
      // The character is read again as the start of the next name, so a="1"b="2" still gives two
      // attributes.
      Reconsume();
      state_ = before_attribute_name;
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#self-closing-start-tag-state
void Tokenizer::SelfClosingStartTagState() {
  switch (Consume()) {
    case '>':
      // Set only when the '>' follows the '/' at once, and before the tag is emitted so that the
      // token carries it.
      token_.self_closing = true;
      state_ = data;
      EmitCurrentTag();
      return;
    case kEof:
      Error(ParseError::eof_in_tag);
      EmitEof();
      return;
    default:
      Error(ParseError::unexpected_solidus_in_tag);
      // The '/' is dropped and the tag goes on. "<a/b>" has an attribute b, and in "<br/ >" the
      // space keeps the tag from being self-closing.
      Reconsume();
      state_ = before_attribute_name;
      return;
  }
}

}  // namespace htmldoc
