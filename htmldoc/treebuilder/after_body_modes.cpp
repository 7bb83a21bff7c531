// The insertion modes after the body and of framesets: after body, in frameset, after frameset,
// after after body, after after frameset.
#include <string>

#include "htmldoc/treebuilder/characters.h"
#include "htmldoc/treebuilder/tree_builder.h"
#include "textutil/ascii.h"

namespace htmldoc {

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-afterbody
void TreeBuilder::AfterBodyMode(const TokenView& token) {
  switch (token.type) {
    // Only the part after the leading whitespace counts as content. For "  x" the two spaces go by
    // the in body rules and the mode stays, while "x" goes to AnythingElseBackToInBody.
    case TokenType::character:
      return SplitAtLeadingWhitespace(token, LeadingWhitespaceRule::in_body_rules,
                                      &TreeBuilder::AnythingElseBackToInBody);
    case TokenType::comment:
      // As the last child of the html element.
      return InsertCommentIn(open_.at(0), token.data);
    case TokenType::doctype:
      return ParseError();
    case TokenType::start_tag:
      // The in body case for an html start tag only adds missing attributes to the root, so the
      // mode stays after body.
      if (token.name == names::kHtml) return ProcessUsingRulesFor(InsertionMode::in_body, token);
      return AnythingElseBackToInBody(token);
    case TokenType::end_tag:
      if (token.name == names::kHtml) {
        // Nothing is popped: html and body stay on the stack, so content that still follows can go
        // back into the body.
        mode_ = InsertionMode::after_after_body;
        return;
      }
      return AnythingElseBackToInBody(token);
    case TokenType::end_of_file:
      return StopParsing();
  }
}

// The "anything else" steps of both "after body" and "after after body": content after the body
// goes back into it.
void TreeBuilder::AnythingElseBackToInBody(const TokenView& token) {
  ParseError();
  // The mode has to change before ProcessToken, which dispatches on it; otherwise the token would
  // come straight back here. The body end tag popped nothing, so in "</body><p>x" the p lands in
  // whatever element was still open.
  mode_ = InsertionMode::in_body;
  ProcessToken(token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inframeset
void TreeBuilder::InFramesetMode(const TokenView& token) {
  // No token leads from here back to the in body mode. Unexpected tags are reported and dropped,
  // leaving the stack as it was.
  switch (token.type) {
    case TokenType::character:
      return InsertWhitespaceOnly(token.data);
    case TokenType::comment:
      return InsertComment(token.data);
    case TokenType::doctype:
      return ParseError();
    case TokenType::start_tag:
      switch (token.name) {
        case names::kHtml:
          return ProcessUsingRulesFor(InsertionMode::in_body, token);
        case names::kFrameset:
          // The mode stays the same for a nested frameset; the stack alone records how deep the
          // nesting is.
          InsertHtmlElement(token);
          return;
        case names::kFrame:
          InsertHtmlElement(token);
          // A frame has no contents, so it is popped at once and the next frame becomes its
          // sibling.
          open_.Pop();
          return;
        case names::kNoframes:
          return ProcessUsingRulesFor(InsertionMode::in_head, token);
        default:
          return ParseError();
      }
    case TokenType::end_tag:
      if (token.name == names::kFrameset) {
        // This check has to come before the Pop, which would otherwise take the html element off
        // and leave the stack empty.
        if (open_.size() == 1) return ParseError();  // the current node is the root html element
        open_.Pop();
        // With html, frameset, frameset on the stack, the first end tag leaves a frameset on top
        // and the mode stays; the second leaves html on top and the mode moves on.
        if (!CurrentIsHtml(names::kFrameset)) mode_ = InsertionMode::after_frameset;
        return;
      }
      return ParseError();
    case TokenType::end_of_file:
      // A stack of one holds just the html element. More than that means a frameset was never
      // closed, which is reported, but parsing ends either way.
      if (open_.size() != 1) ParseError();
      return StopParsing();
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-afterframeset
void TreeBuilder::AfterFramesetMode(const TokenView& token) {
  switch (token.type) {
    case TokenType::character:
      return InsertWhitespaceOnly(token.data);
    case TokenType::comment:
      return InsertComment(token.data);
    case TokenType::doctype:
      return ParseError();
    case TokenType::start_tag:
      if (token.name == names::kHtml) return ProcessUsingRulesFor(InsertionMode::in_body, token);
      if (token.name == names::kNoframes) {
        return ProcessUsingRulesFor(InsertionMode::in_head, token);
      }
      return ParseError();
    case TokenType::end_tag:
      if (token.name == names::kHtml) {
        mode_ = InsertionMode::after_after_frameset;
        return;
      }
      return ParseError();
    case TokenType::end_of_file:
      return StopParsing();
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#the-after-after-body-insertion-mode
void TreeBuilder::AfterAfterBodyMode(const TokenView& token) {
  switch (token.type) {
    case TokenType::comment:
      // Once the html end tag has been seen, a comment becomes a child of the document, next to
      // html and not inside it as in the after body mode.
      return InsertCommentIn(Tree::kDocument, token.data);
    case TokenType::doctype:
      return ProcessUsingRulesFor(InsertionMode::in_body, token);
    case TokenType::character:
      return SplitAtLeadingWhitespace(token, LeadingWhitespaceRule::in_body_rules,
                                      &TreeBuilder::AnythingElseBackToInBody);
    case TokenType::start_tag:
      if (token.name == names::kHtml) return ProcessUsingRulesFor(InsertionMode::in_body, token);
      return AnythingElseBackToInBody(token);
    case TokenType::end_tag:
      // This includes a second html end tag: it is reported, goes back to in body, moves on to
      // after body and ends up in this mode again.
      return AnythingElseBackToInBody(token);
    case TokenType::end_of_file:
      return StopParsing();
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#the-after-after-frameset-insertion-mode
void TreeBuilder::AfterAfterFramesetMode(const TokenView& token) {
  switch (token.type) {
    case TokenType::comment:
      return InsertCommentIn(Tree::kDocument, token.data);
    case TokenType::doctype:
      return ProcessUsingRulesFor(InsertionMode::in_body, token);
    case TokenType::character: {
      // Whitespace goes by the "in body" rules; anything else is ignored.
      std::string whitespace;
      // The whole run is filtered, not just its start: " a b\n" keeps both spaces and the line
      // feed.
      for (char c : token.data) {
        if (textutil::IsAsciiWhitespace(c)) whitespace.push_back(c);
      }
      if (!whitespace.empty()) {
        ProcessUsingRulesFor(InsertionMode::in_body, token.WithData(whitespace));
      }
      return;
    }
    case TokenType::start_tag:
      if (token.name == names::kHtml) return ProcessUsingRulesFor(InsertionMode::in_body, token);
      if (token.name == names::kNoframes) {
        return ProcessUsingRulesFor(InsertionMode::in_head, token);
      }
      return ParseError();
    case TokenType::end_tag:
      return ParseError();
    case TokenType::end_of_file:
      return StopParsing();
  }
}

}  // namespace htmldoc
