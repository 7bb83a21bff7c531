// Creating nodes and putting them where the tree builder's rules say, with the depth cap.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "htmldoc/treebuilder/characters.h"
#include "htmldoc/treebuilder/element_tables.h"
#include "htmldoc/treebuilder/foreign_tables.h"
#include "htmldoc/treebuilder/tree_builder.h"
#include "textutil/ascii.h"

namespace htmldoc {

using textutil::EqualsIgnoringAsciiCase;

// https://html.spec.whatwg.org/multipage/parsing.html#appropriate-place-for-inserting-a-node
TreeBuilder::InsertionPlace TreeBuilder::AppropriatePlace(std::uint32_t target_position) {
  // Fostering needs both the mode switched on and a target entry whose kinds include
  // kFosterTarget; any other target takes the node as an ordinary child.
  const detail::OpenElements::Entry& target = open_.entry(target_position);
  if (!foster_parenting_ || (target.kinds & detail::kFosterTarget) == 0) {
    return PlaceIn(target_position);
  }
  // Foster parenting.
  const std::uint32_t last_template = open_.TopmostHtml(names::kTemplate);
  const std::uint32_t last_table = open_.TopmostHtml(names::kTable);
  // Slots grow toward the top of the stack, so the larger slot was opened later. With a template
  // at slot 5 and a table at slot 3 the node goes into the template; with the two swapped, the
  // table decides.
  if (last_template != kNowhere && (last_table == kNowhere || last_template > last_table)) {
    return PlaceIn(last_template);
  }
  if (last_table == kNowhere) return PlaceIn(0);
  const NodeId table = open_.at(last_table);
  const NodeId parent = element(table).parent();
  const std::uint32_t below_table = open_.Below(last_table);
  // A table that has been taken out of the tree has no parent to insert under, so the entry
  // beneath it on the stack takes the node instead.
  if (parent == kNoNode) return PlaceIn(below_table);
  // The table may have been moved since it was opened, so its parent need not be the entry below
  // it. Only when they match can that slot's depth be used; otherwise the parent's own ancestors
  // are counted. The table as reference puts the node just before it.
  const bool parent_below = open_.at(below_table) == parent;
  return {parent, table, parent_below ? OpenDepth(below_table) : DepthOf(parent)};
}

std::uint32_t TreeBuilder::WalkOpenDepth(std::uint32_t slot) {
  const std::uint32_t depth = DepthOf(open_.entry(slot).node);
  open_.SetDepth(slot, depth);
  return depth;
}

// Counts nodes from this one up to, but not including, the document, so a child of the document
// has depth 1. Fragments add nothing: a node directly under a fragment whose host is at depth 3
// has depth 4.
std::uint32_t TreeBuilder::DepthOf(NodeId node) const {
  std::uint32_t depth = 0;
  for (NodeId n = node; n != Tree::kDocument && n != kNoNode; n = tree_.ParentOrHost(n)) {
    if (tree_.kind(n) != NodeKind::document_fragment) ++depth;
  }
  return depth;
}

void TreeBuilder::CheckDepthInTree(NodeId node, std::uint32_t depth) {
  // The walks up are held to about two steps a check in all: shallow nodes are checked each
  // time, deep ones as often as that allows (a page deep at the cap would otherwise outlast the
  // fuzzers' time).
  depth_check_budget_ += 2;
  // From an empty budget, a node at depth 10 is passed over four times and walked on the fifth
  // call, which spends all 10.
  if (depth > depth_check_budget_) return;
  depth_check_budget_ -= depth;
  if (DepthOf(node) != depth) {
    std::fprintf(stderr, "htmldoc: open element %u is recorded at depth %u, is at %u\n", node,
                 depth, DepthOf(node));
    std::abort();
  }
}

void TreeBuilder::CapDepth(InsertionPlace& place) const {
  if (place.parent_depth < kMaxDepth) return;
  // The depth is the parent's own, so the walk stops at the ancestor at kMaxDepth - 1, which
  // every parent this deep has.
  NodeId parent = place.parent;
  std::uint32_t depth = place.parent_depth;
  // A parent exactly at kMaxDepth takes one counted step up, leaving depth at kMaxDepth - 1, so
  // the inserted node lands at kMaxDepth. Stepping off a fragment moves the parent without
  // lowering the depth, as in DepthOf.
  while (depth >= kMaxDepth) {
    if (tree_.kind(parent) != NodeKind::document_fragment) --depth;
    parent = tree_.ParentOrHost(parent);
  }
  if (element(parent).IsHtml(names::kTemplate)) parent = tree_.template_contents(parent);
  // The old reference is a child of the old parent, not of this ancestor, so it has to be dropped
  // along with it.
  place = {parent, kNoNode, depth};
}

// Returns the depth the node really got, after capping. The place is a copy, so callers must use
// this result and not compute a depth from their own place.
std::uint32_t TreeBuilder::InsertAt(InsertionPlace place, NodeId node) {
  CapDepth(place);
  // Tested after CapDepth, which may clear the reference. A node put before an existing sibling
  // precedes an older node in the tree.
  if (place.reference != kNoNode) elements_in_creation_order_ = false;
  tree_.InsertBefore(place.parent, node, place.reference);
  return place.parent_depth + 1;
}

// https://html.spec.whatwg.org/multipage/parsing.html#create-an-element-for-the-token
NodeId TreeBuilder::CreateElementForToken(const TokenView& token, Namespace ns, NameId name) {
  const std::vector<Attribute>& attributes = token.token->attributes;
  const auto count = static_cast<std::uint32_t>(attributes.size());
  if (name == names::kTemplate && ns == Namespace::html) elements_in_creation_order_ = false;
  const NodeId node = tree_.CreateElement(ns, name, count);
  const std::vector<std::uint32_t>& offsets = token.token->attribute_offsets;
  for (std::uint32_t i = 0; i < count; ++i) {
    const Attribute& a = attributes[i];
    // The offsets are either absent altogether or parallel to the attributes, one for each.
    const std::uint32_t offset = offsets.empty() ? Tree::kNoOffset : offsets[i];
    if (ns == Namespace::html) {
      tree_.SetAttribute(node, i, tree_.InternName(a.name), AttributeNamespace::none, a.value,
                         offset);
      continue;
    }
    const std::string_view adjusted = ns == Namespace::svg
                                          ? detail::AdjustSvgAttributeName(a.name)
                                          : detail::AdjustMathmlAttributeName(a.name);
    // The namespace is looked up from the adjusted name, so the adjustment has to come first.
    tree_.SetAttribute(node, i, tree_.InternName(adjusted),
                       detail::ForeignAttributeNamespace(adjusted), a.value, offset);
  }
  if (ns == Namespace::mathml && name == names::kAnnotationXml) {
    // https://html.spec.whatwg.org/multipage/parsing.html#html-integration-point
    for (const Attribute& a : attributes) {
      // The attribute name must match exactly, while the value may be in any case: "Text/HTML"
      // sets the flag too.
      if (a.name == "encoding" && (EqualsIgnoringAsciiCase(a.value, "text/html") ||
                                   EqualsIgnoringAsciiCase(a.value, "application/xhtml+xml"))) {
        tree_.SetFlag(node, kHtmlIntegrationPoint);
      }
    }
  }
  return node;
}

// The node must already be in the tree, with depth as InsertAt returned it. The kinds come from
// the element's own namespace and name, not from key, which can differ for foreign elements. The
// chain links and epoch passed as 0 are filled in by Push.
void TreeBuilder::PushOpenElement(NodeId node, NameId key, std::uint32_t depth) {
  const Element& e = element(node);
  CheckRecordedDepth(node, depth);
  open_.Push({node, key, 0, 0, detail::StackKindsOf(e.ns(), e.name_id()),
              detail::OpenElements::HeldDepth(depth), 0});
}

NodeId TreeBuilder::InsertHtmlElement(const TokenView& token) {
  // The place is worked out before the push; afterwards the new element would itself be the top of
  // the stack.
  const InsertionPlace place = AppropriatePlace();
  const NodeId node = CreateElementForToken(token, Namespace::html, token.name);
  PushOpenElement(node, token.name, InsertAt(place, node));
  return node;
}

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
  // Text does not go through InsertAt, so the cap is applied here.
  CapDepth(place);
  if (place.parent == Tree::kDocument) return;  // a document has no text children
  tree_.InsertText(place.parent, place.reference, text);
}

