// The tree builder's driver, its dispatcher and the steps the insertion modes share.
#include "htmldoc/tree_builder.h"

#include <algorithm>

#include "htmldoc/tokenizer.h"
#include "htmldoc/tree_builder_characters.h"
#include "htmldoc/tree_element_tables.h"
#include "htmldoc/tree_foreign_tables.h"

namespace htmldoc {

using detail::EqualsIgnoringAsciiCase;

// Builds the document tree from the tokenizer's tokens. Parse pulls one token at a time and
// ProcessToken hands it either to the rules of the current insertion mode or to those for foreign
// content. Inserting an element takes a fixed order: find the place from the stack of open
// elements, create the node, insert it under the depth cap, then push it with the depth that gave.
// Stack positions count from the bottom, so 0 is the root element and a larger position is nearer
// the current node. The stack, the list of active formatting elements and mode_ are shared by
// these steps, and changing one of them steers how the next token is handled.
TreeBuilder::TreeBuilder(Tree& tree) : tree_(tree), open_(tree), formatting_(tree) {}

// The tokenizer lives on this call's stack, so tokenizer_ is usable only while Parse runs; steps
// that switch the tokenizer's state depend on that.
void TreeBuilder::Parse(std::string_view input) {
  Tokenizer tokenizer(input);
  tokenizer_ = &tokenizer;
  while (!done_) {
    // Refreshed before every token, because the previous one may have pushed or popped a foreign
    // element. With an empty stack there is no current node, and CDATA stays off.
    tokenizer.SetAllowCdata(!open_.empty() && !CurrentIsHtmlElement());
    const Token& token = tokenizer.Next();
    // The view borrows from the tokenizer's token, which the next call of Next() overwrites, so a
    // handler must copy whatever it wants to keep longer.
    TokenView view{token.type, names::kNoName, {}, &token};
    switch (token.type) {
      case TokenType::start_tag:
      case TokenType::end_tag:
        view.name = tree_.InternName(token.name);
        break;
      case TokenType::character:
      case TokenType::comment:
        view.data = token.data;
        break;
      case TokenType::doctype:
      case TokenType::end_of_file:
        break;
    }
    // The flag is cleared whatever the token is, so only the token directly after the start tag
    // can lose a line feed.
    if (skip_next_line_feed_) {
      // After <pre>, <listing> and <textarea>: a line feed right after the start tag goes.
      skip_next_line_feed_ = false;
      // A run "\nabc" goes on as "abc". A run of just "\n" is dropped whole, so handlers are not
      // given an empty run; skipping the rest of the loop is fine here because the token is not
      // end_of_file.
      if (token.type == TokenType::character && view.data.front() == '\n') {
        view.data.remove_prefix(1);
        if (view.data.empty()) continue;
      }
    }
    ProcessToken(view);
    // Comes after the handlers, so the end-of-file rules still see the elements left open.
    if (token.type == TokenType::end_of_file) StopParsing();
  }
  // Takes the full count, not the size of the recorded list, which is capped.
  parse_errors_ += tokenizer.error_count();
  tokenizer_ = nullptr;
}

// https://html.spec.whatwg.org/multipage/parsing.html#tree-construction-dispatcher
void TreeBuilder::ProcessToken(const TokenView& token) {
  if (UsesInsertionMode(token)) {
    ProcessUsingRulesFor(mode_, token);
  } else {
    ForeignContent(token);
  }
}

// False sends the token to ForeignContent. At an integration point only start tags and characters
// use the insertion mode: inside an SVG desc element, text and <p> do, while </desc> and comments
// go to the foreign rules.
bool TreeBuilder::UsesInsertionMode(const TokenView& token) const {
  // Must come first: the tests below read the current element, which needs a non-empty stack.
  if (open_.empty() || CurrentIsHtmlElement()) return true;
  const Element& node = CurrentElement();  // the adjusted current node: no fragment parsing
  const bool start_tag = token.type == TokenType::start_tag;
  const bool character = token.type == TokenType::character;
  if (IsMathmlTextIntegrationPoint(node)) {
    // These two start tags are the exception inside MathML text elements: they fall through to the
    // foreign rules and so remain MathML.
    if (start_tag && token.name != names::kMglyph && token.name != names::kMalignmark) return true;
    if (character) return true;
  }
  // Applies to every annotation-xml element, whatever its encoding attribute says.
  if (node.Is(Namespace::mathml, names::kAnnotationXml) && token.IsStart(names::kSvg)) return true;
  if (IsHtmlIntegrationPoint(node) && (start_tag || character)) return true;
  return token.type == TokenType::end_of_file;
}

// The mode is a parameter rather than read from mode_, so one mode can borrow the rules of another
// without switching to it.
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
  if (e.ns() == Namespace::svg) {
    return e.name_id() == names::kForeignObject || e.name_id() == names::kDesc ||
           e.name_id() == names::kTitle;
  }
  // Outside SVG the answer is a flag that CreateElementForToken sets from the encoding attribute
  // of annotation-xml, which saves comparing strings for every token.
  return (e.flags() & kHtmlIntegrationPoint) != 0;
}

