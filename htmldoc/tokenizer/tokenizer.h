// The HTML tokenizer (https://html.spec.whatwg.org/multipage/parsing.html#tokenization): UTF-8
// text in, one token at a time out, for the tree builder to pull.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "htmldoc/tokenizer/attribute_names.h"
#include "htmldoc/tokenizer/gathered_text.h"
#include "htmldoc/tokenizer/parse_error.h"
#include "htmldoc/tokenizer/token.h"

namespace htmldoc {
namespace detail {
struct ByteSet;
}  // namespace detail

// One enumerator per state of the HTML Standard's tokenizer, named as it names them.
enum class TokenizerState : std::uint8_t {
  data,
  rcdata,
  rawtext,
  script_data,
  plaintext,
  tag_open,
  end_tag_open,
  tag_name,
  rcdata_less_than_sign,
  rcdata_end_tag_open,
  rcdata_end_tag_name,
  rawtext_less_than_sign,
  rawtext_end_tag_open,
  rawtext_end_tag_name,
  script_data_less_than_sign,
  script_data_end_tag_open,
  script_data_end_tag_name,
  script_data_escape_start,
  script_data_escape_start_dash,
  script_data_escaped,
  script_data_escaped_dash,
  script_data_escaped_dash_dash,
  script_data_escaped_less_than_sign,
  script_data_escaped_end_tag_open,
  script_data_escaped_end_tag_name,
  script_data_double_escape_start,
  script_data_double_escaped,
  script_data_double_escaped_dash,
  script_data_double_escaped_dash_dash,
  script_data_double_escaped_less_than_sign,
  script_data_double_escape_end,
  before_attribute_name,
  attribute_name,
  after_attribute_name,
  before_attribute_value,
  attribute_value_double_quoted,
  attribute_value_single_quoted,
  attribute_value_unquoted,
  after_attribute_value_quoted,
  self_closing_start_tag,
  bogus_comment,
  markup_declaration_open,
  comment_start,
  comment_start_dash,
  comment,
  comment_less_than_sign,
  comment_less_than_sign_bang,
  comment_less_than_sign_bang_dash,
  comment_less_than_sign_bang_dash_dash,
  comment_end_dash,
  comment_end,
  comment_end_bang,
  doctype,
  before_doctype_name,
  doctype_name,
  after_doctype_name,
  after_doctype_public_keyword,
  before_doctype_public_identifier,
  doctype_public_identifier_double_quoted,
  doctype_public_identifier_single_quoted,
  after_doctype_public_identifier,
  between_doctype_public_and_system_identifiers,
  after_doctype_system_keyword,
  before_doctype_system_identifier,
  doctype_system_identifier_double_quoted,
  doctype_system_identifier_single_quoted,
  after_doctype_system_identifier,
  bogus_doctype,
  cdata_section,
  cdata_section_bracket,
  cdata_section_end,
  character_reference,
  named_character_reference,
  ambiguous_ampersand,
  numeric_character_reference,
  hexadecimal_character_reference_start,
  decimal_character_reference_start,
  hexadecimal_character_reference,
  decimal_character_reference,
  numeric_character_reference_end,
};

class Tokenizer {
 public:
  // Reads input, valid UTF-8 that outlives the tokenizer, from the data state. Carriage returns
  // are read as the HTML Standard's input stream preprocessing says (CR LF and CR become LF).
  explicit Tokenizer(std::string_view input);
  Tokenizer(const Tokenizer&) = delete;
  Tokenizer& operator=(const Tokenizer&) = delete;

  // The next token, valid until the next call. Characters come as runs, cut at the tokens between
  // them and now and then elsewhere between two code points. After the end of the input every
  // call returns an end_of_file token.
  const Token& Next();

  // Controls for the tree builder, called between two calls of Next().
  // Switches the state, e.g. to rcdata, rawtext, script_data or plaintext after a start tag.
  void SetState(TokenizerState state) { state_ = state; }
  // Whether "<![CDATA[" opens a CDATA section: true while the adjusted current node is not an
  // element in the HTML namespace, else it starts a bogus comment.
  void SetAllowCdata(bool allow) { allow_cdata_ = allow; }
  // The tag name of the last start tag emitted, for the "appropriate end tag token" checks. The
  // tokenizer sets it itself whenever it emits a start tag.
  void SetLastStartTag(std::string_view name) {
    last_start_tag_copy_.assign(name);
    last_start_tag_ = last_start_tag_copy_;
  }
  // Character tokens then carry their run in Token::text, which points into the input whenever
  // the run is a stretch of it as written, and data is left unused; this saves copying text that
  // the caller copies anyway.
  void SetCharacterViews(bool views) { character_views_ = views; }
  // Start tags then carry where each attribute starts (Token::attribute_offsets).
  void SetAttributeOffsets(bool offsets) { attribute_offsets_ = offsets; }
  // The text of the character token Next() returned last, as the token's text holds it; read
  // from where it was gathered, not from the token just written.
  std::string_view character_text() const { return chars_.View(char_token_.data); }

