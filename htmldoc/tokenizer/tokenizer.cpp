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

// The four pointers refer straight into the caller's bytes; nothing is copied here. last_ starts
// equal to p_, so an error noted before the first Consume() gets offset 0 and a Reconsume() moves
// nothing.
Tokenizer::Tokenizer(std::string_view input)
    : begin_(input.data()),
      p_(input.data()),
      end_(input.data() + input.size()),
      last_(input.data()) {
  // BeginToken() sets the type of token_ alone, so the character token gets its type here.
  char_token_.type = TokenType::character;
}

// Characters and the token that ends them are found in one Run() but handed out by two calls. For
// "ab<b>" the first call comes back from Run() with "ab" in chars_ and token_ready_ set, and
// returns the characters; the second returns the tag without running any state.
const Token& Tokenizer::Next() {
  if (token_ready_) {  // the token that came after the characters returned last time
    token_ready_ = false;
    return token_;
  }
  if (done_) {
    // When the input ends inside a comment, that comment and the end are emitted in one step, so
    // token_ still holds the comment once it has been returned. It becomes the end-of-file token
    // here, and later calls return it unchanged.
    if (token_.type != TokenType::end_of_file) BeginToken(TokenType::end_of_file);
    return token_;
  }
  // The buffer and chars_ are reset together, because a copied run is an offset and a size into
  // this buffer. This ends the life of the character views returned before.
  char_token_.data.clear();
  chars_.Clear();
  Run();
  // Run() tests the flag after each step, so leaving it set would cut the next call's run after a
  // single step.
  flush_chars_ = false;
  if (!chars_.empty()) {  // token_ready_ makes the next call return token_
    // CopyTo() does nothing when the run was already copied. The text view is set in both modes,
    // and it must be taken after the copy, which can move the buffer.
    if (!character_views_) chars_.CopyTo(char_token_.data);
    char_token_.text = chars_.View(char_token_.data);
    return char_token_;
  }
  // Without this the next call would take the branch at the top and return the same token again.
  token_ready_ = false;
  return token_;
}

