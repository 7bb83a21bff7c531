// The HTML tree builder (https://html.spec.whatwg.org/multipage/parsing.html#tree-construction):
// reads the tokenizer's tokens and builds a whole document, scripting disabled.
//
// One handler per insertion mode, named as the HTML Standard names the mode and kept under its
// anchor; the handlers are spread over this folder's *_modes.cpp files by group of modes. Character
// tokens come as runs: a handler consumes what it treats alike and hands the rest back, so that
// every character is handled as if it were a token of its own.
//
// Depth cap (as in Blink and WebKit): a node that would sit deeper than kMaxDepth in the tree is
// put in the ancestor at depth kMaxDepth - 1 instead; the stack of open elements is unaffected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "htmldoc/dom/element.h"
#include "htmldoc/dom/tree.h"
#include "htmldoc/tokenizer/token.h"
#include "htmldoc/treebuilder/formatting_list.h"
#include "htmldoc/treebuilder/open_elements.h"

namespace htmldoc {

class Tokenizer;

// https://html.spec.whatwg.org/multipage/parsing.html#the-insertion-mode
// "in select" and "in select in table" are no longer entered: the HTML Standard now parses the
// contents of select elements in the "in body" insertion mode.
enum class InsertionMode : std::uint8_t {
  initial,
  before_html,
  before_head,
  in_head,
  in_head_noscript,
  after_head,
  in_body,
  text,
  in_table,
  in_table_text,
  in_caption,
  in_column_group,
  in_table_body,
  in_row,
  in_cell,
  in_select,
  in_select_in_table,
  in_template,
  after_body,
  in_frameset,
  after_frameset,
  after_after_body,
  after_after_frameset
};

// https://dom.spec.whatwg.org/#concept-document-mode
enum class DocumentMode : std::uint8_t { no_quirks, limited_quirks, quirks };

class TreeBuilder {
 public:
  static constexpr std::uint32_t kMaxDepth = 512;

  // Builds into tree, which must hold only its document node.
  explicit TreeBuilder(Tree& tree);
  TreeBuilder(const TreeBuilder&) = delete;
  TreeBuilder& operator=(const TreeBuilder&) = delete;

  // Parses the whole input (valid UTF-8).
  void Parse(std::string_view input);

  // True when every element was put after every element made before it, outside template
  // contents: then the tree's elements in the order they were made are in tree order.
  bool elements_in_creation_order() const { return elements_in_creation_order_; }

 private:
  // A token as the rules see it: a tag's name as a NameId, the part of a run of characters not
  // yet handled.
  struct TokenView {
    TokenType type;
    NameId name;            // tags
    std::string_view data;  // characters, comments
    const Token* token;     // the tokenizer's token: attributes, self-closing flag, DOCTYPE

    bool IsStart(NameId n) const { return type == TokenType::start_tag && name == n; }
    bool IsEnd(NameId n) const { return type == TokenType::end_tag && name == n; }
    TokenView WithData(std::string_view rest) const { return {type, name, rest, token}; }
  };

  // Where a node goes: in parent, before reference (kNoNode: last); parent_depth is parent's
  // depth in the tree.
  struct InsertionPlace {
    NodeId parent;
    NodeId reference;
    std::uint32_t parent_depth;
  };

  // https://html.spec.whatwg.org/multipage/parsing.html#tree-construction-dispatcher
  void ProcessToken(const TokenView& token);
  void ProcessUsingRulesFor(InsertionMode mode, const TokenView& token);
  bool UsesInsertionMode(const TokenView& token) const;

  // A character token in a mode that treats its leading ASCII whitespace apart: the whitespace
  // is ignored, inserted, or handled by the rules of "in head" or "in body"; the rest goes to the
  // mode's "anything else" step.
  enum class LeadingWhitespaceRule : std::uint8_t { ignore, insert, in_head_rules, in_body_rules };
  using TokenStep = void (TreeBuilder::*)(const TokenView&);
  void SplitAtLeadingWhitespace(const TokenView& token, LeadingWhitespaceRule rule,
                                TokenStep anything_else);