// Keeps the whitespace and drops the rest with one parse error per character: " a b" inserts two
// single spaces and reports two errors.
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
    i += detail::FirstCharacterLength(run.substr(i));
  }
}

// https://html.spec.whatwg.org/multipage/parsing.html#insert-a-comment
void TreeBuilder::InsertComment(std::string_view data) {
  // The returned depth is ignored because a comment never goes on the stack of open elements.
  InsertAt(AppropriatePlace(), tree_.CreateComment(data));
}

// Appends to the given parent directly, with neither foster parenting nor the depth cap.
void TreeBuilder::InsertCommentIn(NodeId parent, std::string_view data) {
  tree_.AppendChild(parent, tree_.CreateComment(data));
}

void TreeBuilder::AddMissingAttributes(NodeId node, const TokenView& token) {
  const std::vector<Attribute>& attributes = token.token->attributes;
  if (attributes.empty()) return;
  // Any node other than the one in slot 0 shares the body set, so callers may pass only the html
  // or the body element.
  std::unordered_set<NameId>& present =
      node == open_.at(0) ? html_attribute_names_ : body_attribute_names_;
  // The set is filled from the element on first use and kept up to date below, so later tokens
  // need not scan its attributes again.
  if (present.empty()) {
    const Element& e = element(node);
    for (std::size_t i = 0; i < e.attribute_count(); ++i) present.insert(e.attribute_name_id(i));
  }
  const std::vector<std::uint32_t>& offsets = token.token->attribute_offsets;
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    const NameId name = tree_.InternName(attributes[i].name);
    // Existing values win: if the element has class and the token has class and lang, only lang is
    // appended. A name repeated within the token is also added just once.
    if (present.insert(name).second) {
      tree_.AppendAttribute(node, name, AttributeNamespace::none, attributes[i].value,
                            offsets.empty() ? Tree::kNoOffset : offsets[i]);
    }
  }
}

}  // namespace htmldoc