// https://html.spec.whatwg.org/multipage/parsing.html#appropriate-place-for-inserting-a-node
TreeBuilder::InsertionPlace TreeBuilder::AppropriatePlace(std::uint32_t target_position) const {
  // The result holds the parent, the sibling to insert before (kNoNode for none) and the parent's
  // depth, carried along so that InsertAt can apply the cap without walking the tree.
  const detail::OpenElements::Entry& target = open_.entry(target_position);
  if (!foster_parenting_ || (target.kinds & detail::kFosterTarget) == 0) {
    if (target.kinds & detail::kTemplateElement) {
      // Template contents count as deep as their template (see DepthOf).
      return {tree_.template_contents(target.node), kNoNode, target.depth};
    }
    return {target.node, kNoNode, target.depth};
  }
  // Foster parenting.
  const std::uint32_t last_template = open_.TopmostHtml(names::kTemplate);
  const std::uint32_t last_table = open_.TopmostHtml(names::kTable);
  // A template above the table on the stack is the nearer container. With html, body, table,
  // template at positions 0 to 3, 3 > 2 and the node goes into the template's contents.
  if (last_template != kNowhere && (last_table == kNowhere || last_template > last_table)) {
    return {tree_.template_contents(open_.at(last_template)), kNoNode,
            open_.entry(last_template).depth};
  }
  // With neither a table nor a template open, the root element takes the node.
  if (last_table == kNowhere) return {open_.at(0), kNoNode, open_.entry(0).depth};
  const NodeId table = open_.at(last_table);
  const NodeId parent = element(table).parent();
  const std::uint32_t below_table = open_.Below(last_table);
  // A table that is no longer in the tree has no sibling position to offer, so the node goes into
  // the element just below it on the stack, or into that element's contents if it is a template.
  if (parent == kNoNode) {
    const detail::OpenElements::Entry& previous = open_.entry(below_table);
    if (previous.kinds & detail::kTemplateElement) {
      return {tree_.template_contents(previous.node), kNoNode, previous.depth};
    }
    return {previous.node, kNoNode, previous.depth};
  }
  // For "<table>x" the parent is body and the text lands before the table. The stack entry below
  // the table usually is that parent and already knows its depth; the tree is walked only when the
  // table has another parent.
  const bool parent_below = open_.at(below_table) == parent;
  return {parent, table, parent_below ? open_.entry(below_table).depth : DepthOf(parent)};
}

// Counts the node and its ancestors below the document, so the root element has depth 1. Document
// fragments add nothing, which makes template contents as deep as their template. The walk gives
// up at kMaxDepth + 1, bounding its cost.
std::uint32_t TreeBuilder::DepthOf(NodeId node) const {
  std::uint32_t depth = 0;
  for (NodeId n = node; n != Tree::kDocument && n != kNoNode && depth <= kMaxDepth;
       n = tree_.ParentOrHost(n)) {
    if (tree_.kind(n) != NodeKind::document_fragment) ++depth;
  }
  return depth;
}