// Runs at least one step, then stops when a token is complete, a flush is asked for, or enough
// characters are gathered. The size is tested only between steps, so a run can exceed
// kMaxCharacterRun: with 65,535 bytes gathered the loop goes on, and one EmitTextRun() may add up
// to 65,536 more.
void Tokenizer::Run() {
  using enum TokenizerState;
  do {
    // There is no default: a state without a case would change neither state_ nor the flags, and
    // the loop would spin. Since handlers may call each other directly, not every state entered
    // passes through this switch.
    switch (state_) {
      case data:
        DataState();
        break;
      case rcdata:
        RcdataState();
        break;
      case rawtext:
        RawtextState();
        break;
      case script_data:
        ScriptDataState();
        break;
      case plaintext:
        PlaintextState();
        break;
      case tag_open:
        TagOpenState();
        break;
      case end_tag_open:
        EndTagOpenState();
        break;
      case tag_name:
        TagNameState();
        break;
      case rcdata_less_than_sign:
        RcdataLessThanSignState();
        break;
      case rcdata_end_tag_open:
        RcdataEndTagOpenState();
        break;
      case rcdata_end_tag_name:
        RcdataEndTagNameState();
        break;
      case rawtext_less_than_sign:
        RawtextLessThanSignState();
        break;
      case rawtext_end_tag_open:
        RawtextEndTagOpenState();
        break;
      case rawtext_end_tag_name:
        RawtextEndTagNameState();
        break;
      case script_data_less_than_sign:
        ScriptDataLessThanSignState();
        break;
      case script_data_end_tag_open:
        ScriptDataEndTagOpenState();
        break;
      case script_data_end_tag_name:
        ScriptDataEndTagNameState();
        break;
      case script_data_escape_start:
        ScriptDataEscapeStartState();
        break;
      case script_data_escape_start_dash:
        ScriptDataEscapeStartDashState();
        break;
      case script_data_escaped:
        ScriptDataEscapedState();
        break;
      case script_data_escaped_dash:
        ScriptDataEscapedDashState();
        break;
      case script_data_escaped_dash_dash:
        ScriptDataEscapedDashDashState();
        break;
      case script_data_escaped_less_than_sign:
        ScriptDataEscapedLessThanSignState();
        break;
      case script_data_escaped_end_tag_open:
        ScriptDataEscapedEndTagOpenState();
        break;
      case script_data_escaped_end_tag_name:
        ScriptDataEscapedEndTagNameState();
        break;
      case script_data_double_escape_start:
        ScriptDataDoubleEscapeStartState();
        break;
      case script_data_double_escaped:
        ScriptDataDoubleEscapedState();
        break;
      case script_data_double_escaped_dash:
        ScriptDataDoubleEscapedDashState();
        break;
      case script_data_double_escaped_dash_dash:
        ScriptDataDoubleEscapedDashDashState();
        break;
      case script_data_double_escaped_less_than_sign:
        ScriptDataDoubleEscapedLessThanSignState();
        break;
      case script_data_double_escape_end:
        ScriptDataDoubleEscapeEndState();
        break;
      case before_attribute_name:
        BeforeAttributeNameState();
        break;
      case attribute_name:
        AttributeNameState();
        break;
      case after_attribute_name:
        AfterAttributeNameState();
        break;
      case before_attribute_value:
        BeforeAttributeValueState();
        break;
      case attribute_value_double_quoted:
        AttributeValueDoubleQuotedState();
        break;
      case attribute_value_single_quoted:
        AttributeValueSingleQuotedState();
        break;
      case attribute_value_unquoted:
        AttributeValueUnquotedState();
        break;
      case after_attribute_value_quoted:
        AfterAttributeValueQuotedState();
        break;
      case self_closing_start_tag:
        SelfClosingStartTagState();
        break;
      case bogus_comment:
        BogusCommentState();
        break;
      case markup_declaration_open:
        MarkupDeclarationOpenState();
        break;
      case comment_start:
        CommentStartState();
        break;
      case comment_start_dash:
        CommentStartDashState();
        break;
      case comment:
        CommentState();
        break;
      case comment_less_than_sign:
        CommentLessThanSignState();
        break;
      case comment_less_than_sign_bang:
        CommentLessThanSignBangState();
        break;
      case comment_less_than_sign_bang_dash:
        CommentLessThanSignBangDashState();
        break;
      case comment_less_than_sign_bang_dash_dash:
        CommentLessThanSignBangDashDashState();
        break;
      case comment_end_dash:
        CommentEndDashState();
        break;
      case comment_end:
        CommentEndState();
        break;
      case comment_end_bang:
        CommentEndBangState();
        break;
      case doctype:
        DoctypeState();
        break;
      case before_doctype_name:
        BeforeDoctypeNameState();
        break;
      case doctype_name:
        DoctypeNameState();
        break;
      case after_doctype_name:
        AfterDoctypeNameState();
        break;
      case after_doctype_public_keyword:
        AfterDoctypePublicKeywordState();
        break;
      case before_doctype_public_identifier:
        BeforeDoctypePublicIdentifierState();
        break;
      case doctype_public_identifier_double_quoted:
        DoctypePublicIdentifierDoubleQuotedState();
        break;
      case doctype_public_identifier_single_quoted:
        DoctypePublicIdentifierSingleQuotedState();
        break;
      case after_doctype_public_identifier:
        AfterDoctypePublicIdentifierState();
        break;
      case between_doctype_public_and_system_identifiers:
        BetweenDoctypePublicAndSystemIdentifiersState();
        break;
      case after_doctype_system_keyword:
        AfterDoctypeSystemKeywordState();
        break;
      case before_doctype_system_identifier:
        BeforeDoctypeSystemIdentifierState();
        break;
      case doctype_system_identifier_double_quoted:
        DoctypeSystemIdentifierDoubleQuotedState();
        break;
      case doctype_system_identifier_single_quoted:
        DoctypeSystemIdentifierSingleQuotedState();
        break;
      case after_doctype_system_identifier:
        AfterDoctypeSystemIdentifierState();
        break;
      case bogus_doctype:
        BogusDoctypeState();
        break;
      case cdata_section:
        CdataSectionState();
        break;
      case cdata_section_bracket:
        CdataSectionBracketState();
        break;
      case cdata_section_end:
        CdataSectionEndState();
        break;
      case character_reference:
        CharacterReferenceState();
        break;
      case named_character_reference:
        NamedCharacterReferenceState();
        break;
      case ambiguous_ampersand:
        AmbiguousAmpersandState();
        break;
      case numeric_character_reference:
        NumericCharacterReferenceState();
        break;
      case hexadecimal_character_reference_start:
        HexadecimalCharacterReferenceStartState();
        break;
      case decimal_character_reference_start:
        DecimalCharacterReferenceStartState();
        break;
      case hexadecimal_character_reference:
        HexadecimalCharacterReferenceState();
        break;
      case decimal_character_reference:
        DecimalCharacterReferenceState();
        break;
      case numeric_character_reference_end:
        NumericCharacterReferenceEndState();
        break;
    }
    // A cut between two code points: the next byte does not continue a UTF-8 sequence.
  } while (
      !token_ready_ && !flush_chars_ &&
      !(chars_.size() >= kMaxCharacterRun && (p_ == end_ || !textutil::IsUtf8Continuation(*p_))));
}