  TokenizerState state() const { return state_; }

  // The parse errors met so far, in order, at most max_recorded_errors of them; error_count()
  // counts all of them.
  const std::vector<ParseErrorRecord>& errors() const { return errors_; }
  std::size_t error_count() const { return error_count_; }
  void SetMaxRecordedErrors(std::size_t count) { max_recorded_errors_ = count; }

 private:
  static constexpr int kEof = -1;

  // The next input character after preprocessing (a byte of UTF-8, CR and CR LF read as LF) or
  // kEof; Reconsume() steps back over it.
  int Consume() {
    last_ = p_;
    if (p_ == end_) return kEof;
    const unsigned char c = static_cast<unsigned char>(*p_++);
    if (c != '\r') return c;
    if (p_ != end_ && *p_ == '\n') ++p_;
    return '\n';
  }
  void Reconsume() { p_ = last_; }
  // Whether the input at the current position starts with text, compared exactly or with ASCII
  // letters matched without regard to case.
  bool InputStartsWith(std::string_view text) const;
  bool InputStartsWithIgnoringCase(const char* at, std::string_view text) const;

  // Runs the handlers of the states until a token is due, the characters gathered are due, or
  // they are long enough to be cut. A handler may call the handler of the state it switches to
  // where that is the common next step of a tag (from the '<' to the end of one attribute's
  // value): the chain is never longer than that, and spares the dispatch.
  void Run();

  // Emission.
  // The characters gathered are a stretch of the input until an emission does not continue it;
  // then they are copied to char_token_.data.
  void EmitChar(char c) { EmitChars(std::string_view(&c, 1)); }
  void EmitChars(std::string_view text) { chars_.Append(text, end_, char_token_.data); }
  // Emits the input bytes [from, to).
  void EmitInput(const char* from, const char* to) {
    chars_.AppendInput(from, to, char_token_.data);
  }
  void EmitReplacementCharacter();
  // Emits the input from the current position up to the next byte in stops, the end of
  // the input or the run limit, and consumes it. True when the caller should go on and consume
  // the next character; false when the run limit cut the run (the characters are due first).
  bool EmitTextRun(const detail::ByteSet& stops);
  // Appends the input from the current position up to the next byte in stops or the
  // end of the input to text, and consumes it.
  void AppendRun(detail::GatheredText& text, const detail::ByteSet& stops);
  // The same for the sets whose runs are long, scanned a block at a time.
  template <const detail::ByteSet& kStops>
  void AppendRun(std::string& text);
  template <const detail::ByteSet& kStops>
  void AppendRun(detail::GatheredText& text);
  // Appends to a string of the tag or DOCTYPE being built (copies go to copies_): the character c
  // read for the one just consumed, or text.
  void AppendConsumed(detail::GatheredText& text, char c) {
    if (p_ - last_ == 1 && *last_ == c) {
      text.AppendInput(last_, p_, copies_);
    } else {
      text.Append(std::string_view(&c, 1), end_, copies_);
    }
  }
  void AppendText(detail::GatheredText& text, std::string_view more) {
    text.Append(more, end_, copies_);
  }
  void EmitCurrentTag();
  // Comments and DOCTYPEs.
  void EmitCurrentToken();
  void EmitEof();

  // Tokens under construction.
  void BeginToken(TokenType type);
  void StartNewAttribute();
  // Leaving the attribute name state: a repeated name removes the new attribute.
  void FinishAttributeName();
  void ClearAttributes();
  [[gnu::cold, gnu::noinline]] void NoteAttributeOffset();
  [[gnu::cold, gnu::noinline]] void GiveAttributeOffsets();
  bool IsAppropriateEndTag() const { return name_.View(copies_) == last_start_tag_; }
  bool IsInAttributeValue() const;
  void FlushCodePointsConsumedAsCharacterReference();

  void Error(ParseError code);