// Moves the place up until the parent is shallower than kMaxDepth, so a new child is at most
// kMaxDepth deep. With a parent element at exactly kMaxDepth, one step up makes the new node its
// sibling instead of its child.
void TreeBuilder::CapDepth(InsertionPlace& place) const {
  if (place.parent_depth < kMaxDepth) return;
  NodeId parent = place.parent;
  std::uint32_t depth = place.parent_depth;
  while (depth >= kMaxDepth) {
    if (tree_.kind(parent) != NodeKind::document_fragment) --depth;
    parent = tree_.ParentOrHost(parent);
  }
  // Children of a template belong in its contents, not under the element itself.
  if (element(parent).IsHtml(names::kTemplate)) parent = tree_.template_contents(parent);
  // The old reference is dropped because it was a child of the parent just left.
  place = {parent, kNoNode, depth};
}

// Returns the depth of the inserted node, which callers pass on to PushOpenElement.
std::uint32_t TreeBuilder::InsertAt(InsertionPlace place, NodeId node) {
  CapDepth(place);
  // A node put before an existing sibling precedes nodes created earlier, so creation order no
  // longer matches tree order. Tested after CapDepth, which may have cleared the reference.
  if (place.reference != kNoNode) elements_in_creation_order_ = false;
  tree_.InsertBefore(place.parent, node, place.reference);
  return place.parent_depth + 1;
}

// https://html.spec.whatwg.org/multipage/parsing.html#create-an-element-for-the-token
NodeId TreeBuilder::CreateElementForToken(const TokenView& token, Namespace ns, NameId name) {
  // The node is returned unattached; the caller inserts it. The name is passed separately because
  // a foreign element's name can differ in letter case from the token's.
  const std::vector<Attribute>& attributes = token.token->attributes;
  const auto count = static_cast<std::uint32_t>(attributes.size());
  if (name == names::kTemplate && ns == Namespace::html) elements_in_creation_order_ = false;
  const NodeId node = tree_.CreateElement(ns, name, count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const Attribute& a = attributes[i];
    if (ns == Namespace::html) {
      tree_.SetAttribute(node, i, tree_.InternName(a.name), AttributeNamespace::none, a.value);
      continue;
    }
    // The namespace below is looked up from the adjusted name, so the adjustment has to come
    // first.
    const std::string_view adjusted = ns == Namespace::svg
                                          ? detail::AdjustSvgAttributeName(a.name)
                                          : detail::AdjustMathmlAttributeName(a.name);
    tree_.SetAttribute(node, i, tree_.InternName(adjusted),
                       detail::ForeignAttributeNamespace(adjusted), a.value);
  }
  if (ns == Namespace::mathml && name == names::kAnnotationXml) {
    // https://html.spec.whatwg.org/multipage/parsing.html#html-integration-point
    for (const Attribute& a : attributes) {
      if (a.name == "encoding" && (EqualsIgnoringAsciiCase(a.value, "text/html") ||
                                   EqualsIgnoringAsciiCase(a.value, "application/xhtml+xml"))) {
        tree_.SetFlag(node, kHtmlIntegrationPoint);
      }
    }
  }
  return node;
}

// The key is what later lookups by name go by and need not equal the element's own name. The kinds
// are worked out once here, so that later checks only test bits. Depth is clamped to 16 bits,
// since 65536 would otherwise wrap to 0.
void TreeBuilder::PushOpenElement(NodeId node, NameId key, std::uint32_t depth) {
  const Element& e = element(node);
  open_.Push({node, key, 0, 0, detail::StackKindsOf(e.ns(), e.name_id()),
              static_cast<std::uint16_t>(std::min<std::uint32_t>(depth, 0xFFFF))});
}

NodeId TreeBuilder::InsertHtmlElement(const TokenView& token) {
  // The place depends on the current node, so it has to be found before the new element is pushed.
  const InsertionPlace place = AppropriatePlace();
  const NodeId node = CreateElementForToken(token, Namespace::html, token.name);
  PushOpenElement(node, token.name, InsertAt(place, node));
  return node;
}

