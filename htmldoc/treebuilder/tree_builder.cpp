// The tree builder's driver and its dispatcher.
#include "htmldoc/treebuilder/tree_builder.h"

#include "htmldoc/tokenizer/tokenizer.h"

namespace htmldoc {

// The listener is registered with this object's address, so OnOptionLeftStack can find its builder
// again; the deleted copy operations keep a second builder from sharing that callback.
TreeBuilder::TreeBuilder(Tree& tree) : tree_(tree), open_(tree), formatting_(tree) {
  open_.SetOptionListener(&TreeBuilder::OnOptionLeftStack, this);
}

void TreeBuilder::Parse(std::string_view input) {
  Tokenizer tokenizer(input);
  // The pointer refers to a local of this call, so it is valid only while the loop runs and is
  // cleared before the tokenizer goes out of scope.
  tokenizer_ = &tokenizer;
  tokenizer.SetCharacterViews(true);  // the text is copied into the tree anyway
  tokenizer.SetAttributeOffsets(tree_.records_offsets());
  tokenizer.SetMaxRecordedErrors(0);  // the document reports no parse errors
  while (!done_) {
    // Set anew before each token, since the previous one may have changed the current node: CDATA
    // sections are recognised only while that node is a non-HTML element. The empty() test comes
    // first because CurrentIsHtmlElement reads the top of the stack.
    tokenizer.SetAllowCdata(!open_.empty() && !CurrentIsHtmlElement());
    const Token& token = tokenizer.Next();
    TokenView view{token.type, names::kNoName, {}, &token};
    switch (token.type) {
      case TokenType::start_tag:
      case TokenType::end_tag:
        view.name = tree_.InternName(token.name);
        break;
      case TokenType::character:
        // Not token.text: reading back the view just stored there stalled the processor.
        view.data = tokenizer.character_text();
        break;
      case TokenType::comment:
        view.data = token.data;
        break;
      case TokenType::doctype:
      case TokenType::end_of_file:
        break;
    }
    if (skip_next_line_feed_) {
      // After <pre>, <listing> and <textarea>: a line feed right after the start tag goes.
      skip_next_line_feed_ = false;
      // The flag is already cleared, so only the very next token can lose a line feed, and just
      // one: a run "\n\nx" goes on as "\nx". A run of "\n" alone becomes empty and is skipped, so
      // no handler sees an empty run from here.
      if (token.type == TokenType::character && view.data.front() == '\n') {
        view.data.remove_prefix(1);
        if (view.data.empty()) continue;
      }
    }
    ProcessToken(view);
    if (token.type == TokenType::end_of_file) StopParsing();
  }
  tokenizer_ = nullptr;
}

// https://html.spec.whatwg.org/multipage/parsing.html#tree-construction-dispatcher
void TreeBuilder::ProcessToken(const TokenView& token) {
  // Handlers that change mode_ or the stack call back into this function with the same token, so
  // the choice between HTML and foreign rules is made afresh each time, as when TextMode pops its
  // element at the end of the file.
  if (UsesInsertionMode(token)) {
    ProcessUsingRulesFor(mode_, token);
  } else {
    ForeignContent(token);
  }
}

bool TreeBuilder::UsesInsertionMode(const TokenView& token) const {
  if (open_.empty() || CurrentIsHtmlElement()) return true;
  const Element& node = CurrentElement();  // the adjusted current node: no fragment parsing
  const bool start_tag = token.type == TokenType::start_tag;
  const bool character = token.type == TokenType::character;
  if (IsMathmlTextIntegrationPoint(node)) {
    // A mglyph or malignmark start tag doesn't return false here; it falls through to the tests
    // below.
    if (start_tag && token.name != names::kMglyph && token.name != names::kMalignmark) return true;
    if (character) return true;
  }
  if (node.Is(Namespace::mathml, names::kAnnotationXml) && token.IsStart(names::kSvg)) return true;
  if (IsHtmlIntegrationPoint(node) && (start_tag || character)) return true;
  // With a foreign current node, the end of the file still goes to the insertion mode, while
  // comments, doctypes and end tags go to ForeignContent. So inside an SVG title, <b> follows the
  // HTML rules but </b> the foreign ones.
  return token.type == TokenType::end_of_file;
}

// The mode is a parameter so that one mode can borrow another's rules: this function leaves mode_
// alone, and InTemplateMode can pass a comment to "in body" without leaving "in template".
void TreeBuilder::ProcessUsingRulesFor(InsertionMode mode, const TokenView& token) {
  switch (mode) {
    case InsertionMode::initial:
      return InitialMode(token);
    case InsertionMode::before_html:
      return BeforeHtmlMode(token);
    case InsertionMode::before_head:
      return BeforeHeadMode(token);
    case InsertionMode::in_head:
      return InHeadMode(token);
    case InsertionMode::in_head_noscript:
      return InHeadNoscriptMode(token);
    case InsertionMode::after_head:
      return AfterHeadMode(token);
    case InsertionMode::in_body:
    case InsertionMode::in_select:  // never entered; see InsertionMode
    case InsertionMode::in_select_in_table:
      return InBodyMode(token);
    case InsertionMode::text:
      return TextMode(token);
    case InsertionMode::in_table:
      return InTableMode(token);
    case InsertionMode::in_table_text:
      return InTableTextMode(token);
    case InsertionMode::in_caption:
      return InCaptionMode(token);
    case InsertionMode::in_column_group:
      return InColumnGroupMode(token);
    case InsertionMode::in_table_body:
      return InTableBodyMode(token);
    case InsertionMode::in_row:
      return InRowMode(token);
    case InsertionMode::in_cell:
      return InCellMode(token);
    case InsertionMode::in_template:
      return InTemplateMode(token);
    case InsertionMode::after_body:
      return AfterBodyMode(token);
    case InsertionMode::in_frameset:
      return InFramesetMode(token);
    case InsertionMode::after_frameset:
      return AfterFramesetMode(token);
    case InsertionMode::after_after_body:
      return AfterAfterBodyMode(token);
    case InsertionMode::after_after_frameset:
      return AfterAfterFramesetMode(token);
  }
}

bool TreeBuilder::IsMathmlTextIntegrationPoint(const Element& e) {
  if (e.ns() != Namespace::mathml) return false;
  switch (e.name_id()) {
    case names::kMi:
    case names::kMo:
    case names::kMn:
    case names::kMs:
    case names::kMtext:
      return true;
    default:
      return false;
  }
}

bool TreeBuilder::IsHtmlIntegrationPoint(const Element& e) const {
  // SVG elements are decided by name alone; the flag below is consulted only for elements of other
  // namespaces.
  if (e.ns() == Namespace::svg) {
    return e.name_id() == names::kForeignObject || e.name_id() == names::kDesc ||
           e.name_id() == names::kTitle;
  }
  return (e.flags() & kHtmlIntegrationPoint) != 0;
}

}  // namespace htmldoc