  // One handler per state; each is under the HTML Standard's anchor of its state.
  void DataState();
  void RcdataState();
  void RawtextState();
  void ScriptDataState();
  void PlaintextState();
  void TagOpenState();
  void EndTagOpenState();
  void TagNameState();
  void RcdataLessThanSignState();
  void RcdataEndTagOpenState();
  void RcdataEndTagNameState();
  void RawtextLessThanSignState();
  void RawtextEndTagOpenState();
  void RawtextEndTagNameState();
  void ScriptDataLessThanSignState();
  void ScriptDataEndTagOpenState();
  void ScriptDataEndTagNameState();
  void ScriptDataEscapeStartState();
  void ScriptDataEscapeStartDashState();
  void ScriptDataEscapedState();
  void ScriptDataEscapedDashState();
  void ScriptDataEscapedDashDashState();
  void ScriptDataEscapedLessThanSignState();
  void ScriptDataEscapedEndTagOpenState();
  void ScriptDataEscapedEndTagNameState();
  void ScriptDataDoubleEscapeStartState();
  void ScriptDataDoubleEscapedState();
  void ScriptDataDoubleEscapedDashState();
  void ScriptDataDoubleEscapedDashDashState();
  void ScriptDataDoubleEscapedLessThanSignState();
  void ScriptDataDoubleEscapeEndState();
  void BeforeAttributeNameState();
  void AttributeNameState();
  void AfterAttributeNameState();
  void BeforeAttributeValueState();
  void AttributeValueDoubleQuotedState();
  void AttributeValueSingleQuotedState();
  void AttributeValueUnquotedState();
  void AfterAttributeValueQuotedState();
  void SelfClosingStartTagState();
  void BogusCommentState();
  void MarkupDeclarationOpenState();
  void CommentStartState();
  void CommentStartDashState();
  void CommentState();
  void CommentLessThanSignState();
  void CommentLessThanSignBangState();
  void CommentLessThanSignBangDashState();
  void CommentLessThanSignBangDashDashState();
  void CommentEndDashState();
  void CommentEndState();
  void CommentEndBangState();
  void DoctypeState();
  void BeforeDoctypeNameState();
  void DoctypeNameState();
  void AfterDoctypeNameState();
  void AfterDoctypePublicKeywordState();
  void BeforeDoctypePublicIdentifierState();
  void DoctypePublicIdentifierDoubleQuotedState();
  void DoctypePublicIdentifierSingleQuotedState();
  void AfterDoctypePublicIdentifierState();
  void BetweenDoctypePublicAndSystemIdentifiersState();
  void AfterDoctypeSystemKeywordState();
  void BeforeDoctypeSystemIdentifierState();
  void DoctypeSystemIdentifierDoubleQuotedState();
  void DoctypeSystemIdentifierSingleQuotedState();
  void AfterDoctypeSystemIdentifierState();
  void BogusDoctypeState();
  void CdataSectionState();
  void CdataSectionBracketState();
  void CdataSectionEndState();
  void CharacterReferenceState();
  void NamedCharacterReferenceState();
  void AmbiguousAmpersandState();
  void NumericCharacterReferenceState();
  void HexadecimalCharacterReferenceStartState();
  void DecimalCharacterReferenceStartState();
  void HexadecimalCharacterReferenceState();
  void DecimalCharacterReferenceState();
  void NumericCharacterReferenceEndState();
  // Branches shared by several states and the "anything else" branches with more than one step.
  void TextLessThanSign(TokenizerState end_tag_open_state, TokenizerState text_state);
  void TextEndTagOpen(TokenizerState end_tag_name_state, TokenizerState text_state);
  void TextEndTagName(TokenizerState text_state);
  void EndTagNameAnythingElse(TokenizerState text_state);
  void ScriptDataDoubleEscapeBoundary(TokenizerState if_script, TokenizerState otherwise);
  void TagOpenAnythingElse();
  void EndTagOpenAnythingElse();
  void CommentEndAnythingElse();
  void AfterDoctypeNameAnythingElse();
  void DoctypeIdentifier(std::string& identifier, char quote, ParseError abrupt_error,
                         TokenizerState after_state);
  void MissingQuoteBeforeDoctypeIdentifier(ParseError error);
  void EofInDoctype();
  void EofInComment();

  const char* begin_;
  const char* p_;
  const char* end_;
  const char* last_;  // where the last consumed character starts

  TokenizerState state_ = TokenizerState::data;
  TokenizerState return_state_ = TokenizerState::data;
  bool allow_cdata_ = false;
  // A view of the input, or of last_start_tag_copy_ when the name is not the input as written.
  std::string_view last_start_tag_;
  std::string last_start_tag_copy_;
  std::string temporary_buffer_;
  std::uint32_t character_reference_code_ = 0;

  Token char_token_;  // the run of characters being gathered: chars_, copied to its data
  detail::GatheredText chars_;
  bool character_views_ = false;
  bool attribute_offsets_ = false;
  std::vector<std::uint32_t> offsets_;  // with attribute_offsets_: of attributes_, in order
  Token token_;  // the tag, comment, DOCTYPE or end-of-file token being built or emitted
  bool token_ready_ = false;  // token_ is complete and due after the characters gathered
  bool flush_chars_ = false;  // the characters gathered are due now
  bool done_ = false;         // the end-of-file token has been emitted

  // The strings of the tag or DOCTYPE being built, which become token_'s views when it is
  // emitted; those that are not stretches of the input are copied to copies_, one after another.
  detail::GatheredText name_;
  std::vector<detail::GatheredAttribute> attributes_;
  detail::GatheredText* attribute_value_ = nullptr;  // the current value, or dropped_value_
  detail::GatheredText dropped_value_;  // the value of an attribute removed as a repeat
  std::string copies_;
  detail::AttributeNameSet attribute_names_{attributes_, copies_};

  std::vector<ParseErrorRecord> errors_;
  std::size_t error_count_ = 0;
  std::size_t max_recorded_errors_ = 100000;
};

}  // namespace htmldoc