// For elements with no token of their own, which therefore start without attributes.
NodeId TreeBuilder::InsertHtmlElementNamed(NameId name) {
  const InsertionPlace place = AppropriatePlace();
  const NodeId node = tree_.CreateElement(Namespace::html, name, 0);
  PushOpenElement(node, name, InsertAt(place, node));
  return node;
}

NodeId TreeBuilder::InsertForeignElement(const TokenView& token, Namespace ns, NameId name) {
  const InsertionPlace place = AppropriatePlace();
  const NodeId node = CreateElementForToken(token, ns, name);
  // Foreign elements are found by their tag name as the token had it, which their end tags
  // match after lower-casing.
  PushOpenElement(node, token.name, InsertAt(place, node));
  return node;
}

// https://html.spec.whatwg.org/multipage/parsing.html#insert-a-character
void TreeBuilder::InsertCharacters(std::string_view text) {
  InsertionPlace place = AppropriatePlace();
  // Text does not pass through InsertAt, so the cap is applied here.
  CapDepth(place);
  if (place.parent == Tree::kDocument) return;  // a document has no text children
  tree_.InsertText(place.parent, place.reference, text);
}

// Keeps the whitespace of a mixed run and drops the rest, with one parse error per dropped
// character: " a b" inserts two single spaces and reports two errors.
void TreeBuilder::InsertWhitespaceOnly(std::string_view run) {
  std::size_t i = 0;
  while (i < run.size()) {
    const std::size_t whitespace = detail::LeadingWhitespace(run.substr(i));
    if (whitespace > 0) {
      InsertCharacters(run.substr(i, whitespace));
      i += whitespace;
      continue;
    }
    ParseError();
    // Steps over a whole character rather than a byte, so a multi-byte one counts as one error.
    i += detail::FirstCharacterLength(run.substr(i));
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#insert-a-comment
void TreeBuilder::InsertComment(std::string_view data) {
  InsertAt(AppropriatePlace(), tree_.CreateComment(data));
}

// Goes straight to the given parent, bypassing foster parenting and the depth cap.
void TreeBuilder::InsertCommentIn(NodeId parent, std::string_view data) {
  tree_.AppendChild(parent, tree_.CreateComment(data));
}

// An attribute already present keeps its value: after <body class=a>, a second <body class=b id=x>
// adds only the id. A node other than the root element is taken to be the body, so no other
// element may be passed.
void TreeBuilder::AddMissingAttributes(NodeId node, const TokenView& token) {
  const std::vector<Attribute>& attributes = token.token->attributes;
  if (attributes.empty()) return;
  std::unordered_set<NameId>& present =
      node == open_.at(0) ? html_attribute_names_ : body_attribute_names_;
  // The set is filled from the element on first use and kept up to date by the inserts below, so
  // many repeated tags do not each rescan a growing attribute list.
  if (present.empty()) {
    const Element& e = element(node);
    for (std::size_t i = 0; i < e.attribute_count(); ++i) present.insert(e.attribute_name_id(i));
  }
  for (const Attribute& a : attributes) {
    const NameId name = tree_.InternName(a.name);
    if (present.insert(name).second) {
      tree_.AppendAttribute(node, name, AttributeNamespace::none, a.value);
    }
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#reconstruct-the-active-formatting-elements
void TreeBuilder::ReconstructActiveFormattingElements() {
  // Nothing needs reopening when the list is empty or its last entry is a marker or still open.
  std::uint32_t entry = formatting_.last();
  if (entry == detail::FormattingList::kNone || formatting_.IsMarker(entry) ||
      IsOnStack(formatting_.element(entry))) {
    return;
  }
  // Rewind to the earliest entry after the last marker that is not on the stack.
  for (;;) {
    // With entries b, i, u and only b still open, this starts at u, steps back to i and stops
    // there because b is on the stack; i and u are then reopened in that order.
    const std::uint32_t previous = formatting_.previous(entry);
    if (previous == detail::FormattingList::kNone || formatting_.IsMarker(previous) ||
        IsOnStack(formatting_.element(previous))) {
      break;
    }
    entry = previous;
  }
  for (;;) {
    // "Insert an HTML element for the token for which the element entry was created."
    const NodeId original = formatting_.element(entry);
    // Found anew on each pass, because the clone just pushed is now the current node and the next
    // one nests inside it.
    const InsertionPlace place = AppropriatePlace();
    const NodeId clone = tree_.CloneElement(original);
    PushOpenElement(clone, element(clone).name_id(), InsertAt(place, clone));
    // The entry must now name the open clone; if it kept the closed original, the next call would
    // clone it again.
    formatting_.ReplaceElement(entry, clone);
    if (entry == formatting_.last()) break;
    entry = formatting_.next(entry);
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#reset-the-insertion-mode-appropriately
void TreeBuilder::ResetInsertionModeAppropriately() {
  // The walk down from the current node stops at the first element of kResetBoundary; the
  // fragment-case steps do not apply to whole documents.
  const std::uint32_t position = open_.Topmost(detail::kResetBoundary);
  if (position == kNowhere) {
    mode_ = InsertionMode::in_body;
    return;
  }
  switch (element(open_.at(position)).name_id()) {
    case names::kTd:
    case names::kTh:
      mode_ = InsertionMode::in_cell;
      return;
    case names::kTr:
      mode_ = InsertionMode::in_row;
      return;
    case names::kTbody:
    case names::kThead:
    case names::kTfoot:
      mode_ = InsertionMode::in_table_body;
      return;
    case names::kCaption:
      mode_ = InsertionMode::in_caption;
      return;
    case names::kColgroup:
      mode_ = InsertionMode::in_column_group;
      return;
    case names::kTable:
      mode_ = InsertionMode::in_table;
      return;
    case names::kTemplate:
      // Relies on template_modes_ holding an entry for as long as a template is open.
      mode_ = template_modes_.back();
      return;
    case names::kHead:
      mode_ = InsertionMode::in_head;
      return;
    case names::kBody:
      mode_ = InsertionMode::in_body;
      return;
    case names::kFrameset:
      mode_ = InsertionMode::in_frameset;
      return;
    default:  // html
      // Only the root element is left to decide, so the mode depends on whether a head element has
      // been created yet.
      mode_ = head_ == kNoNode ? InsertionMode::before_head : InsertionMode::after_head;
      return;
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#generate-implied-end-tags
void TreeBuilder::GenerateImpliedEndTags(NameId except) {
  // Pops until the current node is foreign, is the exception or is not in the list. With ul, li, p
  // open and li excepted, p goes and li stays. The html element is not in the list, so the stack
  // cannot run empty.
  for (;;) {
    const Element& e = CurrentElement();
    if (e.ns() != Namespace::html || e.name_id() == except) return;
    switch (e.name_id()) {
      case names::kDd:
      case names::kDt:
      case names::kLi:
      case names::kOptgroup:
      case names::kOption:
      case names::kP:
      case names::kRb:
      case names::kRp:
      case names::kRt:
      case names::kRtc:
        open_.Pop();
        break;
      default:
        return;
    }
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#generate-all-implied-end-tags-thoroughly
void TreeBuilder::GenerateAllImpliedEndTagsThoroughly() {
  // Takes no exception and also closes captions, column groups and table sections, rows and cells,
  // but not the table itself.
  for (;;) {
    const Element& e = CurrentElement();
    if (e.ns() != Namespace::html) return;
    switch (e.name_id()) {
      case names::kCaption:
      case names::kColgroup:
      case names::kDd:
      case names::kDt:
      case names::kLi:
      case names::kOptgroup:
      case names::kOption:
      case names::kP:
      case names::kRb:
      case names::kRp:
      case names::kRt:
      case names::kRtc:
      case names::kTbody:
      case names::kTd:
      case names::kTfoot:
      case names::kTh:
      case names::kThead:
      case names::kTr:
        open_.Pop();
        break;
      default:
        return;
    }
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#close-a-p-element
void TreeBuilder::ClosePElement() {
  // The p is excepted so that it is still there for the check below. If something else is current,
  // such as a span inside the p, that is an error and both are popped.
  GenerateImpliedEndTags(names::kP);
  if (!CurrentIsHtml(names::kP)) ParseError();
  PopUntilPopped(names::kP);
}

// https://html.spec.whatwg.org/multipage/parsing.html#close-the-cell
void TreeBuilder::CloseTheCell() {
  // Needs no exception, since td and th are not among the elements this closes.
  GenerateImpliedEndTags();
  if (!CurrentIsHtml(names::kTd) && !CurrentIsHtml(names::kTh)) ParseError();
  PopUntilOneOfPopped({names::kTd, names::kTh});
  // Forgets the formatting elements opened inside the cell, so they are not reopened in the next
  // one.
  formatting_.ClearToLastMarker();
  mode_ = InsertionMode::in_row;
}

// https://html.spec.whatwg.org/multipage/parsing.html#clear-the-stack-back-to-a-table-context
void TreeBuilder::ClearStackBackToTableContext() {
  // The table itself stays open. Stopping at html keeps the loop from emptying the stack, and
  // stopping at a template keeps it from closing elements outside that template.
  while (!CurrentIsHtml(names::kTable) && !CurrentIsHtml(names::kTemplate) &&
         !CurrentIsHtml(names::kHtml)) {
    open_.Pop();
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#clear-the-stack-back-to-a-table-body-context
void TreeBuilder::ClearStackBackToTableBodyContext() {
  // The section stays open as the current node, ready to take the next row.
  while (!CurrentIsHtml(names::kTbody) && !CurrentIsHtml(names::kTfoot) &&
         !CurrentIsHtml(names::kThead) && !CurrentIsHtml(names::kTemplate) &&
         !CurrentIsHtml(names::kHtml)) {
    open_.Pop();
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#clear-the-stack-back-to-a-table-row-context
void TreeBuilder::ClearStackBackToTableRowContext() {
  // Leaves the row as the current node, so the next cell becomes its child.
  while (!CurrentIsHtml(names::kTr) && !CurrentIsHtml(names::kTemplate) &&
         !CurrentIsHtml(names::kHtml)) {
    open_.Pop();
  }
}

void TreeBuilder::PopUntilPopped(NameId name) {
  // Removes the topmost match and everything above it. Without a match the stack is left alone, so
  // callers need not check first.
  const std::uint32_t position = open_.TopmostHtml(name);
  if (position != kNowhere) open_.PopTo(position);
}

void TreeBuilder::PopUntilOneOfPopped(std::initializer_list<NameId> names) {
  std::uint32_t highest = kNowhere;
  for (NameId name : names) {
    const std::uint32_t position = open_.TopmostHtml(name);
    // The largest position is the match nearest the current node: with td at 5 and th at 9,
    // popping starts at 9 and the outer td stays open. kNowhere is tested separately because it is
    // not a position to compare.
    if (position != kNowhere && (highest == kNowhere || position > highest)) highest = position;
  }
  if (highest != kNowhere) open_.PopTo(highest);
}

// https://html.spec.whatwg.org/multipage/parsing.html#generic-raw-text-element-parsing-algorithm
// and https://html.spec.whatwg.org/multipage/parsing.html#generic-rcdata-element-parsing-algorithm
void TreeBuilder::StartGenericTextElement(const TokenView& token, bool rcdata) {
  InsertHtmlElement(token);
  // Has to happen before the next token is pulled, or the element's content would be read as
  // markup.
  tokenizer_->SetState(rcdata ? TokenizerState::rcdata : TokenizerState::rawtext);
  // Saved before mode_ is overwritten, so that the mode in force before the element can be
  // restored after its text.
  original_mode_ = mode_;
  mode_ = InsertionMode::text;
}

// https://html.spec.whatwg.org/multipage/parsing.html#stop-parsing
void TreeBuilder::StopParsing() {
  open_.PopTo(0);
  // Ends the loop in Parse.
  done_ = true;
}

}  // namespace htmldoc