  // The insertion modes; each returns having handled the whole token.
  void InitialMode(const TokenView& token);
  void InitialModeAnythingElse(const TokenView& token);
  void BeforeHtmlMode(const TokenView& token);
  void BeforeHtmlModeAnythingElse(const TokenView& token);
  void BeforeHeadMode(const TokenView& token);
  void BeforeHeadModeAnythingElse(const TokenView& token);
  void InHeadMode(const TokenView& token);
  void InHeadModeAnythingElse(const TokenView& token);
  void InHeadNoscriptMode(const TokenView& token);
  void InHeadNoscriptModeAnythingElse(const TokenView& token);
  void AfterHeadMode(const TokenView& token);
  void AfterHeadModeAnythingElse(const TokenView& token);
  void InBodyMode(const TokenView& token);
  void InBodyStartTag(const TokenView& token);
  void InBodyEndTag(const TokenView& token);
  // The "any other end tag" steps for an end tag of this name.
  void InBodyAnyOtherEndTag(NameId name);
  void TextMode(const TokenView& token);
  void InTableMode(const TokenView& token);
  void InTableModeAnythingElse(const TokenView& token);
  void InTableTextMode(const TokenView& token);
  void InCaptionMode(const TokenView& token);
  void InColumnGroupMode(const TokenView& token);
  void InColumnGroupModeAnythingElse(const TokenView& token);
  void InTableBodyMode(const TokenView& token);
  void InRowMode(const TokenView& token);
  void InCellMode(const TokenView& token);
  void InTemplateMode(const TokenView& token);
  void AfterBodyMode(const TokenView& token);
  // The "anything else" steps of "after body" and "after after body" alike.
  void AnythingElseBackToInBody(const TokenView& token);
  void InFramesetMode(const TokenView& token);
  void AfterFramesetMode(const TokenView& token);
  void AfterAfterBodyMode(const TokenView& token);
  void AfterAfterFramesetMode(const TokenView& token);
  // https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inforeign
  void ForeignContent(const TokenView& token);
  void ForeignContentAnyOtherStartTag(const TokenView& token);
  void ForeignContentAnyOtherEndTag(const TokenView& token);

  // Steps shared by several modes.
  // https://html.spec.whatwg.org/multipage/parsing.html#adoption-agency-algorithm, its giving
  // up to the "any other end tag" steps included.
  void RunAdoptionAgency(NameId subject);
  void ReconstructActiveFormattingElements();
  void ResetInsertionModeAppropriately();
  void GenerateImpliedEndTags(NameId except = names::kNoName);
  void GenerateAllImpliedEndTagsThoroughly();
  void ClosePElement();
  void CloseTheCell();
  void ClearStackBackToTableContext();
  void ClearStackBackToTableBodyContext();
  void ClearStackBackToTableRowContext();
  // Pops until an HTML element with the name has been popped (it must be on the stack).
  void PopUntilPopped(NameId name);
  // Pops until an HTML element with one of the names has been popped.
  void PopUntilOneOfPopped(std::span<const NameId> names);
  void PopUntilOneOfPopped(std::initializer_list<NameId> names) {
    PopUntilOneOfPopped(std::span(names.begin(), names.size()));
  }
  void StartGenericTextElement(const TokenView& token, bool rcdata);
  void StopParsing();
  void FlushPendingTableText();

