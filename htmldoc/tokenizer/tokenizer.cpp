// The tokenizer's driver: pulling tokens, the state dispatch, emission and token building.
#include "htmldoc/tokenizer/tokenizer.h"

#include <algorithm>

#include "htmldoc/tokenizer/characters.h"
#include "textutil/ascii.h"
#include "textutil/utf8.h"

namespace htmldoc {
namespace {

// Character runs are cut at about this size so that a long text does not sit in memory twice.
constexpr std::size_t kMaxCharacterRun = 64 * 1024;

}  // namespace

Tokenizer::Tokenizer(std::string_view input)
    : begin_(input.data()),
      p_(input.data()),
      end_(input.data() + input.size()),
      last_(input.data()) {
  char_token_.type = TokenType::character;
}

const Token& Tokenizer::Next() {
  if (token_ready_) {  // the token that came after the characters returned last time
    token_ready_ = false;
    return token_;
  }
  if (done_) {
    if (token_.type != TokenType::end_of_file) BeginToken(TokenType::end_of_file);
    return token_;
  }
  char_token_.data.clear();
  chars_.Clear();
  while (!token_ready_ && !flush_chars_) {
    Step();
    // A cut between two code points: the next byte does not continue a UTF-8 sequence.
    if (chars_.size() >= kMaxCharacterRun && (p_ == end_ || !textutil::IsUtf8Continuation(*p_))) {
      break;
    }
  }
  flush_chars_ = false;
  if (!chars_.empty()) {  // token_ready_ makes the next call return token_
    if (!character_views_) chars_.CopyTo(char_token_.data);
    char_token_.text = chars_.View(char_token_.data);
    return char_token_;
  }
  token_ready_ = false;
  return token_;
}

void Tokenizer::Step() {
  using enum TokenizerState;
  switch (state_) {
    case data:
      return DataState();
    case rcdata:
      return RcdataState();
    case rawtext:
      return RawtextState();
    case script_data:
      return ScriptDataState();
    case plaintext:
      return PlaintextState();
    case tag_open:
      return TagOpenState();
    case end_tag_open:
      return EndTagOpenState();
    case tag_name:
      return TagNameState();
    case rcdata_less_than_sign:
      return RcdataLessThanSignState();
    case rcdata_end_tag_open:
      return RcdataEndTagOpenState();
    case rcdata_end_tag_name:
      return RcdataEndTagNameState();
    case rawtext_less_than_sign:
      return RawtextLessThanSignState();
    case rawtext_end_tag_open:
      return RawtextEndTagOpenState();
    case rawtext_end_tag_name:
      return RawtextEndTagNameState();
    case script_data_less_than_sign:
      return ScriptDataLessThanSignState();
    case script_data_end_tag_open:
      return ScriptDataEndTagOpenState();
    case script_data_end_tag_name:
      return ScriptDataEndTagNameState();
    case script_data_escape_start:
      return ScriptDataEscapeStartState();
    case script_data_escape_start_dash:
      return ScriptDataEscapeStartDashState();
    case script_data_escaped:
      return ScriptDataEscapedState();
    case script_data_escaped_dash:
      return ScriptDataEscapedDashState();
    case script_data_escaped_dash_dash:
      return ScriptDataEscapedDashDashState();
    case script_data_escaped_less_than_sign:
      return ScriptDataEscapedLessThanSignState();
    case script_data_escaped_end_tag_open:
      return ScriptDataEscapedEndTagOpenState();
    case script_data_escaped_end_tag_name:
      return ScriptDataEscapedEndTagNameState();
    case script_data_double_escape_start:
      return ScriptDataDoubleEscapeStartState();
    case script_data_double_escaped:
      return ScriptDataDoubleEscapedState();
    case script_data_double_escaped_dash:
      return ScriptDataDoubleEscapedDashState();
    case script_data_double_escaped_dash_dash:
      return ScriptDataDoubleEscapedDashDashState();
    case script_data_double_escaped_less_than_sign:
      return ScriptDataDoubleEscapedLessThanSignState();
    case script_data_double_escape_end:
      return ScriptDataDoubleEscapeEndState();
    case before_attribute_name:
      return BeforeAttributeNameState();
    case attribute_name:
      return AttributeNameState();
    case after_attribute_name:
      return AfterAttributeNameState();
    case before_attribute_value:
      return BeforeAttributeValueState();
    case attribute_value_double_quoted:
      return AttributeValueDoubleQuotedState();
    case attribute_value_single_quoted:
      return AttributeValueSingleQuotedState();
    case attribute_value_unquoted:
      return AttributeValueUnquotedState();
    case after_attribute_value_quoted:
      return AfterAttributeValueQuotedState();
    case self_closing_start_tag:
      return SelfClosingStartTagState();
    case bogus_comment:
      return BogusCommentState();
    case markup_declaration_open:
      return MarkupDeclarationOpenState();
    case comment_start:
      return CommentStartState();
    case comment_start_dash:
      return CommentStartDashState();
    case comment:
      return CommentState();
    case comment_less_than_sign:
      return CommentLessThanSignState();
    case comment_less_than_sign_bang:
      return CommentLessThanSignBangState();
    case comment_less_than_sign_bang_dash:
      return CommentLessThanSignBangDashState();
    case comment_less_than_sign_bang_dash_dash:
      return CommentLessThanSignBangDashDashState();
    case comment_end_dash:
      return CommentEndDashState();
    case comment_end:
      return CommentEndState();
    case comment_end_bang:
      return CommentEndBangState();
    case doctype:
      return DoctypeState();
    case before_doctype_name:
      return BeforeDoctypeNameState();
    case doctype_name:
      return DoctypeNameState();
    case after_doctype_name:
      return AfterDoctypeNameState();
    case after_doctype_public_keyword:
      return AfterDoctypePublicKeywordState();
    case before_doctype_public_identifier:
      return BeforeDoctypePublicIdentifierState();
    case doctype_public_identifier_double_quoted:
      return DoctypePublicIdentifierDoubleQuotedState();
    case doctype_public_identifier_single_quoted:
      return DoctypePublicIdentifierSingleQuotedState();
    case after_doctype_public_identifier:
      return AfterDoctypePublicIdentifierState();
    case between_doctype_public_and_system_identifiers:
      return BetweenDoctypePublicAndSystemIdentifiersState();
    case after_doctype_system_keyword:
      return AfterDoctypeSystemKeywordState();
    case before_doctype_system_identifier:
      return BeforeDoctypeSystemIdentifierState();
    case doctype_system_identifier_double_quoted:
      return DoctypeSystemIdentifierDoubleQuotedState();
    case doctype_system_identifier_single_quoted:
      return DoctypeSystemIdentifierSingleQuotedState();
    case after_doctype_system_identifier:
      return AfterDoctypeSystemIdentifierState();
    case bogus_doctype:
      return BogusDoctypeState();
    case cdata_section:
      return CdataSectionState();
    case cdata_section_bracket:
      return CdataSectionBracketState();
    case cdata_section_end:
      return CdataSectionEndState();
    case character_reference:
      return CharacterReferenceState();
    case named_character_reference:
      return NamedCharacterReferenceState();
    case ambiguous_ampersand:
      return AmbiguousAmpersandState();
    case numeric_character_reference:
      return NumericCharacterReferenceState();
    case hexadecimal_character_reference_start:
      return HexadecimalCharacterReferenceStartState();
    case decimal_character_reference_start:
      return DecimalCharacterReferenceStartState();
    case hexadecimal_character_reference:
      return HexadecimalCharacterReferenceState();
    case decimal_character_reference:
      return DecimalCharacterReferenceState();
    case numeric_character_reference_end:
      return NumericCharacterReferenceEndState();
  }
}

bool Tokenizer::InputStartsWith(std::string_view text) const {
  return static_cast<std::size_t>(end_ - p_) >= text.size() &&
         std::equal(text.begin(), text.end(), p_);
}

bool Tokenizer::InputStartsWithIgnoringCase(const char* at, std::string_view text) const {
  return textutil::StartsWithIgnoringAsciiCase(
      std::string_view(at, static_cast<std::size_t>(end_ - at)), text);
}

void Tokenizer::EmitReplacementCharacter() { EmitChars(textutil::kReplacementCharacter); }

bool Tokenizer::EmitTextRun(const detail::ByteSet& stops) {
  const bool capped = static_cast<std::size_t>(end_ - p_) > kMaxCharacterRun;
  const char* limit = capped ? p_ + kMaxCharacterRun : end_;
  const char* run = detail::ScanUntil(p_, limit, stops);
  if (run == limit && capped) {
    while (textutil::IsUtf8Continuation(*run)) --run;  // stop before a whole code point
    EmitInput(p_, run);
    p_ = run;
    flush_chars_ = true;
    return false;
  }
  EmitInput(p_, run);
  p_ = run;
  return true;
}

void Tokenizer::AppendRun(std::string& text, const detail::ByteSet& stops) {
  const char* run = detail::ScanUntil(p_, end_, stops);
  text.append(p_, static_cast<std::size_t>(run - p_));
  p_ = run;
}

void Tokenizer::AppendRun(detail::GatheredText& text, const detail::ByteSet& stops) {
  const char* run = detail::ScanUntil(p_, end_, stops);
  text.AppendInput(p_, run, copies_);
  p_ = run;
}

template <const detail::ByteSet& kStops>
void Tokenizer::AppendRun(std::string& text) {
  const char* run = detail::ScanUntilByBlocks<kStops>(p_, end_);
  text.append(p_, static_cast<std::size_t>(run - p_));
  p_ = run;
}

template <const detail::ByteSet& kStops>
void Tokenizer::AppendRun(detail::GatheredText& text) {
  const char* run = detail::ScanUntilByBlocks<kStops>(p_, end_);
  text.AppendInput(p_, run, copies_);
  p_ = run;
}

// The states in the other files use these.
template void Tokenizer::AppendRun<detail::kDoubleQuotedValueStops>(detail::GatheredText&);
template void Tokenizer::AppendRun<detail::kSingleQuotedValueStops>(detail::GatheredText&);
template void Tokenizer::AppendRun<detail::kCommentStops>(std::string&);
template void Tokenizer::AppendRun<detail::kBogusCommentStops>(std::string&);

// https://html.spec.whatwg.org/multipage/parsing.html#tokenization (emitting tag tokens)
void Tokenizer::EmitCurrentTag() {
  token_.name = name_.View(copies_);
  if (token_.type == TokenType::start_tag) {
    if (name_.copied()) {
      SetLastStartTag(token_.name);
    } else {
      last_start_tag_ = token_.name;
    }
    token_.attributes.resize(attributes_.size());
    for (std::size_t i = 0; i < attributes_.size(); ++i) {
      token_.attributes[i] = {attributes_[i].name.View(copies_),
                              attributes_[i].value.View(copies_)};
    }
  } else {
    if (!attributes_.empty()) {
      Error(ParseError::end_tag_with_attributes);
      ClearAttributes();
    }
    if (token_.self_closing) Error(ParseError::end_tag_with_trailing_solidus);
  }
  token_ready_ = true;
}

void Tokenizer::EmitCurrentToken() {
  if (token_.type == TokenType::doctype) token_.name = name_.View(copies_);
  token_ready_ = true;
}

void Tokenizer::EmitEof() {
  // After a comment or DOCTYPE emitted in the same step, Next() returns the end of file next.
  if (!token_ready_) {
    BeginToken(TokenType::end_of_file);
    token_ready_ = true;
  }
  done_ = true;
}

void Tokenizer::BeginToken(TokenType type) {
  // Only the fields of the new token's type are reset: the others are not read for it.
  token_.type = type;
  switch (type) {
    case TokenType::start_tag:
    case TokenType::end_tag:
      name_.Clear();
      copies_.clear();
      token_.attributes.clear();
      if (!attributes_.empty()) ClearAttributes();
      token_.self_closing = false;
      return;
    case TokenType::comment:
      token_.data.clear();
      return;
    case TokenType::doctype:
      name_.Clear();
      copies_.clear();
      token_.name = {};
      token_.name_missing = true;
      token_.public_id_missing = true;
      token_.system_id_missing = true;
      token_.public_id.clear();
      token_.system_id.clear();
      token_.force_quirks = false;
      return;
    case TokenType::character:
    case TokenType::end_of_file:
      return;
  }
}

void Tokenizer::StartNewAttribute() {
  attributes_.emplace_back();
  attribute_value_ = &attributes_.back().value;
}

// https://html.spec.whatwg.org/multipage/parsing.html#attribute-name-state (leaving the state)
void Tokenizer::FinishAttributeName() {
  if (attribute_names_.AddLast()) return;
  Error(ParseError::duplicate_attribute);
  attributes_.pop_back();
  dropped_value_.Clear();
  attribute_value_ = &dropped_value_;
}

void Tokenizer::ClearAttributes() {
  attributes_.clear();
  attribute_names_.Clear();
}

bool Tokenizer::IsInAttributeValue() const {
  return return_state_ == TokenizerState::attribute_value_double_quoted ||
         return_state_ == TokenizerState::attribute_value_single_quoted ||
         return_state_ == TokenizerState::attribute_value_unquoted;
}

// https://html.spec.whatwg.org/multipage/parsing.html#flush-code-points-consumed-as-a-character-reference
void Tokenizer::FlushCodePointsConsumedAsCharacterReference() {
  if (IsInAttributeValue()) {
    AppendText(*attribute_value_, temporary_buffer_);
  } else {
    EmitChars(temporary_buffer_);
  }
}

void Tokenizer::Error(ParseError code) {
  ++error_count_;
  if (errors_.size() < max_recorded_errors_) {
    errors_.push_back({code, static_cast<std::size_t>(last_ - begin_)});
  }
}

}  // namespace htmldoc
