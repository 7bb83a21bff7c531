// The insertion modes outside the head, the body and tables: text, in template, after body, in
// frameset, after frameset, after after body, after after frameset.
#include "htmldoc/tree_builder.h"
#include "htmldoc/tree_builder_characters.h"

namespace htmldoc {

using detail::LeadingWhitespace;

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-incdata
void TreeBuilder::TextMode(const TokenView& token) {
  switch (token.type) {
    case TokenType::character:
      return InsertCharacters(token.data);
    case TokenType::end_of_file:
      ParseError();
      // The text element is popped and the saved mode restored before the token is processed
      // again, so that mode's own end-of-file rules decide what happens next.
      open_.Pop();
      mode_ = original_mode_;
      return ProcessToken(token);
    case TokenType::end_tag:  // a script or any other end tag: scripts are not run
      open_.Pop();
      mode_ = original_mode_;
      return;
    default:  // the tokenizer gives nothing else in these states
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-intemplate
void TreeBuilder::InTemplateMode(const TokenView& token) {
  // Overwrites the top template mode instead of pushing another, so the single pop_back at end of
  // file still matches. Both modes are set before the token is processed again, or it would come
  // back here with nothing changed.
  const auto switch_to = [this, &token](InsertionMode mode) {
    template_modes_.back() = mode;
    mode_ = mode;
    ProcessToken(token);
  };
  switch (token.type) {
    case TokenType::character:
    case TokenType::comment:
    case TokenType::doctype:
      // These tokens do not go through switch_to, so text or a comment at the start of a template
      // leaves the choice of mode to a later start tag.
      return ProcessUsingRulesFor(InsertionMode::in_body, token);
    case TokenType::start_tag:
      switch (token.name) {
        case names::kBase:
        case names::kBasefont:
        case names::kBgsound:
        case names::kLink:
        case names::kMeta:
        case names::kNoframes:
        case names::kScript:
        case names::kStyle:
        case names::kTemplate:
        case names::kTitle:
          return ProcessUsingRulesFor(InsertionMode::in_head, token);
        case names::kCaption:
        case names::kColgroup:
        case names::kTbody:
        case names::kTfoot:
        case names::kThead:
          return switch_to(InsertionMode::in_table);
        case names::kCol:
          return switch_to(InsertionMode::in_column_group);
        // The first telling tag sets the context for the template's content: tr selects table body
        // rules and td or th row rules, so table parts can stand in a template without a table
        // around them.
        case names::kTr:
          return switch_to(InsertionMode::in_table_body);
        case names::kTd:
        case names::kTh:
          return switch_to(InsertionMode::in_row);
        default:
          return switch_to(InsertionMode::in_body);
      }
    case TokenType::end_tag:
      if (token.name == names::kTemplate) {
        return ProcessUsingRulesFor(InsertionMode::in_head, token);
      }
      return ParseError();
    case TokenType::end_of_file:
      // Each pass closes one open template and sends the token round again. Two nested templates
      // therefore take two passes before this test can stop the parsing.
      if (!HasTemplateOnStack()) return StopParsing();
      ParseError();
      PopUntilPopped(names::kTemplate);
      formatting_.ClearToLastMarker();
      // The closed template's mode must go before the reset, which may consult the top template
      // mode and would otherwise pick the one just closed.
      template_modes_.pop_back();
      ResetInsertionModeAppropriately();
      return ProcessToken(token);
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-afterbody
void TreeBuilder::AfterBodyMode(const TokenView& token) {
  const auto anything_else = [this](const TokenView& t) {
    ParseError();
    // The mode changes before the token is processed again; otherwise the token would return to
    // this method without end.
    mode_ = InsertionMode::in_body;
    ProcessToken(t);
  };
  switch (token.type) {
    case TokenType::character: {
      // The run is split at its first non-whitespace character. For two spaces followed by "x y",
      // the two spaces go by the body rules and "x y", inner space included, goes to
      // anything_else.
      const std::size_t whitespace = LeadingWhitespace(token.data);
      if (whitespace > 0) {
        ProcessUsingRulesFor(InsertionMode::in_body,
                             token.WithData(token.data.substr(0, whitespace)));
      }
      if (whitespace < token.data.size())
        anything_else(token.WithData(token.data.substr(whitespace)));
      return;
    }
    case TokenType::comment:
      // As the last child of the html element.
      return InsertCommentIn(open_.at(0), token.data);
    case TokenType::doctype:
      return ParseError();
    case TokenType::start_tag:
      if (token.name == names::kHtml) return ProcessUsingRulesFor(InsertionMode::in_body, token);
      return anything_else(token);
    case TokenType::end_tag:
      if (token.name == names::kHtml) {
        // Nothing is popped here, so content that turns up later can go back to in_body with the
        // stack as it stands.
        mode_ = InsertionMode::after_after_body;
        return;
      }
      return anything_else(token);
    case TokenType::end_of_file:
      return StopParsing();
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inframeset
void TreeBuilder::InFramesetMode(const TokenView& token) {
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
          InsertHtmlElement(token);
          return;
        case names::kFrame:
          InsertHtmlElement(token);
          // A frame has no content, so it leaves the stack at once and the element that was
          // current before it is current again.
          open_.Pop();
          return;
        case names::kNoframes:
          return ProcessUsingRulesFor(InsertionMode::in_head, token);
        default:
          return ParseError();
      }
    case TokenType::end_tag:
      if (token.name == names::kFrameset) {
        if (open_.size() == 1) return ParseError();  // the current node is the root html element
        open_.Pop();
        // With html and two nested framesets on the stack, the first end tag leaves the outer
        // frameset current and the mode as it is; the second leaves html current and moves on.
        if (!CurrentIsHtml(names::kFrameset)) mode_ = InsertionMode::after_frameset;
        return;
      }
      return ParseError();
    case TokenType::end_of_file:
      // Framesets left open add a parse error, but parsing stops either way.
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
        // Only the mode changes; the stack is left alone.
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
  const auto anything_else = [this](const TokenView& t) {
    ParseError();
    mode_ = InsertionMode::in_body;
    ProcessToken(t);
  };
  switch (token.type) {
    case TokenType::comment:
      // The comment becomes a child of the document itself, whereas AfterBodyMode puts it in the
      // html element.
      return InsertCommentIn(Tree::kDocument, token.data);
    case TokenType::doctype:
      return ProcessUsingRulesFor(InsertionMode::in_body, token);
    case TokenType::character: {
      const std::size_t whitespace = LeadingWhitespace(token.data);
      // Both calls are guarded so that neither gets an empty run: pure whitespace leaves mode_
      // alone here, while "x " skips the first call and goes whole to anything_else.
      if (whitespace > 0) {
        ProcessUsingRulesFor(InsertionMode::in_body,
                             token.WithData(token.data.substr(0, whitespace)));
      }
      if (whitespace < token.data.size())
        anything_else(token.WithData(token.data.substr(whitespace)));
      return;
    }
    case TokenType::start_tag:
      if (token.name == names::kHtml) return ProcessUsingRulesFor(InsertionMode::in_body, token);
      return anything_else(token);
    case TokenType::end_tag:
      return anything_else(token);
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
      // Whitespace is gathered from the whole run, not just its start: "a b c" gives two spaces.
      // Other characters do not bring back an earlier mode, as they do in the after-body modes.
      for (char c : token.data) {
        if (detail::IsAsciiWhitespace(c)) whitespace.push_back(c);
      }
      // An empty result makes no call, so a run without whitespace has no effect.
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
      // Holds for the html end tag too: this method never assigns mode_, so no end tag leads on
      // from here.
      return ParseError();
    case TokenType::end_of_file:
      return StopParsing();
  }
}

}  // namespace htmldoc