  // The customizable select's selectedcontent
  // (https://html.spec.whatwg.org/multipage/form-elements.html#the-selectedcontent-element): the
  // selected option's children are copied into its select's selectedcontent when the option
  // leaves the stack of open elements, and when a selectedcontent is inserted. Nothing is kept
  // until a document has a selectedcontent; a select's state is made when one is inserted in it.
  struct SelectState {
    NodeId selected_option = kNoNode;        // the option whose selectedness is true, if any
    NodeId first_selectedcontent = kNoNode;  // its first selectedcontent descendant
    bool first_selectedcontent_disabled = false;
    bool multiple = false;
    bool display_size_one = true;
    // Set when the enabled selectedcontent got a copy of copied_option's children while both
    // were closed: the parser changes neither after that but by moving nodes (the adoption
    // agency, counted by nodes_moved_), so the copy stays right until then.
    bool copy_current = false;
    NodeId copied_option = kNoNode;
    std::uint64_t copied_at_move = 0;
  };
  static void OnOptionLeftStack(void* builder, NodeId option);
  void OptionInserted(NodeId option);
  void SelectedcontentInserted(NodeId selectedcontent);
  // https://html.spec.whatwg.org/multipage/form-elements.html#option-element-nearest-ancestor-select
  NodeId NearestAncestorSelect(NodeId option) const;
  SelectState& StateOf(NodeId select);
  // Applies the selectedness rules for an option joining the select's list of options.
  void AddToListOfOptions(SelectState& state, NodeId option) const;
  NodeId EnabledSelectedcontent(const SelectState& state) const;
  // https://html.spec.whatwg.org/multipage/form-elements.html#clone-an-option-into-a-selectedcontent
  // (kNoNode option: empties selectedcontent).
  void CloneOptionInto(NodeId option, NodeId selectedcontent);
  // The Standard's own steps multiply the copies. "Clone an option into a selectedcontent" clones
  // the option's children with their subtrees, so where they hold a select (in a table cell or
  // a template) whose selectedcontent already holds a copy, the option's copy carries that copy
  // along, and each level of such nesting doubles the copies; and the selectedcontent's
  // post-connection steps (#the-selectedcontent-element) copy the selected option again for
  // each selectedcontent inserted while it is still open. So all copies together are held to
  // kCopiesPerPageNode for each node the page itself made, plus kCopyAllowance, as the depth
  // cap holds depth: a limit no real page reaches. Takes count nodes from what is left, or
  // returns false when they do not fit.
  bool TakeCopyAllowance(std::uint64_t count);
  static constexpr std::uint64_t kCopiesPerPageNode = 1;
  static constexpr std::uint64_t kCopyAllowance = 1 << 16;
  // The same for the select's enabled selectedcontent, if it has one, and the selected option.
  void UpdateSelectedcontent(SelectState& state);

  // Creating and inserting nodes.
  // https://html.spec.whatwg.org/multipage/parsing.html#appropriate-place-for-inserting-a-node;
  // the override target is given as a position in the stack of open elements.
  InsertionPlace AppropriatePlace() { return AppropriatePlace(open_.size() - 1); }
  InsertionPlace AppropriatePlace(std::uint32_t target_position);
  // Inside the open element at slot (its template contents for a template).
  InsertionPlace PlaceIn(std::uint32_t slot) {
    const detail::OpenElements::Entry& e = open_.entry(slot);
    // Template contents count as deep as their template (see DepthOf).
    const NodeId parent =
        (e.kinds & detail::kTemplateElement) ? tree_.template_contents(e.node) : e.node;
    return {parent, kNoNode, OpenDepth(slot)};
  }
  // Moves a place that is too deep up to the ancestor at depth kMaxDepth - 1.
  void CapDepth(InsertionPlace& place) const;
  // Inserts node at place (after CapDepth) and returns the node's depth.
  std::uint32_t InsertAt(InsertionPlace place, NodeId node);
  // The depth of a node in its tree, walked up from the node.
  std::uint32_t DepthOf(NodeId node) const;
  // The depth of the open element at slot: as recorded when it still holds, else walked again
  // (see detail::OpenElements::DepthsMayHaveChangedFrom).
  std::uint32_t OpenDepth(std::uint32_t slot) {
    if (!open_.DepthHolds(slot)) return WalkOpenDepth(slot);
    const detail::OpenElements::Entry& e = open_.entry(slot);
    CheckRecordedDepth(e.node, e.depth);
    return e.depth;
  }
  std::uint32_t WalkOpenDepth(std::uint32_t slot);
  // With HTMLDOC_CHECK_INVARIANTS (the sanitizer builds and the fuzzers), stops the program when
  // a depth about to be recorded or used is not the node's depth in the tree.
  void CheckRecordedDepth([[maybe_unused]] NodeId node, [[maybe_unused]] std::uint32_t depth) {
#ifdef HTMLDOC_CHECK_INVARIANTS
    CheckDepthInTree(node, depth);
#endif
  }
  void CheckDepthInTree(NodeId node, std::uint32_t depth);
  NodeId CreateElementForToken(const TokenView& token, Namespace ns, NameId name);
  // https://html.spec.whatwg.org/multipage/parsing.html#insert-an-html-element
  NodeId InsertHtmlElement(const TokenView& token);
  NodeId InsertHtmlElementNamed(NameId name);  // for a start tag made up by the rules
  // https://html.spec.whatwg.org/multipage/parsing.html#insert-a-foreign-element
  NodeId InsertForeignElement(const TokenView& token, Namespace ns, NameId name);
  void PushOpenElement(NodeId element, NameId key, std::uint32_t depth);
  void InsertCharacters(std::string_view text);
  // Inserts the whitespace of a run; each other character is a parse error and is ignored.
  void InsertWhitespaceOnly(std::string_view run);
  void InsertComment(std::string_view data);
  void InsertCommentIn(NodeId parent, std::string_view data);
  void AddMissingAttributes(NodeId element, const TokenView& token);

