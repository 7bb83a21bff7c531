// Steps of the tree construction rules that several insertion modes share: the active
// formatting elements, the insertion mode reset, implied end tags, popping the stack of open
// elements to some element, and leading whitespace treated apart.
#include "htmldoc/tokenizer/tokenizer.h"
#include "htmldoc/treebuilder/characters.h"
#include "htmldoc/treebuilder/tree_builder.h"

namespace htmldoc {
namespace {

// The elements that "generate implied end tags" closes.
bool HasImpliedEndTag(NameId name) {
  // This looks at the name alone, so callers test for the HTML namespace first; a foreign element
  // that shares one of these names must stay open.
  switch (name) {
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
      return true;
    default:
      return false;
  }
}

// Those, and the table parts, which the thorough variant closes too.
bool HasImpliedEndTagThoroughly(NameId name) {
  switch (name) {
    case names::kCaption:
    case names::kColgroup:
    case names::kTbody:
    case names::kTd:
    case names::kTfoot:
    case names::kTh:
    case names::kThead:
    case names::kTr:
      return true;
    default:
      return HasImpliedEndTag(name);
  }
}

}  // namespace

// https://html.spec.whatwg.org/multipage/parsing.html#reconstruct-the-active-formatting-elements
void TreeBuilder::ReconstructActiveFormattingElements() {
  // Works in two passes over the list: back to the earliest entry that needs reopening, then
  // forward again, cloning each. When the last entry is a marker or is still open, there is
  // nothing to reopen, and most of the list is never looked at.
  std::uint32_t entry = formatting_.last();
  if (entry == detail::FormattingList::kNone || formatting_.IsMarker(entry) ||
      IsOnStack(formatting_.element(entry))) {
    return;
  }
  // Rewind to the earliest entry after the last marker that is not on the stack.
  for (;;) {
    // With a list of marker, b, i, u where only b is still open, the walk starts at u, steps to i
    // and stops there because b is on the stack. The second loop then reopens i and after it u.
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
    // The place is worked out anew on each round, since the push below changes the current node.
    const InsertionPlace place = AppropriatePlace();
    const NodeId clone = tree_.CloneElement(original);
    PushOpenElement(clone, element(clone).name_id(), InsertAt(place, clone));
    // The entry now names the open clone, so a second call finds the last entry on the stack and
    // returns at once.
    formatting_.ReplaceElement(entry, clone);
    // Tested after the work, so the last entry is cloned too, even when it is the only one.
    if (entry == formatting_.last()) break;
    entry = formatting_.next(entry);
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#reset-the-insertion-mode-appropriately
void TreeBuilder::ResetInsertionModeAppropriately() {
  // The walk down from the current node stops at the first element of kResetBoundary; the
  // fragment-case steps do not apply to whole documents.
  const std::uint32_t position = open_.Topmost(detail::kResetBoundary);
  // No element of the kind is open, so there is no name to switch on.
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
      // Needs a non-empty template_modes_ whenever a template is the element found.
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
      mode_ = head_ == kNoNode ? InsertionMode::before_head : InsertionMode::after_head;
      return;
  }
}

void TreeBuilder::SplitAtLeadingWhitespace(const TokenView& token, LeadingWhitespaceRule rule,
                                           TokenStep anything_else) {
  // For "  ab" the count is 2: the rule gets the two spaces and anything_else gets "ab". A token
  // of whitespace alone never reaches anything_else, and one with no whitespace in front goes to
  // it whole.
  const std::size_t whitespace = detail::LeadingWhitespace(token.data);
  if (whitespace > 0) {
    const TokenView part = token.WithData(token.data.substr(0, whitespace));
    switch (rule) {
      case LeadingWhitespaceRule::ignore:
        break;
      case LeadingWhitespaceRule::insert:
        InsertCharacters(part.data);
        break;
      case LeadingWhitespaceRule::in_head_rules:
        ProcessUsingRulesFor(InsertionMode::in_head, part);
        break;
      case LeadingWhitespaceRule::in_body_rules:
        ProcessUsingRulesFor(InsertionMode::in_body, part);
        break;
    }
  }
  if (whitespace < token.data.size()) {
    (this->*anything_else)(token.WithData(token.data.substr(whitespace)));
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#generate-implied-end-tags
void TreeBuilder::GenerateImpliedEndTags(NameId except) {
  // The excepted name ends the loop rather than being skipped: with ul, li, p open and li
  // excepted, p is popped and li becomes the current node. The html element is not in the list, so
  // the loop stops there at the latest.
  for (;;) {
    const Element& e = CurrentElement();
    if (e.ns() != Namespace::html || e.name_id() == except || !HasImpliedEndTag(e.name_id())) {
      return;
    }
    open_.Pop();
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#generate-all-implied-end-tags-thoroughly
void TreeBuilder::GenerateAllImpliedEndTagsThoroughly() {
  for (;;) {
    const Element& e = CurrentElement();
    if (e.ns() != Namespace::html || !HasImpliedEndTagThoroughly(e.name_id())) return;
    open_.Pop();
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#close-a-p-element
void TreeBuilder::ClosePElement() {
  // Excepting p keeps the p itself open for the check that follows. With p and span open, the span
  // stops the loop, an error is reported, and both are then popped.
  GenerateImpliedEndTags(names::kP);
  if (!CurrentIsHtml(names::kP)) ParseError();
  PopUntilPopped(names::kP);
}

// https://html.spec.whatwg.org/multipage/parsing.html#close-the-cell
void TreeBuilder::CloseTheCell() {
  GenerateImpliedEndTags();
  if (!CurrentIsHtml(names::kTd) && !CurrentIsHtml(names::kTh)) ParseError();
  // Runs after an error as well, taking whatever is still open inside the cell along with it.
  PopUntilOneOfPopped({names::kTd, names::kTh});
  formatting_.ClearToLastMarker();
  mode_ = InsertionMode::in_row;
}

// https://html.spec.whatwg.org/multipage/parsing.html#clear-the-stack-back-to-a-table-context
void TreeBuilder::ClearStackBackToTableContext() {
  // The element that stops the loop stays open as the current node. There is no test for an empty
  // stack: the html element at the bottom is what ends the loop when no table or template is open.
  while (!CurrentIsHtml(names::kTable) && !CurrentIsHtml(names::kTemplate) &&
         !CurrentIsHtml(names::kHtml)) {
    open_.Pop();
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#clear-the-stack-back-to-a-table-body-context
void TreeBuilder::ClearStackBackToTableBodyContext() {
  while (!CurrentIsHtml(names::kTbody) && !CurrentIsHtml(names::kTfoot) &&
         !CurrentIsHtml(names::kThead) && !CurrentIsHtml(names::kTemplate) &&
         !CurrentIsHtml(names::kHtml)) {
    open_.Pop();
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#clear-the-stack-back-to-a-table-row-context
void TreeBuilder::ClearStackBackToTableRowContext() {
  while (!CurrentIsHtml(names::kTr) && !CurrentIsHtml(names::kTemplate) &&
         !CurrentIsHtml(names::kHtml)) {
    open_.Pop();
  }
}

void TreeBuilder::PopUntilPopped(NameId name) {
  const std::uint32_t position = open_.TopmostHtml(name);
  // Slots count from 0, so cutting the stack to the found slot removes that element too: with
  // html, body, div, span in slots 0 to 3, popping div leaves two entries. If the name is not
  // open, nothing is popped.
  if (position != kNowhere) open_.PopTo(position);
}

void TreeBuilder::PopUntilOneOfPopped(std::span<const NameId> names) {
  std::uint32_t highest = kNowhere;
  for (NameId name : names) {
    const std::uint32_t position = open_.TopmostHtml(name);
    // The nearest match wins: with td in slot 4 and th in slot 9, only slot 9 and above go. The
    // test for kNowhere comes first because, as a number, it would beat every real slot.
    if (position != kNowhere && (highest == kNowhere || position > highest)) highest = position;
  }
  if (highest != kNowhere) open_.PopTo(highest);
}

// https://html.spec.whatwg.org/multipage/parsing.html#generic-raw-text-element-parsing-algorithm
// and https://html.spec.whatwg.org/multipage/parsing.html#generic-rcdata-element-parsing-algorithm
void TreeBuilder::StartGenericTextElement(const TokenView& token, bool rcdata) {
  InsertHtmlElement(token);
  tokenizer_->SetState(rcdata ? TokenizerState::rcdata : TokenizerState::rawtext);
  // Must be saved before mode_ is overwritten, or the mode to return to after the text is lost.
  original_mode_ = mode_;
  mode_ = InsertionMode::text;
}

// https://html.spec.whatwg.org/multipage/parsing.html#stop-parsing
void TreeBuilder::StopParsing() {
  // Entries go one at a time through Pop, so an option still open at the end is reported to the
  // option listener like any other.
  open_.PopTo(0);
  done_ = true;
}

}  // namespace htmldoc
