// The "in body" insertion mode.
#include "htmldoc/tokenizer/tokenizer.h"
#include "htmldoc/treebuilder/characters.h"
#include "htmldoc/treebuilder/tag_sets.h"
#include "htmldoc/treebuilder/tree_builder.h"
#include "textutil/ascii.h"

namespace htmldoc {

using detail::IsAllWhitespace;
using textutil::EqualsIgnoringAsciiCase;

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inbody
void TreeBuilder::InBodyMode(const TokenView& token) {
  switch (token.type) {
    case TokenType::character: {
      // U+0000 is ignored; the other characters are inserted after reconstructing the active
      // formatting elements (which the first of them does), any non-whitespace one making
      // frameset-ok "not ok".
      std::string_view rest = token.data;
      // For "a\0b", the first pass inserts "a", reports the null and drops two bytes; the second
      // finds no null, inserts "b" and leaves the loop.
      while (!rest.empty()) {
        const std::size_t null = rest.find('\0');
        // When there is no null, the count is npos and substr returns all that is left.
        const std::string_view run = rest.substr(0, null);
        if (!run.empty()) {
          ReconstructActiveFormattingElements();
          InsertCharacters(run);
          if (frameset_ok_ && !IsAllWhitespace(run)) frameset_ok_ = false;
        }
        if (null == std::string_view::npos) break;
        ParseError();
        rest.remove_prefix(null + 1);
      }
      return;
    }
    case TokenType::comment:
      return InsertComment(token.data);
    case TokenType::doctype:
      return ParseError();
    case TokenType::start_tag:
      return InBodyStartTag(token);
    case TokenType::end_tag:
      return InBodyEndTag(token);
    case TokenType::end_of_file:
      // Templates still open at the end of the input have to be closed first, which the in
      // template rules see to.
      if (!template_modes_.empty()) return ProcessUsingRulesFor(InsertionMode::in_template, token);
      return StopParsing();
  }
}

// Order matters in these cases: first close what the tag implies is over, then reconstruct the
// formatting elements, then insert. Reconstruction inserts at the current node, so done too early
// it would put the formatting elements inside an element about to be closed.
void TreeBuilder::InBodyStartTag(const TokenView& token) {
  switch (token.name) {
    case names::kHtml:
      ParseError();
      // Only attributes the root lacks are added, so the first value given for a name wins. Inside
      // a template the tag has no effect.
      if (!HasTemplateOnStack()) AddMissingAttributes(open_.at(0), token);
      return;
    case names::kBody:
      ParseError();
      // The size is tested first because at(1) needs a second entry. That entry may be something
      // other than a body, in which case the tag is ignored.
      if (open_.size() < 2 || !element(open_.at(1)).IsHtml(names::kBody) || HasTemplateOnStack()) {
        return;
      }
      frameset_ok_ = false;
      AddMissingAttributes(open_.at(1), token);
      return;
    case names::kFrameset:
      ParseError();
      // A frameset may replace the body only while nothing that counts as content has been seen:
      // any text other than whitespace, or an explicit body tag, has already cleared the flag.
      if (open_.size() < 2 || !element(open_.at(1)).IsHtml(names::kBody) || !frameset_ok_) return;
      // The body has to be detached while it is still on the stack, since it is found by its slot.
      // PopTo(1) then drops slot 1 and everything above it, so the frameset goes into html.
      tree_.Detach(open_.at(1));
      elements_in_creation_order_ = false;  // the body's elements leave the tree
      open_.PopTo(1);
      InsertHtmlElement(token);
      mode_ = InsertionMode::in_frameset;
      return;
    case names::kAddress:
    case names::kArticle:
    case names::kAside:
    case names::kBlockquote:
    case names::kCenter:
    case names::kDetails:
    case names::kDialog:
    case names::kDir:
    case names::kDiv:
    case names::kDl:
    case names::kFieldset:
    case names::kFigcaption:
    case names::kFigure:
    case names::kFooter:
    case names::kHeader:
    case names::kHgroup:
    case names::kMain:
    case names::kMenu:
    case names::kNav:
    case names::kOl:
    case names::kP:
    case names::kSearch:
    case names::kSection:
    case names::kSummary:
    case names::kUl:
      // A p cannot contain these elements: in "<p>a<div>" the div becomes a sibling of the p.
      // Button scope ends at a button, so in "<p><button><div>" the p stays open.
      if (open_.HasInButtonScope(names::kP)) ClosePElement();
      InsertHtmlElement(token);
      return;
    case names::kPre:
    case names::kListing:
      if (open_.HasInButtonScope(names::kP)) ClosePElement();
      InsertHtmlElement(token);
      // A line feed directly after the start tag is layout in the source, not part of the text.
      skip_next_line_feed_ = true;
      frameset_ok_ = false;
      return;
    case names::kForm: {
      const bool in_template = HasTemplateOnStack();
      // A form inside a form is dropped, and its contents join the outer one. Forms in a template
      // neither look at form_ nor set it.
      if (form_ != kNoNode && !in_template) return ParseError();
      if (open_.HasInButtonScope(names::kP)) ClosePElement();
      const NodeId form = InsertHtmlElement(token);
      if (!in_template) form_ = form;
      return;
    }
    case names::kLi: {
      frameset_ok_ = false;
      // The walk down the stack stops at an li, or before that at a special element other than
      // address, div and p.
      const std::uint32_t li = open_.TopmostHtml(names::kLi);
      const std::uint32_t stop = open_.Topmost(detail::kSpecialButAddressDivP);
      // Higher slots are nearer the current node. With html, body, ul, li, div the li and the stop
      // are both slot 3, so the old li is closed. With html, body, ul, li, ul the stop is slot 4,
      // so the new li nests in the inner list.
      if (li != kNowhere && (stop == kNowhere || li >= stop)) {
        GenerateImpliedEndTags(names::kLi);
        if (!CurrentIsHtml(names::kLi)) ParseError();
        PopUntilPopped(names::kLi);
      }
      if (open_.HasInButtonScope(names::kP)) ClosePElement();
      InsertHtmlElement(token);
      return;
    }
    case names::kDd:
    case names::kDt: {
      frameset_ok_ = false;
      const std::uint32_t dd = open_.TopmostHtml(names::kDd);
      const std::uint32_t dt = open_.TopmostHtml(names::kDt);
      const std::uint32_t stop = open_.Topmost(detail::kSpecialButAddressDivP);
      std::uint32_t found = dd;
      NameId name = names::kDd;
      // The nearer of the two decides, so a dt can close a dd and the other way round. With a dd
      // in slot 3 and a dt in slot 5, the dt is taken.
      if (dt != kNowhere && (found == kNowhere || dt > found)) {
        found = dt;
        name = names::kDt;
      }
      if (found != kNowhere && (stop == kNowhere || found >= stop)) {
        GenerateImpliedEndTags(name);
        if (!CurrentIsHtml(name)) ParseError();
        PopUntilPopped(name);
      }
      if (open_.HasInButtonScope(names::kP)) ClosePElement();
      InsertHtmlElement(token);
      return;
    }
    case names::kPlaintext:
      if (open_.HasInButtonScope(names::kP)) ClosePElement();
      InsertHtmlElement(token);
      // No end tag leaves this tokenizer state: the rest of the input is text.
      tokenizer_->SetState(TokenizerState::plaintext);
      return;
    case names::kButton:
      // Buttons do not nest; a new one first closes the open one together with everything inside
      // it.
      if (open_.HasInScope(names::kButton)) {
        ParseError();
        GenerateImpliedEndTags();
        PopUntilPopped(names::kButton);
      }
      ReconstructActiveFormattingElements();
      InsertHtmlElement(token);
      frameset_ok_ = false;
      return;
    case names::kA: {
      const std::uint32_t entry = formatting_.LastNamed(names::kA);
      if (entry != detail::FormattingList::kNone) {
        ParseError();
        // The node is kept because the entry number may no longer be valid once the agency has
        // changed the list.
        const NodeId a = formatting_.element(entry);
        RunAdoptionAgency(names::kA);
        // The agency can return early and leave the old link in place. In "<a><table><a>" the
        // table hides the first a from scope, so it is still in the list and on the stack and is
        // removed from both here. Otherwise it would be reconstructed around later content.
        if (tree_.HasFlag(a, kInFormattingList)) formatting_.Remove(formatting_.EntryOf(a));
        if (IsOnStack(a)) open_.Remove(open_.SlotOfHtml(a, names::kA));
      }
      ReconstructActiveFormattingElements();
      formatting_.Push(InsertHtmlElement(token));
      return;
    }
    case names::kB:
    case names::kBig:
    case names::kCode:
    case names::kEm:
    case names::kFont:
    case names::kI:
    case names::kS:
    case names::kSmall:
    case names::kStrike:
    case names::kStrong:
    case names::kTt:
    case names::kU:
      ReconstructActiveFormattingElements();
      // The list keeps the inserted node itself, so that a copy can be made later if the element
      // is closed by force before its own end tag.
      formatting_.Push(InsertHtmlElement(token));
      return;
    case names::kNobr:
      ReconstructActiveFormattingElements();
      if (open_.HasInScope(names::kNobr)) {
        // The agency gives up when no nobr follows the last marker in the list (one a template
        // or a cell left behind), and then the "any other end tag" steps close the nobr.
        ParseError();
        RunAdoptionAgency(names::kNobr);
        // The agency may have closed other formatting elements that are still in the list; they
        // are reopened before the new nobr goes in.
        ReconstructActiveFormattingElements();
      }
      formatting_.Push(InsertHtmlElement(token));
      return;
    case names::kApplet:
    case names::kMarquee:
    case names::kObject:
      ReconstructActiveFormattingElements();
      InsertHtmlElement(token);
      // The marker keeps formatting from outside from being reopened inside the element. The
      // matching end tag clears the list back to it.
      formatting_.PushMarker();
      frameset_ok_ = false;
      return;
    case names::kTable:
      // In quirks mode the table stays inside an open p; in the other modes it closes the p.
      if (document_mode_ != DocumentMode::quirks && open_.HasInButtonScope(names::kP)) {
        ClosePElement();
      }
      InsertHtmlElement(token);
      frameset_ok_ = false;
      mode_ = InsertionMode::in_table;
      return;
    case names::kArea:
    case names::kBr:
    case names::kEmbed:
    case names::kImg:
    case names::kKeygen:
    case names::kWbr:
      ReconstructActiveFormattingElements();
      InsertHtmlElement(token);
      open_.Pop();
      frameset_ok_ = false;
      return;
    case names::kInput: {
      if (open_.HasInScope(names::kSelect)) {
        ParseError();
        PopUntilPopped(names::kSelect);
      }
      ReconstructActiveFormattingElements();
      const NodeId input = InsertHtmlElement(token);
      open_.Pop();
      const std::optional<std::string_view> type = element(input).FindAttribute("type");
      // A hidden input shows nothing, so it does not count as content. A missing type does count,
      // and the value is compared without regard to case, so "HIDDEN" is hidden too.
      if (!type || !EqualsIgnoringAsciiCase(*type, "hidden")) frameset_ok_ = false;
      return;
    }
    case names::kParam:
    case names::kSource:
    case names::kTrack:
      InsertHtmlElement(token);
      open_.Pop();
      return;
    case names::kHr:
      if (open_.HasInButtonScope(names::kP)) ClosePElement();
      if (open_.HasInScope(names::kSelect)) {
        // Closes an open option or optgroup so that the hr becomes a child of the select. If one
        // is still in scope afterwards, that is only reported.
        GenerateImpliedEndTags();
        if (open_.HasInScope(names::kOption) || open_.HasInScope(names::kOptgroup)) ParseError();
      }
      InsertHtmlElement(token);
      open_.Pop();
      frameset_ok_ = false;
      return;
    case names::kImage: {
      ParseError();
      // The copy changes just the name. It goes through ProcessToken again and then meets the img
      // case, so it cannot come back here.
      TokenView img = token;
      img.name = names::kImg;
      return ProcessToken(img);
    }
    case names::kTextarea:
      InsertHtmlElement(token);
      skip_next_line_feed_ = true;
      tokenizer_->SetState(TokenizerState::rcdata);
      // Saved before mode_ is overwritten, because the text mode needs to know where to return
      // when the textarea ends.
      original_mode_ = mode_;
      frameset_ok_ = false;
      mode_ = InsertionMode::text;
      return;
    case names::kXmp:
      if (open_.HasInButtonScope(names::kP)) ClosePElement();
      ReconstructActiveFormattingElements();
      frameset_ok_ = false;
      return StartGenericTextElement(token, /*rcdata=*/false);
    case names::kIframe:
      frameset_ok_ = false;
      return StartGenericTextElement(token, /*rcdata=*/false);
    // Unlike xmp and iframe, noembed leaves frameset_ok_ untouched.
    case names::kNoembed:
      return StartGenericTextElement(token, /*rcdata=*/false);
    case names::kSelect:
      if (open_.HasInScope(names::kSelect)) {
        // A select inside a select closes it.
        ParseError();
        PopUntilPopped(names::kSelect);
        return;
      }
      ReconstructActiveFormattingElements();
      InsertHtmlElement(token);
      frameset_ok_ = false;
      return;
    case names::kOption:
      if (open_.HasInScope(names::kSelect)) {
        // The optgroup is spared so that a new option joins the group of the one before it. The
        // optgroup case below spares nothing, since a new group ends both the open option and the
        // open group.
        GenerateImpliedEndTags(names::kOptgroup);
        if (open_.HasInScope(names::kOption)) ParseError();
      } else if (CurrentIsHtml(names::kOption)) {
        open_.Pop();
      }
      ReconstructActiveFormattingElements();
      OptionInserted(InsertHtmlElement(token));
      return;
    case names::kOptgroup:
      if (open_.HasInScope(names::kSelect)) {
        GenerateImpliedEndTags();
        if (open_.HasInScope(names::kOption) || open_.HasInScope(names::kOptgroup)) ParseError();
      } else if (CurrentIsHtml(names::kOption)) {
        open_.Pop();
      }
      ReconstructActiveFormattingElements();
      InsertHtmlElement(token);
      return;
    case names::kSelectedcontent:
      ReconstructActiveFormattingElements();
      SelectedcontentInserted(InsertHtmlElement(token));
      return;
    case names::kRb:
    case names::kRtc:
      if (open_.HasInScope(names::kRuby)) {
        GenerateImpliedEndTags();
        if (!CurrentIsHtml(names::kRuby)) ParseError();
      }
      InsertHtmlElement(token);
      return;
    case names::kRp:
    case names::kRt:
      if (open_.HasInScope(names::kRuby)) {
        // The rtc is spared because rt and rp may sit inside it, whereas rb and rtc above close
        // it.
        GenerateImpliedEndTags(names::kRtc);
        if (!CurrentIsHtml(names::kRtc) && !CurrentIsHtml(names::kRuby)) ParseError();
      }
      InsertHtmlElement(token);
      return;
    case names::kMath:
      ReconstructActiveFormattingElements();
      InsertForeignElement(token, Namespace::mathml, names::kMath);
      // The self-closing slash counts for svg and math. The HTML cases here do not look at it, so
      // "<div/>" opens a div.
      if (token.token->self_closing) open_.Pop();
      return;
    case names::kSvg:
      ReconstructActiveFormattingElements();
      InsertForeignElement(token, Namespace::svg, names::kSvg);
      if (token.token->self_closing) open_.Pop();
      return;
    case names::kCaption:
    case names::kCol:
    case names::kColgroup:
    case names::kFrame:
    case names::kHead:
    case names::kTbody:
    case names::kTd:
    case names::kTfoot:
    case names::kTh:
    case names::kThead:
    case names::kTr:
      // Table parts, frame and head mean nothing at this place. Only the tag is dropped; the text
      // after it is still inserted.
      return ParseError();
    default:
      // The named sets (see tag_sets.h), then any other start tag: noscript too, scripting being
      // disabled.
      if (detail::kInHeadStartTags.contains(token.name)) {
        return ProcessUsingRulesFor(InsertionMode::in_head, token);
      }
      if (detail::kHeadingTags.contains(token.name)) {
        if (open_.HasInButtonScope(names::kP)) ClosePElement();
        // Only the current node is tested: "<h1>a<h2>" closes the h1, but in "<h1><span><h2>" the
        // h2 nests in the span. The HTML test comes first because the key alone does not tell the
        // namespace.
        if (CurrentIsHtmlElement() && detail::kHeadingTags.contains(open_.top().key)) {
          ParseError();
          open_.Pop();
        }
        InsertHtmlElement(token);
        return;
      }
      ReconstructActiveFormattingElements();
      InsertHtmlElement(token);
      return;
  }
}

// Most cases follow one pattern: ignore the tag if its element is not in scope, close the elements
// whose end tags may be left out, report it if something else is still open, and pop through the
// element anyway.
void TreeBuilder::InBodyEndTag(const TokenView& token) {
  switch (token.name) {
    case names::kTemplate:
      return ProcessUsingRulesFor(InsertionMode::in_head, token);
    case names::kBody:
      if (!open_.HasInScope(names::kBody)) return ParseError();
      // The body stays on the stack, as its scope test and any late content still rely on it.
      mode_ = InsertionMode::after_body;
      return;
    case names::kHtml:
      if (!open_.HasInScope(names::kBody)) return ParseError();
      mode_ = InsertionMode::after_body;
      // The after body mode has to see the tag as well, since it is what moves on to after after
      // body.
      return ProcessToken(token);
    case names::kAddress:
    case names::kArticle:
    case names::kAside:
    case names::kBlockquote:
    case names::kButton:
    case names::kCenter:
    case names::kDetails:
    case names::kDialog:
    case names::kDir:
    case names::kDiv:
    case names::kDl:
    case names::kFieldset:
    case names::kFigcaption:
    case names::kFigure:
    case names::kFooter:
    case names::kHeader:
    case names::kHgroup:
    case names::kListing:
    case names::kMain:
    case names::kMenu:
    case names::kNav:
    case names::kOl:
    case names::kPre:
    case names::kSearch:
    case names::kSection:
    case names::kSummary:
    case names::kUl:
      if (!open_.HasInScope(token.name)) return ParseError();
      GenerateImpliedEndTags();
      if (!CurrentIsHtml(token.name)) ParseError();
      PopUntilPopped(token.name);
      return;
    case names::kSelect:
      if (!open_.HasInScope(names::kSelect)) return ParseError();
      PopUntilPopped(names::kSelect);
      return;
    case names::kForm:
      if (!HasTemplateOnStack()) {
        const NodeId node = form_;
        // Cleared before any check, so a new form is accepted even if this end tag turns out to be
        // an error.
        form_ = kNoNode;
        if (node == kNoNode || !IsOnStack(node)) return ParseError();
        const std::uint32_t position = open_.SlotOfHtml(node, names::kForm);
        if (!open_.IsSlotInScope(position)) return ParseError();
        GenerateImpliedEndTags();
        if (open_.current() != node) ParseError();
        // Only the form leaves the stack, not what is open above it. In "<form><div></form>x" the
        // div stays open and takes the x. The slot found earlier still holds, because implied end
        // tags stop at a form.
        open_.Remove(position);
      } else {
        if (!open_.HasInScope(names::kForm)) return ParseError();
        GenerateImpliedEndTags();
        if (!CurrentIsHtml(names::kForm)) ParseError();
        PopUntilPopped(names::kForm);
      }
      return;
    case names::kP:
      if (!open_.HasInButtonScope(names::kP)) {
        ParseError();
        // A stray "</p>" leaves an empty p in the tree: it is inserted here and closed straight
        // away.
        InsertHtmlElementNamed(names::kP);
      }
      ClosePElement();
      return;
    case names::kLi:
      // List item scope also ends at ul and ol, so in "<li><ul></li>" the end tag cannot close the
      // outer li.
      if (!open_.HasInListItemScope(names::kLi)) return ParseError();
      GenerateImpliedEndTags(names::kLi);
      if (!CurrentIsHtml(names::kLi)) ParseError();
      PopUntilPopped(names::kLi);
      return;
    case names::kDd:
    case names::kDt:
      if (!open_.HasInScope(token.name)) return ParseError();
      GenerateImpliedEndTags(token.name);
      if (!CurrentIsHtml(token.name)) ParseError();
      PopUntilPopped(token.name);
      return;
    case names::kA:
    case names::kB:
    case names::kBig:
    case names::kCode:
    case names::kEm:
    case names::kFont:
    case names::kI:
    case names::kNobr:
    case names::kS:
    case names::kSmall:
    case names::kStrike:
    case names::kStrong:
    case names::kTt:
    case names::kU:
      RunAdoptionAgency(token.name);
      return;
    case names::kApplet:
    case names::kMarquee:
    case names::kObject:
      if (!open_.HasInScope(token.name)) return ParseError();
      GenerateImpliedEndTags();
      if (!CurrentIsHtml(token.name)) ParseError();
      PopUntilPopped(token.name);
      // Drops the marker pushed by the start tag, along with formatting elements opened inside.
      formatting_.ClearToLastMarker();
      return;
    case names::kBr: {
      // Treated as a br start tag without attributes (an end tag carries none).
      ParseError();
      TokenView br = token;
      // Only the type of the copy changes. The start tag switch is called directly, and its br
      // case inserts and pops the element.
      br.type = TokenType::start_tag;
      return InBodyStartTag(br);
    }
    default:
      if (detail::kHeadingTags.contains(token.name)) {
        // Any open heading will do, not just one of the same level: "<h1>a</h2>" reports an error
        // and closes the h1.
        if (!open_.HasOneInScope(detail::kHeadingTags.members())) return ParseError();
        GenerateImpliedEndTags();
        if (!CurrentIsHtml(token.name)) ParseError();
        PopUntilOneOfPopped(detail::kHeadingTags.members());
        return;
      }
      return InBodyAnyOtherEndTag(token.name);
  }
}

// Closes the nearest element of this name unless a special element lies above it.
// RunAdoptionAgency also falls back on these steps when the list has no matching entry.
void TreeBuilder::InBodyAnyOtherEndTag(NameId name) {
  // The walk down the stack looks for an HTML element with the token's name and gives up at the
  // first special element.
  const std::uint32_t position = open_.TopmostHtml(name);
  const std::uint32_t stop = open_.Topmost(detail::kSpecial);
  // With html, body, span, div, an end tag for span finds slot 2 below the stop at slot 3 and is
  // ignored. With html, body, span, b the stop is the body in slot 1, so the span is closed and
  // the b with it.
  if (position == kNowhere || (stop != kNowhere && position < stop)) return ParseError();
  GenerateImpliedEndTags(name);
  if (open_.current() != open_.at(position)) ParseError();
  // The position is still right here: the name was exempt from the implied end tags, so they
  // cannot have popped past it.
  open_.PopTo(position);
}

}  // namespace htmldoc
