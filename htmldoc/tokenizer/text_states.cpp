// The tokenizer states that read text: data, RCDATA, RAWTEXT, script data (with its escaped and
// double-escaped forms) and PLAINTEXT, with their less-than sign and end tag states.
#include "htmldoc/tokenizer/characters.h"
#include "htmldoc/tokenizer/tokenizer.h"
#include "textutil/ascii.h"

namespace htmldoc {

using enum TokenizerState;
using textutil::IsAsciiAlpha;
using textutil::IsAsciiWhitespace;
using textutil::ToAsciiLower;

// https://html.spec.whatwg.org/multipage/parsing.html#data-state
void Tokenizer::DataState() {
  // False means the run was cut at the size cap with no stop byte found; state_ stays as it is, so
  // the next call of Next() carries on here. True leaves the input at a stop byte or at its end,
  // which Consume() then reads.
  if (!EmitTextRun(detail::kDataStops)) return;
  switch (const int c = Consume()) {
    case '&':
      // The reference states come back here afterwards. return_state_ also tells
      // IsInAttributeValue() that the characters belong to the text and not to an attribute value.
      return_state_ = data;
      state_ = character_reference;
      return;
    case '<':
      state_ = tag_open;
      return TagOpenState();
    case '\0':
      Error(ParseError::unexpected_null_character);
      // Data passes U+0000 on as it is, while the other text states put the replacement character
      // in its place.
      EmitChar('\0');
      return;
    case kEof:
      EmitEof();
      return;
    default:  // a line feed read from a carriage return
      EmitChar(static_cast<char>(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#rcdata-state
void Tokenizer::RcdataState() {
  if (!EmitTextRun(detail::kDataStops)) return;
  switch (const int c = Consume()) {
    case '&':
      return_state_ = rcdata;
      state_ = character_reference;
      return;
    case '<':
      // The '<' is not emitted yet, since it may begin the end tag that closes the text. The
      // states that follow emit it once it turns out to be text.
      state_ = rcdata_less_than_sign;
      return;
    case '\0':
      Error(ParseError::unexpected_null_character);
      EmitReplacementCharacter();
      return;
    case kEof:
      EmitEof();
      return;
    default:
      EmitChar(static_cast<char>(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#rawtext-state
void Tokenizer::RawtextState() {
  // There is no case for an ampersand here or in script data, so character references stay as they
  // are written.
  if (!EmitTextRun(detail::kRawtextStops)) return;
  switch (const int c = Consume()) {
    case '<':
      state_ = rawtext_less_than_sign;
      return;
    case '\0':
      Error(ParseError::unexpected_null_character);
      EmitReplacementCharacter();
      return;
    case kEof:
      EmitEof();
      return;
    default:
      EmitChar(static_cast<char>(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#script-data-state
void Tokenizer::ScriptDataState() {
  if (!EmitTextRun(detail::kRawtextStops)) return;
  switch (const int c = Consume()) {
    case '<':
      state_ = script_data_less_than_sign;
      return;
    case '\0':
      Error(ParseError::unexpected_null_character);
      EmitReplacementCharacter();
      return;
    case kEof:
      EmitEof();
      return;
    default:
      EmitChar(static_cast<char>(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#plaintext-state
void Tokenizer::PlaintextState() {
  // No case here changes state_, so '<' is ordinary text and the text runs to the end of the
  // input.
  if (!EmitTextRun(detail::kPlaintextStops)) return;
  switch (const int c = Consume()) {
    case '\0':
      Error(ParseError::unexpected_null_character);
      EmitReplacementCharacter();
      return;
    case kEof:
      EmitEof();
      return;
    default:
      EmitChar(static_cast<char>(c));
      return;
  }
}

// The less-than sign states of RCDATA, RAWTEXT and script data (escaped or not) alike.
void Tokenizer::TextLessThanSign(TokenizerState end_tag_open_state, TokenizerState text_state) {
  // At a slash neither character is emitted; TextEndTagOpen() or EndTagNameAnythingElse() gives
  // back "</" if no end tag comes of it. The buffer must start empty because it will gather the
  // letters of the tag name.
  if (Consume() == '/') {
    temporary_buffer_.clear();
    state_ = end_tag_open_state;
    return;
  }
  EmitChar('<');
  // The text state reads this character again, so in "<<" the second '<' gets its own chance to
  // begin an end tag.
  Reconsume();
  state_ = text_state;
}

// The end tag open states of RCDATA, RAWTEXT and script data (escaped or not) alike.
void Tokenizer::TextEndTagOpen(TokenizerState end_tag_name_state, TokenizerState text_state) {
  if (IsAsciiAlpha(Consume())) {
    // The token is begun before it is known whether its name fits. A failed attempt does not set
    // token_ready_, so the token is not returned. The letter is read again because
    // TextEndTagName() has to gather it as the first of the name.
    BeginToken(TokenType::end_tag);
    Reconsume();
    state_ = end_tag_name_state;
    return;
  }
  EmitChars("</");
  Reconsume();
  state_ = text_state;
}

// The end tag name states of RCDATA, RAWTEXT and script data (escaped or not) alike: only the
// appropriate end tag ends the text.
void Tokenizer::TextEndTagName(TokenizerState text_state) {
  const int c = Consume();
  if (IsAsciiWhitespace(c)) {
    // When the name does not fit, the branch ends without returning and control reaches
    // EndTagNameAnythingElse() below. The branches for '/' and '>' work the same way.
    if (IsAppropriateEndTag()) {
      state_ = before_attribute_name;
      return;
    }
  } else if (c == '/') {
    if (IsAppropriateEndTag()) {
      state_ = self_closing_start_tag;
      return;
    }
  } else if (c == '>') {
    if (IsAppropriateEndTag()) {
      // EmitCurrentTag() makes Run() stop, so the state for the next call is set along with it.
      // Text gathered before the tag is returned first, and the tag on the call after.
      state_ = data;
      EmitCurrentTag();
      return;
    }
  } else if (IsAsciiAlpha(c)) {
    // The letter is kept twice, lower-cased in the name and as written in the buffer. After
    // "</TiTLe" the name is "title", but if the attempt fails the text gets back "TiTLe".
    AppendConsumed(name_, ToAsciiLower(c));
    temporary_buffer_.push_back(static_cast<char>(c));
    return;
  }
  EndTagNameAnythingElse(text_state);
}

// Gives back as text what was held while an end tag was possible, then lets text_state read the
// current character. With "</h1" the buffer holds "h" when '1' arrives, so "</" and "h" are
// emitted here and '1' follows from the text state.
void Tokenizer::EndTagNameAnythingElse(TokenizerState text_state) {
  EmitChars("</");
  EmitChars(temporary_buffer_);
  Reconsume();
  state_ = text_state;
}

// https://html.spec.whatwg.org/multipage/parsing.html#rcdata-less-than-sign-state
void Tokenizer::RcdataLessThanSignState() { TextLessThanSign(rcdata_end_tag_open, rcdata); }

// https://html.spec.whatwg.org/multipage/parsing.html#rcdata-end-tag-open-state
void Tokenizer::RcdataEndTagOpenState() { TextEndTagOpen(rcdata_end_tag_name, rcdata); }

// https://html.spec.whatwg.org/multipage/parsing.html#rcdata-end-tag-name-state
void Tokenizer::RcdataEndTagNameState() { TextEndTagName(rcdata); }

// https://html.spec.whatwg.org/multipage/parsing.html#rawtext-less-than-sign-state
void Tokenizer::RawtextLessThanSignState() { TextLessThanSign(rawtext_end_tag_open, rawtext); }

// https://html.spec.whatwg.org/multipage/parsing.html#rawtext-end-tag-open-state
void Tokenizer::RawtextEndTagOpenState() { TextEndTagOpen(rawtext_end_tag_name, rawtext); }

// https://html.spec.whatwg.org/multipage/parsing.html#rawtext-end-tag-name-state
void Tokenizer::RawtextEndTagNameState() { TextEndTagName(rawtext); }

// https://html.spec.whatwg.org/multipage/parsing.html#script-data-less-than-sign-state
void Tokenizer::ScriptDataLessThanSignState() {
  switch (Consume()) {
    case '/':
      temporary_buffer_.clear();
      state_ = script_data_end_tag_open;
      return;
    case '!':
      // "<!" is emitted at once because it is text whatever follows. The next two states emit the
      // two dashes of "<!--" and fall back to plain script data if one is missing.
      state_ = script_data_escape_start;
      EmitChars("<!");
      return;
    default:
      EmitChar('<');
      Reconsume();
      state_ = script_data;
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#script-data-end-tag-open-state
void Tokenizer::ScriptDataEndTagOpenState() {
  TextEndTagOpen(script_data_end_tag_name, script_data);
}

// https://html.spec.whatwg.org/multipage/parsing.html#script-data-end-tag-name-state
void Tokenizer::ScriptDataEndTagNameState() { TextEndTagName(script_data); }

// https://html.spec.whatwg.org/multipage/parsing.html#script-data-escape-start-state
void Tokenizer::ScriptDataEscapeStartState() {
  if (Consume() == '-') {
    state_ = script_data_escape_start_dash;
    EmitChar('-');
    return;
  }
  Reconsume();
  state_ = script_data;
}

// https://html.spec.whatwg.org/multipage/parsing.html#script-data-escape-start-dash-state
void Tokenizer::ScriptDataEscapeStartDashState() {
  if (Consume() == '-') {
    // The two dashes that open the escape also count as the two that may close it, so "<!-->" goes
    // straight back to plain script data.
    state_ = script_data_escaped_dash_dash;
    EmitChar('-');
    return;
  }
  Reconsume();
  state_ = script_data;
}

// https://html.spec.whatwg.org/multipage/parsing.html#script-data-escaped-state
void Tokenizer::ScriptDataEscapedState() {
  if (!EmitTextRun(detail::kScriptDataEscapedStops)) return;
  switch (const int c = Consume()) {
    case '-':
      state_ = script_data_escaped_dash;
      EmitChar('-');
      return;
    case '<':
      state_ = script_data_escaped_less_than_sign;
      return;
    case '\0':
      Error(ParseError::unexpected_null_character);
      EmitReplacementCharacter();
      return;
    case kEof:
      Error(ParseError::eof_in_script_html_comment_like_text);
      EmitEof();
      return;
    default:
      EmitChar(static_cast<char>(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#script-data-escaped-dash-state
void Tokenizer::ScriptDataEscapedDashState() {
  // No run is scanned here, because the single character after the dash decides what comes next.
  // Ordinary text goes back to the escaped state, where runs are scanned again.
  switch (const int c = Consume()) {
    case '-':
      state_ = script_data_escaped_dash_dash;
      EmitChar('-');
      return;
    case '<':
      state_ = script_data_escaped_less_than_sign;
      return;
    case '\0':
      Error(ParseError::unexpected_null_character);
      state_ = script_data_escaped;
      EmitReplacementCharacter();
      return;
    case kEof:
      Error(ParseError::eof_in_script_html_comment_like_text);
      EmitEof();
      return;
    default:
      state_ = script_data_escaped;
      EmitChar(static_cast<char>(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#script-data-escaped-dash-dash-state
void Tokenizer::ScriptDataEscapedDashDashState() {
  switch (const int c = Consume()) {
    case '-':
      // The state stays the same, so "--->" ends the escape just as "-->" does.
      EmitChar('-');
      return;
    case '<':
      state_ = script_data_escaped_less_than_sign;
      return;
    case '>':
      // This ends the escape but not the script, which goes on as plain script data.
      state_ = script_data;
      EmitChar('>');
      return;
    case '\0':
      Error(ParseError::unexpected_null_character);
      state_ = script_data_escaped;
      EmitReplacementCharacter();
      return;
    case kEof:
      Error(ParseError::eof_in_script_html_comment_like_text);
      EmitEof();
      return;
    default:
      state_ = script_data_escaped;
      EmitChar(static_cast<char>(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#script-data-escaped-less-than-sign-state
void Tokenizer::ScriptDataEscapedLessThanSignState() {
  const int c = Consume();
  if (c == '/') {
    temporary_buffer_.clear();
    state_ = script_data_escaped_end_tag_open;
    return;
  }
  if (IsAsciiAlpha(c)) {
    // A start tag is text here, so '<' is emitted now. The letter is read again because
    // ScriptDataDoubleEscapeBoundary() gathers the word from its first letter, in a buffer that
    // must start empty.
    temporary_buffer_.clear();
    EmitChar('<');
    Reconsume();
    state_ = script_data_double_escape_start;
    return;
  }
  EmitChar('<');
  Reconsume();
  state_ = script_data_escaped;
}

// https://html.spec.whatwg.org/multipage/parsing.html#script-data-escaped-end-tag-open-state
void Tokenizer::ScriptDataEscapedEndTagOpenState() {
  // End tags are still recognised in the escaped state, so a fitting one ends the script even with
  // no "-->" before it.
  TextEndTagOpen(script_data_escaped_end_tag_name, script_data_escaped);
}

// https://html.spec.whatwg.org/multipage/parsing.html#script-data-escaped-end-tag-name-state
void Tokenizer::ScriptDataEscapedEndTagNameState() { TextEndTagName(script_data_escaped); }

// The double escape start and end states alike: the word "script" after "<" or "</" switches
// between the escaped and double-escaped states.
void Tokenizer::ScriptDataDoubleEscapeBoundary(TokenizerState if_script, TokenizerState otherwise) {
  const int c = Consume();
  if (IsAsciiWhitespace(c) || c == '/' || c == '>') {
    // The word is compared whole once a character ends it: "script" matches, "scripts" and "scr"
    // do not. The ending character is text either way.
    state_ = temporary_buffer_ == "script" ? if_script : otherwise;
    EmitChar(static_cast<char>(c));
    return;
  }
  if (IsAsciiAlpha(c)) {
    // The buffer is lower-cased here, unlike in TextEndTagName(): the letters are emitted as
    // written right away, so the buffer serves for the comparison alone.
    temporary_buffer_.push_back(ToAsciiLower(c));
    EmitChar(static_cast<char>(c));
    return;
  }
  // A character such as the '1' in "script1" makes it another word, so the state changes without a
  // comparison.
  Reconsume();
  state_ = otherwise;
}

// https://html.spec.whatwg.org/multipage/parsing.html#script-data-double-escape-start-state
void Tokenizer::ScriptDataDoubleEscapeStartState() {
  ScriptDataDoubleEscapeBoundary(script_data_double_escaped, script_data_escaped);
}

// https://html.spec.whatwg.org/multipage/parsing.html#script-data-double-escaped-state
void Tokenizer::ScriptDataDoubleEscapedState() {
  if (!EmitTextRun(detail::kScriptDataEscapedStops)) return;
  switch (const int c = Consume()) {
    case '-':
      state_ = script_data_double_escaped_dash;
      EmitChar('-');
      return;
    case '<':
      state_ = script_data_double_escaped_less_than_sign;
      // Unlike in the escaped state, '<' is emitted at once: no end tag token can begin here, as a
      // slash leads to the double escape end state, which emits plain text.
      EmitChar('<');
      return;
    case '\0':
      Error(ParseError::unexpected_null_character);
      EmitReplacementCharacter();
      return;
    case kEof:
      Error(ParseError::eof_in_script_html_comment_like_text);
      EmitEof();
      return;
    default:
      EmitChar(static_cast<char>(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#script-data-double-escaped-dash-state
void Tokenizer::ScriptDataDoubleEscapedDashState() {
  switch (const int c = Consume()) {
    case '-':
      state_ = script_data_double_escaped_dash_dash;
      EmitChar('-');
      return;
    case '<':
      state_ = script_data_double_escaped_less_than_sign;
      EmitChar('<');
      return;
    case '\0':
      Error(ParseError::unexpected_null_character);
      state_ = script_data_double_escaped;
      EmitReplacementCharacter();
      return;
    case kEof:
      Error(ParseError::eof_in_script_html_comment_like_text);
      EmitEof();
      return;
    default:
      state_ = script_data_double_escaped;
      EmitChar(static_cast<char>(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#script-data-double-escaped-dash-dash-state
void Tokenizer::ScriptDataDoubleEscapedDashDashState() {
  switch (const int c = Consume()) {
    case '-':
      EmitChar('-');
      return;
    case '<':
      state_ = script_data_double_escaped_less_than_sign;
      EmitChar('<');
      return;
    case '>':
      // Two dashes and '>' leave both levels of escape at once, even when the inner script was not
      // closed.
      state_ = script_data;
      EmitChar('>');
      return;
    case '\0':
      Error(ParseError::unexpected_null_character);
      state_ = script_data_double_escaped;
      EmitReplacementCharacter();
      return;
    case kEof:
      Error(ParseError::eof_in_script_html_comment_like_text);
      EmitEof();
      return;
    default:
      state_ = script_data_double_escaped;
      EmitChar(static_cast<char>(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#script-data-double-escaped-less-than-sign-state
void Tokenizer::ScriptDataDoubleEscapedLessThanSignState() {
  if (Consume() == '/') {
    temporary_buffer_.clear();
    state_ = script_data_double_escape_end;
    EmitChar('/');
    return;
  }
  // The '<' went out before this state was entered, so it must not be emitted again.
  Reconsume();
  state_ = script_data_double_escaped;
}

// https://html.spec.whatwg.org/multipage/parsing.html#script-data-double-escape-end-state
void Tokenizer::ScriptDataDoubleEscapeEndState() {
  // The states are swapped compared with the start: "script" after "</" returns to the escaped
  // state, and it takes a further end tag there to end the script itself.
  ScriptDataDoubleEscapeBoundary(script_data_escaped, script_data_double_escaped);
}

}  // namespace htmldoc
