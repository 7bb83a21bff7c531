// The tokenizer states after "<!": the markup declaration, comments, bogus comments and CDATA
// sections.
#include "htmldoc/tokenizer/characters.h"
#include "htmldoc/tokenizer/tokenizer.h"
#include "textutil/utf8.h"

namespace htmldoc {

using enum TokenizerState;

// Hands over the comment gathered so far before the end of file, so an unterminated comment still
// yields a token. Dashes a state was holding back as a possible "-->" are dropped: "<!--a--" gives
// "a".
void Tokenizer::EofInComment() {
  Error(ParseError::eof_in_comment);
  EmitCurrentToken();
  EmitEof();
}

// https://html.spec.whatwg.org/multipage/parsing.html#bogus-comment-state
void Tokenizer::BogusCommentState() {
  // Copies the run up to the next stop byte in one go. A NUL or a line break leaves state_
  // unchanged, so the next call resumes the same comment.
  AppendRun<detail::kBogusCommentStops>(token_.data);
  switch (const int c = Consume()) {
    case '>':
      state_ = data;
      EmitCurrentToken();
      return;
    case kEof:
      // Running out of input is no error here, unlike in EofInComment().
      EmitCurrentToken();
      EmitEof();
      return;
    case '\0':
      Error(ParseError::unexpected_null_character);
      token_.data.append(textutil::kReplacementCharacter);
      return;
    default:  // a line feed read from a carriage return
      token_.data.push_back(static_cast<char>(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#markup-declaration-open-state
void Tokenizer::MarkupDeclarationOpenState() {
  // The three openers are tested by looking ahead; p_ moves past one only after it has matched in
  // full.
  if (InputStartsWith("--")) {
    p_ += 2;
    BeginToken(TokenType::comment);
    state_ = comment_start;
    return;
  }
  if (InputStartsWithIgnoringCase(p_, "DOCTYPE")) {
    p_ += 7;
    state_ = doctype;
    return;
  }
  if (InputStartsWith("[CDATA[")) {
    // Whether a CDATA section may open depends on the adjusted current node, which the tree
    // builder only knows once it has the characters gathered so far: hand them over first and
    // come back to this state.
    if (!chars_.empty()) {
      // Neither p_ nor state_ has changed, so the next run meets the same "[CDATA[" again and goes
      // on once chars_ is empty.
      flush_chars_ = true;
      return;
    }
    p_ += 7;
    if (allow_cdata_) {
      state_ = cdata_section;
      return;
    }
    Error(ParseError::cdata_in_html_content);
    BeginToken(TokenType::comment);
    // The opener was consumed above, so it is put back as comment text: "<![CDATA[x]]>" becomes a
    // comment holding "[CDATA[x]]", ended by the first ">".
    token_.data.assign("[CDATA[");
    state_ = bogus_comment;
    return;
  }
  last_ = p_;
  Error(ParseError::incorrectly_opened_comment);
  // Nothing has been consumed, so the comment's text begins right after "<!": "<!x>" gives a
  // comment "x".
  BeginToken(TokenType::comment);
  state_ = bogus_comment;
}

// https://html.spec.whatwg.org/multipage/parsing.html#comment-start-state
void Tokenizer::CommentStartState() {
  switch (Consume()) {
    case '-':
      // The dash is not stored yet, because it may belong to the closing "-->". The dash states
      // below follow the same rule: whichever one finds that the comment goes on must write the
      // held characters back.
      state_ = comment_start_dash;
      return;
    case '>':
      Error(ParseError::abrupt_closing_of_empty_comment);
      state_ = data;
      EmitCurrentToken();
      return;
    default:
      // This also covers the end of input, which the comment state then reports.
      Reconsume();
      state_ = comment;
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#comment-start-dash-state
void Tokenizer::CommentStartDashState() {
  switch (Consume()) {
    case '-':
      state_ = comment_end;
      return;
    case '>':
      Error(ParseError::abrupt_closing_of_empty_comment);
      state_ = data;
      EmitCurrentToken();
      return;
    case kEof:
      EofInComment();
      return;
    default:
      // Restores the held dash: "<!---a-->" gives "-a".
      token_.data.push_back('-');
      Reconsume();
      state_ = comment;
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#comment-state
void Tokenizer::CommentState() {
  AppendRun<detail::kCommentStops>(token_.data);
  switch (const int c = Consume()) {
    case '<':
      // The "<" is comment text whatever follows, so it is stored at once. The less-than-sign
      // states serve to notice a nested "<!--".
      token_.data.push_back('<');
      state_ = comment_less_than_sign;
      return;
    case '-':
      state_ = comment_end_dash;
      return;
    case '\0':
      Error(ParseError::unexpected_null_character);
      token_.data.append(textutil::kReplacementCharacter);
      return;
    case kEof:
      EofInComment();
      return;
    default:  // a line feed read from a carriage return
      token_.data.push_back(static_cast<char>(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#comment-less-than-sign-state
void Tokenizer::CommentLessThanSignState() {
  switch (Consume()) {
    case '!':
      token_.data.push_back('!');
      state_ = comment_less_than_sign_bang;
      return;
    case '<':
      // The state stays the same, so in "<<!--" the second "<" can still begin a nested opener.
      token_.data.push_back('<');
      return;
    default:
      Reconsume();
      state_ = comment;
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#comment-less-than-sign-bang-state
void Tokenizer::CommentLessThanSignBangState() {
  if (Consume() == '-') {
    state_ = comment_less_than_sign_bang_dash;
    return;
  }
  Reconsume();
  state_ = comment;
}

// https://html.spec.whatwg.org/multipage/parsing.html#comment-less-than-sign-bang-dash-state
void Tokenizer::CommentLessThanSignBangDashState() {
  if (Consume() == '-') {
    state_ = comment_less_than_sign_bang_dash_dash;
    return;
  }
  // "<!" is already stored, so there is nothing to write back.
  Reconsume();
  state_ = comment_end_dash;
}

// https://html.spec.whatwg.org/multipage/parsing.html#comment-less-than-sign-bang-dash-dash-state
void Tokenizer::CommentLessThanSignBangDashDashState() {
  const int c = Consume();
  // "<!-->" inside a comment closes it without this error, since the dashes serve as its end.
  // Otherwise the comment end state puts both back: "<!--a<!--b-->" gives "a<!--b".
  if (c != '>' && c != kEof) Error(ParseError::nested_comment);
  Reconsume();
  state_ = comment_end;
}

// https://html.spec.whatwg.org/multipage/parsing.html#comment-end-dash-state
void Tokenizer::CommentEndDashState() {
  switch (Consume()) {
    case '-':
      state_ = comment_end;
      return;
    case kEof:
      EofInComment();
      return;
    default:
      // A single dash inside the text, as in "a-b", is restored before the next character is read
      // again.
      token_.data.push_back('-');
      Reconsume();
      state_ = comment;
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#comment-end-state
void Tokenizer::CommentEndState() {
  switch (Consume()) {
    case '>':
      state_ = data;
      EmitCurrentToken();
      return;
    case '!':
      state_ = comment_end_bang;
      return;
    case '-':
      // Of three dashes the first must be text, and the last two may still close the comment:
      // "<!--a--->" gives "a-".
      token_.data.push_back('-');
      return;
    case kEof:
      EofInComment();
      return;
    default:
      CommentEndAnythingElse();
      return;
  }
}

// Two dashes are being held when this is called, and both turn out to be text.
void Tokenizer::CommentEndAnythingElse() {
  token_.data.append("--");
  Reconsume();
  state_ = comment;
}

// https://html.spec.whatwg.org/multipage/parsing.html#comment-end-bang-state
void Tokenizer::CommentEndBangState() {
  switch (Consume()) {
    case '-':
      // The held "--!" is text, but the new dash may start another end, hence the end dash state:
      // "<!--a--!-->" gives "a--!".
      token_.data.append("--!");
      state_ = comment_end_dash;
      return;
    case '>':
      // "--!>" does close the comment, and the held "--!" is left out of its text.
      Error(ParseError::incorrectly_closed_comment);
      state_ = data;
      EmitCurrentToken();
      return;
    case kEof:
      EofInComment();
      return;
    default:
      token_.data.append("--!");
      Reconsume();
      state_ = comment;
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#cdata-section-state
void Tokenizer::CdataSectionState() {
  // On false the call ends with state_ unchanged, so the section resumes on the next run. NUL is
  // not among the stop bytes, so it stays part of the run.
  if (!EmitTextRun(detail::kCdataSectionStops)) return;
  switch (const int c = Consume()) {
    case ']':
      state_ = cdata_section_bracket;
      return;
    case kEof:
      Error(ParseError::eof_in_cdata);
      // The section's text goes out as characters, not as a token of its own, so there is no
      // current token to emit first.
      EmitEof();
      return;
    default:  // a line feed read from a carriage return
      EmitChar(static_cast<char>(c));
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#cdata-section-bracket-state
void Tokenizer::CdataSectionBracketState() {
  if (Consume() == ']') {
    state_ = cdata_section_end;
    return;
  }
  // The bracket was held back as a possible start of "]]>"; it is emitted before the next
  // character is read again, to keep the order.
  EmitChar(']');
  Reconsume();
  state_ = cdata_section;
}

// https://html.spec.whatwg.org/multipage/parsing.html#cdata-section-end-state
void Tokenizer::CdataSectionEndState() {
  switch (Consume()) {
    case ']':
      // Two brackets are held on entry. With a third, the oldest is text and the other two may
      // still end the section: "a]]]>" gives "a]".
      EmitChar(']');
      return;
    case '>':
      state_ = data;
      return;
    default:
      // Both held brackets were text, as in "]]x".
      EmitChars("]]");
      Reconsume();
      state_ = cdata_section;
      return;
  }
}

}  // namespace htmldoc