// The length is compared first, so that std::equal never reads past end_. The bytes are compared
// raw, without newline normalisation.
bool Tokenizer::InputStartsWith(std::string_view text) const {
  return static_cast<std::size_t>(end_ - p_) >= text.size() &&
         std::equal(text.begin(), text.end(), p_);
}

// The caller gives the starting point, which need not be p_. It must not lie beyond end_, or the
// length would wrap to a huge value.
bool Tokenizer::InputStartsWithIgnoringCase(const char* at, std::string_view text) const {
  return textutil::StartsWithIgnoringAsciiCase(
      std::string_view(at, static_cast<std::size_t>(end_ - at)), text);
}

// Goes through Append(), which compares the bytes with the input that follows the run. Where a NUL
// stands there they differ, so the run moves to char_token_.data from this point on.
void Tokenizer::EmitReplacementCharacter() { EmitChars(textutil::kReplacementCharacter); }

// Moves p_ but not last_, so Reconsume() and error offsets are meaningful again only after the
// next Consume().
bool Tokenizer::EmitTextRun(const detail::ByteSet& stops) {
  // Strictly greater, so that when capped the byte at limit is still inside the input and can be
  // read below.
  const bool capped = static_cast<std::size_t>(end_ - p_) > kMaxCharacterRun;
  const char* limit = capped ? p_ + kMaxCharacterRun : end_;
  const char* run = detail::ScanUntil(p_, limit, stops);
  if (run == limit && capped) {
    while (textutil::IsUtf8Continuation(*run)) --run;  // stop before a whole code point
    // If limit falls on the third byte of a three-byte character, run has moved back two bytes:
    // 65,534 bytes are emitted and the character opens the next run whole.
    EmitInput(p_, run);
    p_ = run;
    // The size test in Run() may not fire, as the run can now be a little shorter than
    // kMaxCharacterRun; the flag ends the loop regardless. state_ is not touched here.
    flush_chars_ = true;
    return false;
  }
  // The run may be empty, when p_ is already at a stop. The stop byte itself is left for the
  // caller's Consume(), which gives kEof if the scan reached the end.
  EmitInput(p_, run);
  p_ = run;
  return true;
}

// There is no size cap, unlike for text, since a name or value is handed out whole. If text is
// copied, it must be the string begun last in copies_, as its bytes are added at the end of that
// buffer.
void Tokenizer::AppendRun(detail::GatheredText& text, const detail::ByteSet& stops) {
  const char* run = detail::ScanUntil(p_, end_, stops);
  text.AppendInput(p_, run, copies_);
  p_ = run;
}

// The template bodies are visible only in this file, so a handler elsewhere that needs another
// stop set must have it instantiated below, or the program does not link.
template <const detail::ByteSet& kStops>
void Tokenizer::AppendRun(std::string& text) {
  // This overload copies the run, as its target is a plain string and not a view of the input.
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
  // Views are taken only now that the tag is complete: an earlier append to copies_ could have
  // reallocated it and left them dangling.
  token_.name = name_.View(copies_);
  if (token_.type == TokenType::start_tag) {
    // A copied name, such as that of "<DIV>" once lowered, lies in copies_, which the next tag
    // clears before its own name is compared with this one. So it needs a copy of its own, while
    // "<div>" can stay a view of the input.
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
    if (attribute_offsets_) [[unlikely]]
      GiveAttributeOffsets();
  } else {
    // Attributes of an end tag are gathered like those of a start tag and dropped here, with one
    // error however many there were.
    if (!attributes_.empty()) {
      Error(ParseError::end_tag_with_attributes);
      ClearAttributes();
    }
    if (token_.self_closing) Error(ParseError::end_tag_with_trailing_solidus);
  }
  // Ends the loop in Run(). Characters gathered before the tag are still returned first.
  token_ready_ = true;
}