  // Questions about nodes.
  const Element& element(NodeId node) const { return tree_.element(node); }
  const Element& CurrentElement() const { return tree_.element(open_.current()); }
  bool CurrentIsHtml(NameId name) const {
    const detail::OpenElements::Entry& top = open_.top();
    return top.key == name && (top.kinds & detail::kHtmlElement) != 0;
  }
  bool CurrentIsHtmlElement() const { return (open_.top().kinds & detail::kHtmlElement) != 0; }
  bool IsOnStack(NodeId node) const { return tree_.HasFlag(node, kInOpenElements); }
  bool IsHtmlIntegrationPoint(const Element& e) const;
  static bool IsMathmlTextIntegrationPoint(const Element& e);
  bool HasTemplateOnStack() const { return open_.TopmostHtml(names::kTemplate) != kNowhere; }

  // Marks where the Standard names a parse error; the document reports none, so nothing is kept.
  void ParseError() {}

  static constexpr std::uint32_t kNowhere = detail::OpenElements::kNone;

  Tree& tree_;
  Tokenizer* tokenizer_ = nullptr;
  detail::OpenElements open_;
  detail::FormattingList formatting_;
  InsertionMode mode_ = InsertionMode::initial;
  InsertionMode original_mode_ = InsertionMode::initial;
  std::vector<InsertionMode> template_modes_;
  NodeId head_ = kNoNode;
  NodeId form_ = kNoNode;
  bool frameset_ok_ = true;
  bool foster_parenting_ = false;
  bool skip_next_line_feed_ = false;
  bool done_ = false;
  bool elements_in_creation_order_ = true;
  DocumentMode document_mode_ = DocumentMode::no_quirks;
  std::string pending_table_text_;
  bool pending_table_text_is_whitespace_ = true;
  // The attribute names of the html and body elements, once rules start adding to them.
  std::unordered_set<NameId> html_attribute_names_;
  std::unordered_set<NameId> body_attribute_names_;
  // Selects that hold a selectedcontent, by node.
  std::unordered_map<NodeId, SelectState> selects_;
  // How many times the adoption agency moved nodes.
  std::uint64_t nodes_moved_ = 0;
  // The nodes made as copies into selectedcontent elements, kept or not.
  std::uint64_t copied_nodes_ = 0;
  std::uint32_t depth_check_budget_ = 0;  // with HTMLDOC_CHECK_INVARIANTS
  // The adoption agency algorithm's copy of the stretch of the stack it reorders, and the new
  // order.
  std::vector<detail::OpenElements::Entry> stretch_;
  std::vector<detail::OpenElements::Entry> new_stretch_;
};

}  // namespace htmldoc
