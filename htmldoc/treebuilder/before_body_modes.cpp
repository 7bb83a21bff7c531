// The insertion modes before the body: initial, before html, before head, in head, in head
// noscript, after head.
#include "htmldoc/tokenizer/tokenizer.h"
#include "htmldoc/treebuilder/characters.h"
#include "htmldoc/treebuilder/doctype_tables.h"
#include "htmldoc/treebuilder/tag_sets.h"
#include "htmldoc/treebuilder/tree_builder.h"

namespace htmldoc {

// https://html.spec.whatwg.org/multipage/parsing.html#the-initial-insertion-mode
void TreeBuilder::InitialMode(const TokenView& token) {
  switch (token.type) {
    case TokenType::character:
      // Whitespace ahead of the DOCTYPE is dropped, so "\n<!DOCTYPE html>" still reaches the
      // doctype case. In "\nabc" the "abc" goes to InitialModeAnythingElse.
      return SplitAtLeadingWhitespace(token, LeadingWhitespaceRule::ignore,
                                      &TreeBuilder::InitialModeAnythingElse);
    case TokenType::comment:
      return InsertCommentIn(Tree::kDocument, token.data);
    case TokenType::doctype: {
      const Token& doctype = *token.token;
      // A failed test is only reported; the node is still made and the mode still chosen. A
      // DOCTYPE with name html and system identifier about:legacy-compat passes, while one with a
      // public identifier does not.
      if (doctype.name_missing || doctype.name != "html" || !doctype.public_id_missing ||
          (!doctype.system_id_missing && doctype.system_id != "about:legacy-compat")) {
        ParseError();
      }
      tree_.AppendChild(Tree::kDocument,
                        tree_.CreateDoctype(doctype.name, doctype.public_id, doctype.system_id));
      // The result matters long after this mode: the table start tag in the in body rules reads it
      // to decide whether an open p is closed.
      document_mode_ = detail::DocumentModeForDoctype(doctype);
      mode_ = InsertionMode::before_html;
      return;
    }
    default:
      return InitialModeAnythingElse(token);
  }
}

// Handles a document without a DOCTYPE: quirks mode is set and the same token is tried again in
// the next mode. The other "anything else" methods chain in the same way, so an empty input's
// end-of-file token passes through every mode up to in body, leaving html, head and body elements
// behind.
void TreeBuilder::InitialModeAnythingElse(const TokenView& token) {
  ParseError();
  document_mode_ = DocumentMode::quirks;
  mode_ = InsertionMode::before_html;
  ProcessToken(token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#the-before-html-insertion-mode
void TreeBuilder::BeforeHtmlMode(const TokenView& token) {
  switch (token.type) {
    case TokenType::doctype:
      return ParseError();
    case TokenType::comment:
      return InsertCommentIn(Tree::kDocument, token.data);
    case TokenType::character:
      return SplitAtLeadingWhitespace(token, LeadingWhitespaceRule::ignore,
                                      &TreeBuilder::BeforeHtmlModeAnythingElse);
    case TokenType::start_tag:
      if (token.name == names::kHtml) {
        // The stack is still empty, so there is no current node to insert into. The element is
        // therefore appended to the document by hand and pushed with depth 1.
        const NodeId html = CreateElementForToken(token, Namespace::html, names::kHtml);
        tree_.AppendChild(Tree::kDocument, html);
        PushOpenElement(html, names::kHtml, 1);
        mode_ = InsertionMode::before_head;
        return;
      }
      return BeforeHtmlModeAnythingElse(token);
    case TokenType::end_tag:
      // These four end tags count as content that implies the missing html element; others are
      // dropped. A leading "</p>" disappears, while "</br>" travels on to the in body rules and
      // becomes a br element.
      switch (token.name) {
        case names::kHead:
        case names::kBody:
        case names::kHtml:
        case names::kBr:
          return BeforeHtmlModeAnythingElse(token);
        default:
          return ParseError();
      }
    case TokenType::end_of_file:
      return BeforeHtmlModeAnythingElse(token);
  }
}

// Supplies the html element the markup left out, then hands the token on. The token's attributes
// are not used, as they belong to the token's own element. If an html start tag turns up later,
// the in body rules add its attributes to this root.
void TreeBuilder::BeforeHtmlModeAnythingElse(const TokenView& token) {
  const NodeId html = tree_.CreateElement(Namespace::html, names::kHtml, 0);
  tree_.AppendChild(Tree::kDocument, html);
  PushOpenElement(html, names::kHtml, 1);
  mode_ = InsertionMode::before_head;
  ProcessToken(token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#the-before-head-insertion-mode
void TreeBuilder::BeforeHeadMode(const TokenView& token) {
  switch (token.type) {
    case TokenType::character:
      return SplitAtLeadingWhitespace(token, LeadingWhitespaceRule::ignore,
                                      &TreeBuilder::BeforeHeadModeAnythingElse);
    case TokenType::comment:
      return InsertComment(token.data);
    case TokenType::doctype:
      return ParseError();
    case TokenType::start_tag:
      // Works although no body exists yet, because the in body case for html touches only the
      // first element of the stack.
      if (token.name == names::kHtml) return ProcessUsingRulesFor(InsertionMode::in_body, token);
      if (token.name == names::kHead) {
        // head_ outlives the element's time on the stack: the after head mode pushes it back when
        // a head-only tag arrives late.
        head_ = InsertHtmlElement(token);
        mode_ = InsertionMode::in_head;
        return;
      }
      return BeforeHeadModeAnythingElse(token);
    case TokenType::end_tag:
      switch (token.name) {
        case names::kHead:
        case names::kBody:
        case names::kHtml:
        case names::kBr:
          return BeforeHeadModeAnythingElse(token);
        default:
          return ParseError();
      }
    case TokenType::end_of_file:
      return BeforeHeadModeAnythingElse(token);
  }
}

// Supplies a missing head element. With "<title>" as the first tag, the head is made here and the
// in head rules then put the title inside it. Even a head end tag works: the head is made first
// and then closed by the next mode.
void TreeBuilder::BeforeHeadModeAnythingElse(const TokenView& token) {
  head_ = InsertHtmlElementNamed(names::kHead);
  mode_ = InsertionMode::in_head;
  ProcessToken(token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inhead
void TreeBuilder::InHeadMode(const TokenView& token) {
  switch (token.type) {
    case TokenType::character:
      // Whitespace stays inside the head; the first other character closes it.
      return SplitAtLeadingWhitespace(token, LeadingWhitespaceRule::insert,
                                      &TreeBuilder::InHeadModeAnythingElse);
    case TokenType::comment:
      return InsertComment(token.data);
    case TokenType::doctype:
      return ParseError();
    case TokenType::start_tag:
      switch (token.name) {
        case names::kHtml:
          return ProcessUsingRulesFor(InsertionMode::in_body, token);
        case names::kBase:
        case names::kBasefont:
        case names::kBgsound:
        case names::kLink:
        case names::kMeta:
          InsertHtmlElement(token);
          // These elements have no contents, so they must not stay open and take in what follows.
          open_.Pop();
          return;
        case names::kTitle:
          // Title text is RCDATA, where character references are still decoded. The raw text used
          // for noframes and style leaves them as written.
          return StartGenericTextElement(token, /*rcdata=*/true);
        case names::kNoframes:
        case names::kStyle:
          return StartGenericTextElement(token, /*rcdata=*/false);
        case names::kNoscript:  // scripting is disabled
          // The contents of noscript are parsed as markup, not as one block of text, which is why
          // it gets a mode of its own.
          InsertHtmlElement(token);
          mode_ = InsertionMode::in_head_noscript;
          return;
        case names::kScript:
          InsertHtmlElement(token);
          // The tokenizer has to switch before it reads on; otherwise a "<" in the script could
          // start a tag.
          tokenizer_->SetState(TokenizerState::script_data);
          // Saves mode_, not in_head, because other modes borrow these rules: a script in the body
          // has to return to the body's mode. It must be saved before the next line overwrites it.
          original_mode_ = mode_;
          mode_ = InsertionMode::text;
          return;
        case names::kTemplate:
          // Declarative shadow roots are not attached: the contents stay template contents,
          // which the element list leaves out either way.
          formatting_.PushMarker();
          // A template counts as content, so a later frameset start tag can no longer replace the
          // body.
          frameset_ok_ = false;
          mode_ = InsertionMode::in_template;
          // This stack gets one entry for each open template, and the template end tag takes it
          // off again. The in body rules test it at end of file to see whether a template is still
          // open.
          template_modes_.push_back(InsertionMode::in_template);
          InsertHtmlElement(token);
          return;
        case names::kHead:
          return ParseError();
        default:
          return InHeadModeAnythingElse(token);
      }
    case TokenType::end_tag:
      switch (token.name) {
        case names::kHead:
          // Only the stack lets go of the head; head_ keeps pointing to it.
          open_.Pop();
          mode_ = InsertionMode::after_head;
          return;
        case names::kBody:
        case names::kHtml:
        case names::kBr:
          return InHeadModeAnythingElse(token);
        case names::kTemplate:
          if (!HasTemplateOnStack()) return ParseError();
          GenerateAllImpliedEndTagsThoroughly();
          // A mismatch is reported but does not stop the closing. In "<template><div></template>"
          // the div is still current, so there is an error and both elements are popped.
          if (!CurrentIsHtml(names::kTemplate)) ParseError();
          PopUntilPopped(names::kTemplate);
          formatting_.ClearToLastMarker();
          template_modes_.pop_back();
          // Has to come last, since the new mode depends on the stack and on template_modes_ as
          // they are once this template is gone.
          ResetInsertionModeAppropriately();
          return;
        default:
          return ParseError();
      }
    case TokenType::end_of_file:
      return InHeadModeAnythingElse(token);
  }
}

// Ends the head and tries the token again after it. The Pop takes whatever element is current, so
// a mode that borrows the in head rules must pass on only tokens that have a case of their own
// there.
void TreeBuilder::InHeadModeAnythingElse(const TokenView& token) {
  open_.Pop();  // the head element
  mode_ = InsertionMode::after_head;
  ProcessToken(token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inheadnoscript
void TreeBuilder::InHeadNoscriptMode(const TokenView& token) {
  switch (token.type) {
    case TokenType::doctype:
      return ParseError();
    case TokenType::character:
      return SplitAtLeadingWhitespace(token, LeadingWhitespaceRule::in_head_rules,
                                      &TreeBuilder::InHeadNoscriptModeAnythingElse);
    case TokenType::comment:
      return ProcessUsingRulesFor(InsertionMode::in_head, token);
    case TokenType::start_tag:
      switch (token.name) {
        case names::kHtml:
          return ProcessUsingRulesFor(InsertionMode::in_body, token);
        // Other start tags, title and script among them, fall to the default and end the noscript.
        case names::kBasefont:
        case names::kBgsound:
        case names::kLink:
        case names::kMeta:
        case names::kNoframes:
        case names::kStyle:
          return ProcessUsingRulesFor(InsertionMode::in_head, token);
        case names::kHead:
        case names::kNoscript:
          return ParseError();
        default:
          return InHeadNoscriptModeAnythingElse(token);
      }
    case TokenType::end_tag:
      if (token.name == names::kNoscript) {
        // The head is the current node again after this, as the in head mode expects.
        open_.Pop();
        mode_ = InsertionMode::in_head;
        return;
      }
      if (token.name == names::kBr) return InHeadNoscriptModeAnythingElse(token);
      return ParseError();
    case TokenType::end_of_file:
      return InHeadNoscriptModeAnythingElse(token);
  }
}

// Ends the noscript early. In "<noscript><p>" the p is reported, the noscript is popped, and the
// in head rules then close the head as well, so the p ends up in the body.
void TreeBuilder::InHeadNoscriptModeAnythingElse(const TokenView& token) {
  ParseError();
  open_.Pop();  // the noscript element
  mode_ = InsertionMode::in_head;
  ProcessToken(token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#the-after-head-insertion-mode
void TreeBuilder::AfterHeadMode(const TokenView& token) {
  switch (token.type) {
    case TokenType::character:
      // Whitespace between the head and the body is kept and becomes a child of the html element.
      return SplitAtLeadingWhitespace(token, LeadingWhitespaceRule::insert,
                                      &TreeBuilder::AfterHeadModeAnythingElse);
    case TokenType::comment:
      return InsertComment(token.data);
    case TokenType::doctype:
      return ParseError();
    case TokenType::start_tag:
      switch (token.name) {
        case names::kHtml:
          return ProcessUsingRulesFor(InsertionMode::in_body, token);
        case names::kBody:
          InsertHtmlElement(token);
          // An explicit body tag rules out a later frameset. A body made by
          // AfterHeadModeAnythingElse leaves the flag alone.
          frameset_ok_ = false;
          mode_ = InsertionMode::in_body;
          return;
        case names::kFrameset:
          InsertHtmlElement(token);
          mode_ = InsertionMode::in_frameset;
          return;
        case names::kHead:
          return ParseError();
        default:
          if (detail::kInHeadStartTags.contains(token.name)) {
            ParseError();
            // The head was popped earlier, so it is put back for this one token to make a late
            // title or link land in the head and not beside it.
            PushOpenElement(head_, names::kHead, DepthOf(head_));
            ProcessUsingRulesFor(InsertionMode::in_head, token);
            // The head element may no longer be the current node.
            const std::uint32_t position = open_.SlotOfHtml(head_, names::kHead);
            // A link has already been popped, leaving the head on top. A title is still open above
            // the head, so the head is taken out from beneath it and the title stays current.
            if (position != kNowhere) open_.Remove(position);
            return;
          }
          return AfterHeadModeAnythingElse(token);
      }
    case TokenType::end_tag:
      switch (token.name) {
        // The template may have been opened through the head-only start tags of this mode, so its
        // end tag is accepted here too.
        case names::kTemplate:
          return ProcessUsingRulesFor(InsertionMode::in_head, token);
        case names::kBody:
        case names::kHtml:
        case names::kBr:
          return AfterHeadModeAnythingElse(token);
        default:
          return ParseError();
      }
    case TokenType::end_of_file:
      return AfterHeadModeAnythingElse(token);
  }
}

// Supplies a missing body element. frameset_ok_ is left as it is, so after a stray "<p>" a
// frameset tag can still replace this body.
void TreeBuilder::AfterHeadModeAnythingElse(const TokenView& token) {
  InsertHtmlElementNamed(names::kBody);
  mode_ = InsertionMode::in_body;
  ProcessToken(token);
}

}  // namespace htmldoc
