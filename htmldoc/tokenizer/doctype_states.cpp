// The tokenizer states of a DOCTYPE: its name, public and system identifiers.
#include "htmldoc/tokenizer/characters.h"
#include "htmldoc/tokenizer/tokenizer.h"
#include "textutil/ascii.h"
#include "textutil/utf8.h"

namespace htmldoc {

using enum TokenizerState;
using textutil::IsAsciiWhitespace;
using textutil::ToAsciiLower;

// Reads a DOCTYPE from just after its keyword to its '>' and emits it as one token. A state reads
// a character, adds to the token and sets state_ for the next call, so the partly built token and
// state_ are all that carries over between calls. The normal path runs from the name through
// PUBLIC or SYSTEM to the quoted identifiers. Input that fits nowhere goes to the bogus state,
// which skips to '>' and still emits what was gathered. At the end of the input EofInDoctype emits
// the token marked for quirks, then the end of file, so a token must have been begun before it is
// called.
void Tokenizer::EofInDoctype() {
  Error(ParseError::eof_in_doctype);
  token_.force_quirks = true;
  EmitCurrentToken();
  EmitEof();
}

// https://html.spec.whatwg.org/multipage/parsing.html#doctype-state
void Tokenizer::DoctypeState() {
  const int c = Consume();
  if (IsAsciiWhitespace(c)) {
    state_ = before_doctype_name;
    return;
  }
  // No token exists yet in this state, so one is begun here for EofInDoctype to mark and emit. The
  // later states rely on the one BeforeDoctypeNameState begins.
  if (c == kEof) {
    BeginToken(TokenType::doctype);
    EofInDoctype();
    return;
  }
  // A '>' is left for the next state to report as a missing name, so "<!DOCTYPE>" gives one error
  // and not two.
  if (c != '>') Error(ParseError::missing_whitespace_before_doctype_name);
  // The character may be the first of the name: in "<!DOCTYPEhtml>" the 'h' is read again and the
  // name is still "html".
  Reconsume();
  state_ = before_doctype_name;
}

// https://html.spec.whatwg.org/multipage/parsing.html#before-doctype-name-state
void Tokenizer::BeforeDoctypeNameState() {
  int c = Consume();
  while (IsAsciiWhitespace(c)) c = Consume();
  // The token is begun before the switch because each branch either fills it or emits it.
  BeginToken(TokenType::doctype);
  switch (c) {
    case '\0':
      Error(ParseError::unexpected_null_character);
      // A NUL counts as the first character of a name, which then starts with U+FFFD. The flag is
      // cleared here and in the default branch, so it stays set only if no name was found.
      token_.name_missing = false;
      AppendText(name_, textutil::kReplacementCharacter);
      state_ = doctype_name;
      return;
    case '>':
      Error(ParseError::missing_doctype_name);
      token_.force_quirks = true;
      state_ = data;
      EmitCurrentToken();
      return;
    case kEof:
      EofInDoctype();
      return;
    default:
      token_.name_missing = false;
      // Names are kept in lower case, so "<!DOCTYPE HTML>" and "<!doctype html>" give the same
      // name.
      AppendConsumed(name_, ToAsciiLower(c));
      state_ = doctype_name;
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#doctype-name-state
void Tokenizer::DoctypeNameState() {
  const int c = Consume();
  if (IsAsciiWhitespace(c)) {
    state_ = after_doctype_name;
    return;
  }
  switch (c) {
    case '>':
      // A DOCTYPE that ends after its name is complete: no error is reported, force_quirks is not
      // touched, and both identifiers stay missing.
      state_ = data;
      EmitCurrentToken();
      return;
    case '\0':
      Error(ParseError::unexpected_null_character);
      // state_ is left as it is, so the next call goes on with the same name. The default branch
      // does likewise.
      AppendText(name_, textutil::kReplacementCharacter);
      return;
    case kEof:
      EofInDoctype();
      return;
    default:
      AppendConsumed(name_, ToAsciiLower(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#after-doctype-name-state
void Tokenizer::AfterDoctypeNameState() {
  int c = Consume();
  while (IsAsciiWhitespace(c)) c = Consume();
  switch (c) {
    case '>':
      state_ = data;
      EmitCurrentToken();
      return;
    case kEof:
      EofInDoctype();
      return;
    default:
      AfterDoctypeNameAnythingElse();
      return;
  }
}

// Decides what follows the name by looking ahead from last_, the character just consumed. Both
// keywords match in either case, so "public" does as well as "PUBLIC".
void Tokenizer::AfterDoctypeNameAnythingElse() {
  // The six characters from the current one.
  if (InputStartsWithIgnoringCase(last_, "PUBLIC")) {
    // Counted from last_ and not from p_, since Consume has already moved past the first letter.
    // The match has shown that the six are plain letters, so stepping over them without Consume
    // passes no NUL or line break.
    p_ = last_ + 6;
    state_ = after_doctype_public_keyword;
    return;
  }
  if (InputStartsWithIgnoringCase(last_, "SYSTEM")) {
    p_ = last_ + 6;
    state_ = after_doctype_system_keyword;
    return;
  }
  Error(ParseError::invalid_character_sequence_after_doctype_name);
  token_.force_quirks = true;
  // The bogus state reads the character again, so a NUL found here is also reported there as an
  // unexpected null character.
  Reconsume();
  state_ = bogus_doctype;
}

// Gives up on the identifiers when something other than a quote stands where one should open. What
// the token already holds is kept: for PUBLIC "a" b> the public identifier stays "a", and the
// system identifier stays missing.
void Tokenizer::MissingQuoteBeforeDoctypeIdentifier(ParseError error) {
  Error(error);
  token_.force_quirks = true;
  Reconsume();
  state_ = bogus_doctype;
}

// https://html.spec.whatwg.org/multipage/parsing.html#after-doctype-public-keyword-state
void Tokenizer::AfterDoctypePublicKeywordState() {
  const int c = Consume();
  if (IsAsciiWhitespace(c)) {
    state_ = before_doctype_public_identifier;
    return;
  }
  switch (c) {
    case '"':
    case '\'':
      // The missing space is only reported. PUBLIC"a" gives the same token as PUBLIC "a", without
      // quirks.
      Error(ParseError::missing_whitespace_after_doctype_public_keyword);
      // Cleared at the opening quote and not at the first character, so that PUBLIC "" gives an
      // identifier that is present but empty.
      token_.public_id_missing = false;
      // The opening quote selects the state and with it the only character that can close the
      // identifier, so "it's" in double quotes keeps its apostrophe.
      state_ = c == '"' ? doctype_public_identifier_double_quoted
                        : doctype_public_identifier_single_quoted;
      return;
    case '>':
      Error(ParseError::missing_doctype_public_identifier);
      token_.force_quirks = true;
      state_ = data;
      EmitCurrentToken();
      return;
    case kEof:
      EofInDoctype();
      return;
    default:
      MissingQuoteBeforeDoctypeIdentifier(
          ParseError::missing_quote_before_doctype_public_identifier);
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#before-doctype-public-identifier-state
void Tokenizer::BeforeDoctypePublicIdentifierState() {
  int c = Consume();
  while (IsAsciiWhitespace(c)) c = Consume();
  switch (c) {
    // Whitespace has already been seen on the way here, so the quote opens the identifier without
    // an error.
    case '"':
    case '\'':
      token_.public_id_missing = false;
      state_ = c == '"' ? doctype_public_identifier_double_quoted
                        : doctype_public_identifier_single_quoted;
      return;
    case '>':
      Error(ParseError::missing_doctype_public_identifier);
      token_.force_quirks = true;
      state_ = data;
      EmitCurrentToken();
      return;
    case kEof:
      EofInDoctype();
      return;
    default:
      MissingQuoteBeforeDoctypeIdentifier(
          ParseError::missing_quote_before_doctype_public_identifier);
      return;
  }
}

// The four quoted identifier states alike.
void Tokenizer::DoctypeIdentifier(std::string& identifier, char quote, ParseError abrupt_error,
                                  TokenizerState after_state) {
  const int c = Consume();
  // Tested ahead of the switch because quote is a parameter and cannot be a case label. The other
  // kind of quote falls through to the default branch and is kept as text.
  if (c == quote) {
    state_ = after_state;
    return;
  }
  switch (c) {
    case '\0':
      Error(ParseError::unexpected_null_character);
      identifier.append(textutil::kReplacementCharacter);
      return;
    // A '>' ends the DOCTYPE even inside the quotes. PUBLIC "a>b" emits the public identifier "a",
    // and the data state goes on at the b.
    case '>':
      Error(abrupt_error);
      token_.force_quirks = true;
      state_ = data;
      EmitCurrentToken();
      return;
    case kEof:
      EofInDoctype();
      return;
    default:
      // Identifiers keep their case, unlike the name. The end of the input has been dealt with
      // above, so the cast never sees kEof.
      identifier.push_back(static_cast<char>(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#doctype-public-identifier-(double-quoted)-state
void Tokenizer::DoctypePublicIdentifierDoubleQuotedState() {
  DoctypeIdentifier(token_.public_id, '"', ParseError::abrupt_doctype_public_identifier,
                    after_doctype_public_identifier);
}

// https://html.spec.whatwg.org/multipage/parsing.html#doctype-public-identifier-(single-quoted)-state
void Tokenizer::DoctypePublicIdentifierSingleQuotedState() {
  DoctypeIdentifier(token_.public_id, '\'', ParseError::abrupt_doctype_public_identifier,
                    after_doctype_public_identifier);
}

// https://html.spec.whatwg.org/multipage/parsing.html#after-doctype-public-identifier-state
void Tokenizer::AfterDoctypePublicIdentifierState() {
  const int c = Consume();
  if (IsAsciiWhitespace(c)) {
    state_ = between_doctype_public_and_system_identifiers;
    return;
  }
  switch (c) {
    // A public identifier may stand alone, so the '>' is no error here, while straight after the
    // PUBLIC keyword it is.
    case '>':
      state_ = data;
      EmitCurrentToken();
      return;
    case '"':
    case '\'':
      // Two identifiers with no space between them, as in PUBLIC "a""b", are both kept, and
      // force_quirks is not set.
      Error(ParseError::missing_whitespace_between_doctype_public_and_system_identifiers);
      token_.system_id_missing = false;
      state_ = c == '"' ? doctype_system_identifier_double_quoted
                        : doctype_system_identifier_single_quoted;
      return;
    case kEof:
      EofInDoctype();
      return;
    default:
      MissingQuoteBeforeDoctypeIdentifier(
          ParseError::missing_quote_before_doctype_system_identifier);
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#between-doctype-public-and-system-identifiers-state
void Tokenizer::BetweenDoctypePublicAndSystemIdentifiersState() {
  int c = Consume();
  while (IsAsciiWhitespace(c)) c = Consume();
  switch (c) {
    // Only whitespace followed the public identifier, so the token is emitted with its system
    // identifier still missing.
    case '>':
      state_ = data;
      EmitCurrentToken();
      return;
    case '"':
    case '\'':
      token_.system_id_missing = false;
      state_ = c == '"' ? doctype_system_identifier_double_quoted
                        : doctype_system_identifier_single_quoted;
      return;
    case kEof:
      EofInDoctype();
      return;
    default:
      MissingQuoteBeforeDoctypeIdentifier(
          ParseError::missing_quote_before_doctype_system_identifier);
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#after-doctype-system-keyword-state
void Tokenizer::AfterDoctypeSystemKeywordState() {
  const int c = Consume();
  if (IsAsciiWhitespace(c)) {
    state_ = before_doctype_system_identifier;
    return;
  }
  switch (c) {
    case '"':
    case '\'':
      Error(ParseError::missing_whitespace_after_doctype_system_keyword);
      token_.system_id_missing = false;
      state_ = c == '"' ? doctype_system_identifier_double_quoted
                        : doctype_system_identifier_single_quoted;
      return;
    // The keyword calls for an identifier, so ending here is an error and forces quirks. The
    // public identifier is also missing on this path, since SYSTEM is looked for only straight
    // after the name.
    case '>':
      Error(ParseError::missing_doctype_system_identifier);
      token_.force_quirks = true;
      state_ = data;
      EmitCurrentToken();
      return;
    case kEof:
      EofInDoctype();
      return;
    default:
      MissingQuoteBeforeDoctypeIdentifier(
          ParseError::missing_quote_before_doctype_system_identifier);
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#before-doctype-system-identifier-state
void Tokenizer::BeforeDoctypeSystemIdentifierState() {
  int c = Consume();
  while (IsAsciiWhitespace(c)) c = Consume();
  switch (c) {
    case '"':
    case '\'':
      token_.system_id_missing = false;
      state_ = c == '"' ? doctype_system_identifier_double_quoted
                        : doctype_system_identifier_single_quoted;
      return;
    case '>':
      Error(ParseError::missing_doctype_system_identifier);
      token_.force_quirks = true;
      state_ = data;
      EmitCurrentToken();
      return;
    case kEof:
      EofInDoctype();
      return;
    default:
      MissingQuoteBeforeDoctypeIdentifier(
          ParseError::missing_quote_before_doctype_system_identifier);
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#doctype-system-identifier-(double-quoted)-state
void Tokenizer::DoctypeSystemIdentifierDoubleQuotedState() {
  DoctypeIdentifier(token_.system_id, '"', ParseError::abrupt_doctype_system_identifier,
                    after_doctype_system_identifier);
}

// https://html.spec.whatwg.org/multipage/parsing.html#doctype-system-identifier-(single-quoted)-state
void Tokenizer::DoctypeSystemIdentifierSingleQuotedState() {
  DoctypeIdentifier(token_.system_id, '\'', ParseError::abrupt_doctype_system_identifier,
                    after_doctype_system_identifier);
}

// https://html.spec.whatwg.org/multipage/parsing.html#after-doctype-system-identifier-state
void Tokenizer::AfterDoctypeSystemIdentifierState() {
  int c = Consume();
  while (IsAsciiWhitespace(c)) c = Consume();
  switch (c) {
    case '>':
      state_ = data;
      EmitCurrentToken();
      return;
    case kEof:
      EofInDoctype();
      return;
    default:  // unlike the other DOCTYPE errors, this one leaves quirks mode alone
      Error(ParseError::unexpected_character_after_doctype_system_identifier);
      // The character goes to the bogus state, so SYSTEM "a" x> emits the same token as SYSTEM
      // "a">, with one error more.
      Reconsume();
      state_ = bogus_doctype;
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#bogus-doctype-state
void Tokenizer::BogusDoctypeState() {
  // Loops to the end of the DOCTYPE in a single call, since nothing read here is stored and the
  // token no longer changes.
  while (true) {
    switch (Consume()) {
      case '>':
        state_ = data;
        EmitCurrentToken();
        return;
      case '\0':
        Error(ParseError::unexpected_null_character);
        break;
      // EofInDoctype is not used here: no further error is reported, and force_quirks stays as the
      // state that led here left it.
      case kEof:
        EmitCurrentToken();
        EmitEof();
        return;
      default:
        break;
    }
  }
}

}  // namespace htmldoc
