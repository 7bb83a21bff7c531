// The "text" and "in template" insertion modes.
#include "htmldoc/treebuilder/tag_sets.h"
#include "htmldoc/treebuilder/tree_builder.h"

namespace htmldoc {

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-incdata
void TreeBuilder::TextMode(const TokenView& token) {
  switch (token.type) {
    case TokenType::character:
      return InsertCharacters(token.data);
    case TokenType::end_of_file:
      ParseError();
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
  const auto switch_to = [this, &token](InsertionMode mode) {
    template_modes_.back() = mode;
    mode_ = mode;
    ProcessToken(token);
  };
  switch (token.type) {
    case TokenType::character:
    case TokenType::comment:
    case TokenType::doctype:
      return ProcessUsingRulesFor(InsertionMode::in_body, token);
    case TokenType::start_tag:
      switch (token.name) {
        case names::kCaption:
        case names::kColgroup:
        case names::kTbody:
        case names::kTfoot:
        case names::kThead:
          return switch_to(InsertionMode::in_table);
        case names::kCol:
          return switch_to(InsertionMode::in_column_group);
        case names::kTr:
          return switch_to(InsertionMode::in_table_body);
        case names::kTd:
        case names::kTh:
          return switch_to(InsertionMode::in_row);
        default:
          if (detail::kInHeadStartTags.contains(token.name)) {
            return ProcessUsingRulesFor(InsertionMode::in_head, token);
          }
          return switch_to(InsertionMode::in_body);
      }
    case TokenType::end_tag:
      if (token.name == names::kTemplate) {
        return ProcessUsingRulesFor(InsertionMode::in_head, token);
      }
      return ParseError();
    case TokenType::end_of_file:
      if (!HasTemplateOnStack()) return StopParsing();
      // Every template still open is closed in turn. Between two of them the end of the file
      // only passes through modes that send it straight back here (in body, in table and their
      // kin, which report errors and change nothing), so the templates are closed in a loop:
      // reprocessing the token once per template would recurse as deep as they nest.
      do {
        ParseError();
        PopUntilPopped(names::kTemplate);
        formatting_.ClearToLastMarker();
        template_modes_.pop_back();
      } while (HasTemplateOnStack());
      ResetInsertionModeAppropriately();
      return ProcessToken(token);
  }
}

}  // namespace htmldoc