// Only a DOCTYPE's name is gathered as a GatheredText; the other strings of these tokens are
// written to token_ directly.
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
      // name_ and the attributes may hold offsets into this buffer, so they are cleared along with
      // it. The previous tag's views end here too.
      copies_.clear();
      // EmitCurrentTag() fills this list for start tags only, so an end tag would otherwise show
      // the attributes of an earlier tag.
      token_.attributes.clear();
      // offsets_ is pushed and popped together with attributes_, so when the latter is empty there
      // is nothing to clear there either.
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
      // The flags start as true so that a part that is absent can be told from one that is present
      // but empty.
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
  if (attribute_offsets_) [[unlikely]]
    NoteAttributeOffset();
  // Taken anew for each attribute, because emplace_back() may move the earlier ones and leave an
  // old pointer dangling.
  attribute_value_ = &attributes_.back().value;
}

// https://html.spec.whatwg.org/multipage/parsing.html#attribute-name-state (leaving the state)
void Tokenizer::FinishAttributeName() {
  // AddLast() looks at the attribute at the back of attributes_, so the name must be complete by
  // now. For "<a id=1 ID=2>" the second name, lowered to "id", is refused: the attribute is
  // removed and the first keeps its value 1.
  if (attribute_names_.AddLast()) return;
  Error(ParseError::duplicate_attribute);
  attributes_.pop_back();
  if (attribute_offsets_) [[unlikely]]
    offsets_.pop_back();
  // May still hold the value of an earlier repeat.
  dropped_value_.Clear();
  // The value states go on writing through this pointer, which would otherwise refer to the
  // element just removed. The dropped value, if copied, still takes room in copies_ until the next
  // tag.
  attribute_value_ = &dropped_value_;
}

// Out of the tag states' way: only a document that keeps source positions asks for offsets.
void Tokenizer::NoteAttributeOffset() {
  // Called with the name's first character just consumed. Offsets past 4 GiB wrap.
  offsets_.push_back(static_cast<std::uint32_t>(last_ - begin_));
}

void Tokenizer::GiveAttributeOffsets() { token_.attribute_offsets = offsets_; }

// The three are cleared together: offsets_ runs parallel to attributes_, and attribute_names_
// works on the elements of attributes_.
void Tokenizer::ClearAttributes() {
  attributes_.clear();
  offsets_.clear();
  attribute_names_.Clear();
}

// return_state_ is the state in which the character reference was met, so it also tells whether
// its characters belong to a value or to the text.
bool Tokenizer::IsInAttributeValue() const {
  return return_state_ == TokenizerState::attribute_value_double_quoted ||
         return_state_ == TokenizerState::attribute_value_single_quoted ||
         return_state_ == TokenizerState::attribute_value_unquoted;
}

// https://html.spec.whatwg.org/multipage/parsing.html#flush-code-points-consumed-as-a-character-reference
void Tokenizer::FlushCodePointsConsumedAsCharacterReference() {
  // Where the buffer holds the bytes as written, Append() finds them next in the input and the
  // string merely grows. As the first piece of a string they are copied, since an empty string has
  // no place in the input yet.
  if (IsInAttributeValue()) {
    AppendText(*attribute_value_, temporary_buffer_);
  } else {
    EmitChars(temporary_buffer_);
  }
}

void Tokenizer::Error(ParseError code) {
  // Counted even when the record is not kept, so the count can exceed the size of errors_.
  ++error_count_;
  if (errors_.size() < max_recorded_errors_) {
    // At the end of the input Consume() sets last_ to end_, so an error noticed there gets the
    // input's size as its offset: 5 for an input of five bytes.
    errors_.push_back({code, static_cast<std::size_t>(last_ - begin_)});
  }
}

}  // namespace htmldoc
