// The insertion modes of tables: in table, in table text, in caption, in column group, in table
// body, in row, in cell.
#include <string>

#include "htmldoc/treebuilder/characters.h"
#include "htmldoc/treebuilder/tree_builder.h"
#include "textutil/ascii.h"

namespace htmldoc {

using detail::LeadingWhitespace;
using textutil::EqualsIgnoringAsciiCase;

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-intable
void TreeBuilder::InTableMode(const TokenView& token) {
  switch (token.type) {
    case TokenType::character: {
      const Element& current = CurrentElement();
      // Text directly in these elements is collected first, because whether it may stay there
      // depends on the whole run. Elsewhere, as in a b element open inside the table, it is
      // handled at once.
      if (current.ns() == Namespace::html &&
          (current.name_id() == names::kTable || current.name_id() == names::kTbody ||
           current.name_id() == names::kTemplate || current.name_id() == names::kTfoot ||
           current.name_id() == names::kThead || current.name_id() == names::kTr)) {
        pending_table_text_.clear();
        pending_table_text_is_whitespace_ = true;
        // This can be in_table_body or in_row as well as in_table, since those modes pass on to
        // these rules what they do not handle themselves. The table text mode returns to whichever
        // it was.
        original_mode_ = mode_;
        mode_ = InsertionMode::in_table_text;
        // The token has not been used yet: processed again in the new mode, it puts the first
        // characters in the buffer.
        return ProcessToken(token);
      }
      return InTableModeAnythingElse(token);
    }
    case TokenType::comment:
      return InsertComment(token.data);
    case TokenType::doctype:
      return ParseError();
    case TokenType::start_tag:
      switch (token.name) {
        case names::kCaption:
          ClearStackBackToTableContext();
          // The marker keeps formatting elements opened outside the caption from being reopened in
          // it. Closing the caption clears the list back to this marker.
          formatting_.PushMarker();
          InsertHtmlElement(token);
          mode_ = InsertionMode::in_caption;
          return;
        case names::kColgroup:
          ClearStackBackToTableContext();
          InsertHtmlElement(token);
          mode_ = InsertionMode::in_column_group;
          return;
        case names::kCol:
          ClearStackBackToTableContext();
          // For a col directly in a table, the colgroup around it is made here, and
          // InColumnGroupMode then inserts the col when the token comes round again.
          InsertHtmlElementNamed(names::kColgroup);
          mode_ = InsertionMode::in_column_group;
          return ProcessToken(token);
        case names::kTbody:
        case names::kTfoot:
        case names::kThead:
          ClearStackBackToTableContext();
          InsertHtmlElement(token);
          mode_ = InsertionMode::in_table_body;
          return;
        case names::kTd:
        case names::kTh:
        case names::kTr:
          ClearStackBackToTableContext();
          // A td directly in a table takes three rounds: the tbody is made here, InTableBodyMode
          // makes the tr, and InRowMode inserts the td. A tr needs only the first of these steps
          // before it is inserted.
          InsertHtmlElementNamed(names::kTbody);
          mode_ = InsertionMode::in_table_body;
          return ProcessToken(token);
        case names::kTable:
          ParseError();
          // Tables do not nest directly: the open one is closed and the new one begins beside it.
          // Without a table in table scope there is nothing to close, and the token is dropped.
          if (!open_.HasInTableScope(names::kTable)) return;
          PopUntilPopped(names::kTable);
          ResetInsertionModeAppropriately();
          return ProcessToken(token);
        case names::kStyle:
        case names::kScript:
        case names::kTemplate:
          return ProcessUsingRulesFor(InsertionMode::in_head, token);
        case names::kInput: {
          const Attribute* type = nullptr;
          // token.token is read for tags only; the character token that FlushPendingTableText
          // makes has a null one.
          for (const Attribute& a : token.token->attributes) {
            if (a.name == "type") type = &a;
          }
          // Only a hidden input may sit in the table itself, in any letter case, so "HIDDEN"
          // counts. An input of another type, or without one, is treated like other misplaced
          // content.
          if (type == nullptr || !EqualsIgnoringAsciiCase(type->value, "hidden")) {
            return InTableModeAnythingElse(token);
          }
          ParseError();
          InsertHtmlElement(token);
          open_.Pop();
          return;
        }
        case names::kForm:
          ParseError();
          // The form is popped as soon as it is inserted, so the table's later content does not go
          // inside it. form_ still refers to it, which makes a second form start tag here have no
          // effect.
          if (HasTemplateOnStack() || form_ != kNoNode) return;
          form_ = InsertHtmlElement(token);
          open_.Pop();
          return;
        default:
          return InTableModeAnythingElse(token);
      }
    case TokenType::end_tag:
      switch (token.name) {
        case names::kTable:
          // A table is itself a boundary of table scope and still counts as found: with its slot
          // and the limit both 3, the check passes. With a template at slot 5 above it the limit
          // is 5, and the end tag is ignored.
          if (!open_.HasInTableScope(names::kTable)) return ParseError();
          PopUntilPopped(names::kTable);
          // The mode depends on what lies around the closed table: for one nested in a td, the td
          // is now the topmost element that decides, which gives in_cell.
          ResetInsertionModeAppropriately();
          return;
        // These are listed to keep them from the default, where the in_body rules would act on
        // them.
        case names::kBody:
        case names::kCaption:
        case names::kCol:
        case names::kColgroup:
        case names::kHtml:
        case names::kTbody:
        case names::kTd:
        case names::kTfoot:
        case names::kTh:
        case names::kThead:
        case names::kTr:
          return ParseError();
        case names::kTemplate:
          return ProcessUsingRulesFor(InsertionMode::in_head, token);
        default:
          return InTableModeAnythingElse(token);
      }
    case TokenType::end_of_file:
      return ProcessUsingRulesFor(InsertionMode::in_body, token);
  }
}

void TreeBuilder::InTableModeAnythingElse(const TokenView& token) {
  ParseError();
  // The old value is put back, rather than false, so that a nested call does not switch foster
  // parenting off for the call around it.
  const bool was_fostering = foster_parenting_;
  foster_parenting_ = true;
  ProcessUsingRulesFor(InsertionMode::in_body, token);
  foster_parenting_ = was_fostering;
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-intabletext
void TreeBuilder::InTableTextMode(const TokenView& token) {
  if (token.type == TokenType::character) {
    std::string_view rest = token.data;
    while (!rest.empty()) {
      const std::size_t null = rest.find('\0');
      // Without a null, find gives npos and the run is all the rest. For a space, a null and "x",
      // the first run leaves the flag true, the null is dropped, and the second run makes it
      // false, with " x" in the buffer.
      const std::string_view run = rest.substr(0, null);
      // The flag only goes from true to false, so once a run holds other characters the later ones
      // are not scanned.
      if (pending_table_text_is_whitespace_ && LeadingWhitespace(run) != run.size()) {
        pending_table_text_is_whitespace_ = false;
      }
      pending_table_text_.append(run);
      if (null == std::string_view::npos) break;
      ParseError();  // U+0000 is dropped
      rest.remove_prefix(null + 1);
    }
    return;
  }
  // The text goes in before the token is handled, to keep the order of the input. The mode is
  // restored before ProcessToken, or the token would come straight back here.
  FlushPendingTableText();
  mode_ = original_mode_;
  ProcessToken(token);
}

void TreeBuilder::FlushPendingTableText() {
  std::string text;
  // The token below holds a view of these characters, so they are moved to a local string that
  // nothing else can change during the call.
  text.swap(pending_table_text_);
  // Possible when the text was made of nulls only.
  if (text.empty()) return;
  // One other character decides for the whole run: in " x " the spaces are moved out of the table
  // together with the x.
  if (pending_table_text_is_whitespace_) {
    InsertCharacters(text);
  } else {
    // The characters are handled as the "anything else" entry of "in table" says.
    InTableModeAnythingElse({TokenType::character, names::kNoName, text, nullptr});
  }
  // Keep the buffer's capacity for the next table text.
  text.clear();
  pending_table_text_.swap(text);
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-incaption
void TreeBuilder::InCaptionMode(const TokenView& token) {
  // Returns whether a caption was closed. Callers process the token again only then: with the mode
  // still in_caption, the same token would return here without end.
  const auto close_caption = [this]() {
    if (!open_.HasInTableScope(names::kCaption)) {
      ParseError();
      return false;
    }
    // Implied end tags come first so that, say, a p left open in the caption is no error, while a
    // span is.
    GenerateImpliedEndTags();
    if (!CurrentIsHtml(names::kCaption)) ParseError();
    PopUntilPopped(names::kCaption);
    formatting_.ClearToLastMarker();
    mode_ = InsertionMode::in_table;
    return true;
  };
  if (token.type == TokenType::end_tag && token.name == names::kCaption) {
    // The result does not matter here, as the end tag has done its work either way.
    close_caption();
    return;
  }
  if (token.type == TokenType::start_tag) {
    switch (token.name) {
      case names::kCaption:
      case names::kCol:
      case names::kColgroup:
      case names::kTbody:
      case names::kTd:
      case names::kTfoot:
      case names::kTh:
      case names::kThead:
      case names::kTr:
        if (close_caption()) ProcessToken(token);
        return;
      default:
        break;
    }
  }
  if (token.type == TokenType::end_tag) {
    switch (token.name) {
      case names::kTable:
        if (close_caption()) ProcessToken(token);
        return;
      case names::kBody:
      case names::kCol:
      case names::kColgroup:
      case names::kHtml:
      case names::kTbody:
      case names::kTd:
      case names::kTfoot:
      case names::kTh:
      case names::kThead:
      case names::kTr:
        return ParseError();
      default:
        break;
    }
  }
  ProcessUsingRulesFor(InsertionMode::in_body, token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-incolgroup
void TreeBuilder::InColumnGroupMode(const TokenView& token) {
  switch (token.type) {
    case TokenType::character: {
      // With no colgroup to close, text cannot move the parser on to another mode. Splitting would
      // not do here: "x y" would go whole to the other step, which would drop its space too.
      if (!CurrentIsHtml(names::kColgroup)) {
        // "Anything else" ignores each other character; whitespace is inserted.
        InsertWhitespaceOnly(token.data);
        return;
      }
      // For " x", the space is inserted in the colgroup, then the x closes the colgroup and is
      // handled as table text.
      return SplitAtLeadingWhitespace(token, LeadingWhitespaceRule::insert,
                                      &TreeBuilder::InColumnGroupModeAnythingElse);
    }
    case TokenType::comment:
      return InsertComment(token.data);
    case TokenType::doctype:
      return ParseError();
    case TokenType::start_tag:
      switch (token.name) {
        case names::kHtml:
          return ProcessUsingRulesFor(InsertionMode::in_body, token);
        case names::kCol:
          InsertHtmlElement(token);
          // A col has no content, so it leaves the stack at once and the colgroup is the current
          // node again.
          open_.Pop();
          return;
        case names::kTemplate:
          return ProcessUsingRulesFor(InsertionMode::in_head, token);
        default:
          return InColumnGroupModeAnythingElse(token);
      }
    case TokenType::end_tag:
      switch (token.name) {
        case names::kColgroup:
          if (!CurrentIsHtml(names::kColgroup)) return ParseError();
          open_.Pop();
          mode_ = InsertionMode::in_table;
          return;
        case names::kCol:
          return ParseError();
        case names::kTemplate:
          return ProcessUsingRulesFor(InsertionMode::in_head, token);
        default:
          return InColumnGroupModeAnythingElse(token);
      }
    case TokenType::end_of_file:
      return ProcessUsingRulesFor(InsertionMode::in_body, token);
  }
}

void TreeBuilder::InColumnGroupModeAnythingElse(const TokenView& token) {
  // Without this check the pop would take some other element, such as a template, off the stack.
  if (!CurrentIsHtml(names::kColgroup)) return ParseError();
  open_.Pop();
  mode_ = InsertionMode::in_table;
  ProcessToken(token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-intbody
void TreeBuilder::InTableBodyMode(const TokenView& token) {
  if (token.type == TokenType::start_tag) {
    switch (token.name) {
      case names::kTr:
        ClearStackBackToTableBodyContext();
        InsertHtmlElement(token);
        mode_ = InsertionMode::in_row;
        return;
      case names::kTh:
      case names::kTd:
        ParseError();
        ClearStackBackToTableBodyContext();
        // The missing row is made here, and InRowMode inserts the cell when the token is processed
        // again.
        InsertHtmlElementNamed(names::kTr);
        mode_ = InsertionMode::in_row;
        return ProcessToken(token);
      case names::kCaption:
      case names::kCol:
      case names::kColgroup:
      case names::kTbody:
      case names::kTfoot:
      case names::kThead:
        // Any of the three sections will do. Having one in table scope means that clearing the
        // stack stops at a section before it meets a template or html, so the pop that follows
        // takes the section.
        if (!open_.HasInTableScope(names::kTbody) && !open_.HasInTableScope(names::kThead) &&
            !open_.HasInTableScope(names::kTfoot)) {
          return ParseError();
        }
        ClearStackBackToTableBodyContext();
        open_.Pop();
        mode_ = InsertionMode::in_table;
        return ProcessToken(token);
      default:
        break;
    }
  } else if (token.type == TokenType::end_tag) {
    switch (token.name) {
      case names::kTbody:
      case names::kTfoot:
      case names::kThead:
        // Asks for the section the tag names: a tfoot end tag is ignored when only a tbody is
        // open.
        if (!open_.HasInTableScope(token.name)) return ParseError();
        ClearStackBackToTableBodyContext();
        open_.Pop();
        mode_ = InsertionMode::in_table;
        return;
      case names::kTable:
        if (!open_.HasInTableScope(names::kTbody) && !open_.HasInTableScope(names::kThead) &&
            !open_.HasInTableScope(names::kTfoot)) {
          return ParseError();
        }
        ClearStackBackToTableBodyContext();
        open_.Pop();
        mode_ = InsertionMode::in_table;
        // Only the section has been closed; the rules of in_table then close the table itself.
        return ProcessToken(token);
      case names::kBody:
      case names::kCaption:
      case names::kCol:
      case names::kColgroup:
      case names::kHtml:
      case names::kTd:
      case names::kTh:
      case names::kTr:
        return ParseError();
      default:
        break;
    }
  }
  ProcessUsingRulesFor(InsertionMode::in_table, token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-intr
void TreeBuilder::InRowMode(const TokenView& token) {
  const auto close_row = [this]() {
    if (!open_.HasInTableScope(names::kTr)) {
      ParseError();
      return false;
    }
    // The scope check has shown that a tr lies above any table, template or html, so clearing ends
    // at that tr and the pop removes it.
    ClearStackBackToTableRowContext();
    open_.Pop();
    mode_ = InsertionMode::in_table_body;
    return true;
  };
  if (token.type == TokenType::start_tag) {
    switch (token.name) {
      case names::kTh:
      case names::kTd:
        ClearStackBackToTableRowContext();
        InsertHtmlElement(token);
        mode_ = InsertionMode::in_cell;
        // Both ways of closing a cell, its own end tag and CloseTheCell, clear the formatting list
        // back to this marker, so each opened cell must push one.
        formatting_.PushMarker();
        return;
      case names::kCaption:
      case names::kCol:
      case names::kColgroup:
      case names::kTbody:
      case names::kTfoot:
      case names::kThead:
      case names::kTr:
        // For a tr start tag in an open row, the row is closed here and InTableBodyMode opens the
        // new one beside it.
        if (close_row()) ProcessToken(token);
        return;
      default:
        break;
    }
  } else if (token.type == TokenType::end_tag) {
    switch (token.name) {
      case names::kTr:
        close_row();
        return;
      case names::kTable:
        if (close_row()) ProcessToken(token);
        return;
      case names::kTbody:
      case names::kTfoot:
      case names::kThead:
        // Tested before the row is closed, so that an end tag for a section that is not open
        // leaves the row as it is.
        if (!open_.HasInTableScope(token.name)) return ParseError();
        if (close_row()) ProcessToken(token);
        return;
      case names::kBody:
      case names::kCaption:
      case names::kCol:
      case names::kColgroup:
      case names::kHtml:
      case names::kTd:
      case names::kTh:
        return ParseError();
      default:
        break;
    }
  }
  ProcessUsingRulesFor(InsertionMode::in_table, token);
}

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-intd
void TreeBuilder::InCellMode(const TokenView& token) {
  if (token.type == TokenType::end_tag) {
    switch (token.name) {
      case names::kTd:
      case names::kTh:
        // Only the cell's own name closes it: a th end tag in a td is ignored unless a th is in
        // table scope too.
        if (!open_.HasInTableScope(token.name)) return ParseError();
        GenerateImpliedEndTags();
        if (!CurrentIsHtml(token.name)) ParseError();
        PopUntilPopped(token.name);
        formatting_.ClearToLastMarker();
        mode_ = InsertionMode::in_row;
        return;
      case names::kBody:
      case names::kCaption:
      case names::kCol:
      case names::kColgroup:
      case names::kHtml:
        return ParseError();
      case names::kTable:
      case names::kTbody:
      case names::kTfoot:
      case names::kThead:
      case names::kTr:
        // Tested first so that a stray end tag leaves the cell open. A table end tag that passes
        // is processed once per level: the cell, the row and the section are closed in turn, then
        // the table.
        if (!open_.HasInTableScope(token.name)) return ParseError();
        CloseTheCell();
        return ProcessToken(token);
      default:
        break;
    }
  } else if (token.type == TokenType::start_tag) {
    switch (token.name) {
      case names::kCaption:
      case names::kCol:
      case names::kColgroup:
      case names::kTbody:
      case names::kTd:
      case names::kTfoot:
      case names::kTh:
      case names::kThead:
      case names::kTr:
        // Without an open cell, CloseTheCell would pop no cell and yet switch to in_row. With one,
        // a new td start tag closes it and becomes its sibling.
        if (!open_.HasInTableScope(names::kTd) && !open_.HasInTableScope(names::kTh)) {
          return ParseError();
        }
        CloseTheCell();
        return ProcessToken(token);
      default:
        break;
    }
  }
  // Foster parenting is not switched on here, unlike in InTableModeAnythingElse, so ordinary
  // content goes into the cell.
  ProcessUsingRulesFor(InsertionMode::in_body, token);
}

}  // namespace htmldoc
