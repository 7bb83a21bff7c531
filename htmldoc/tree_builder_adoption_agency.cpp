// The adoption agency algorithm, which mends misnested formatting elements.
#include <vector>

#include "htmldoc/tree_builder.h"

namespace htmldoc {

// https://html.spec.whatwg.org/multipage/parsing.html#adoption-agency-algorithm
bool TreeBuilder::RunAdoptionAgency(NameId subject) {
  using detail::FormattingList;
  using Entry = detail::OpenElements::Entry;

  // A matching current element that is not in the formatting list needs no mending, so one pop
  // closes it.
  const NodeId current = open_.current();
  if (element(current).IsHtml(subject) && !tree_.HasFlag(current, kInFormattingList)) {
    open_.Pop();
    return true;
  }
  // Each pass looks the formatting element up again, since the copy listed by the pass before may
  // be next. With html, body, b and p on the stack and a b end tag, pass one moves p into body
  // with a new b inside it; pass two finds no special element above that b and pops it.
  for (int outer_loop_counter = 0; outer_loop_counter < 8; ++outer_loop_counter) {
    const std::uint32_t formatting_entry = formatting_.LastNamed(subject);
    if (formatting_entry == FormattingList::kNone) return false;  // "any other end tag"
    const NodeId formatting_element = formatting_.element(formatting_entry);
    if (!IsOnStack(formatting_element)) {
      ParseError();
      formatting_.Remove(formatting_entry);
      return true;
    }
    const std::uint32_t formatting_position = open_.PositionOfHtml(formatting_element, subject);
    if (!open_.IsPositionInScope(formatting_position)) {
      ParseError();
      return true;
    }
    if (formatting_element != open_.current()) ParseError();
    const std::uint32_t furthest_position = open_.NextAbove(detail::kSpecial, formatting_position);
    if (furthest_position == kNowhere) {
      // PopTo leaves exactly formatting_position entries, so the formatting element goes along
      // with everything above it.
      open_.PopTo(formatting_position);
      formatting_.Remove(formatting_entry);
      return true;
    }
    const std::uint32_t common_ancestor_position = formatting_position - 1;
    const NodeId furthest_block = open_.at(furthest_position);
    const std::uint32_t bookmark = formatting_.InsertBookmarkAfter(formatting_entry);

    // The entries above the formatting element, edited in place and put back at the end; a
    // node taken out of the stack is marked by kNoNode.
    std::vector<Entry> above;
    // With the formatting element at position 3, the furthest block at 6 and 8 entries in all,
    // above holds positions 4 to 7. The furthest block then has index 2, and the inner loop visits
    // indexes 1 and 0.
    above.reserve(open_.size() - formatting_position - 1);
    for (std::uint32_t p = formatting_position + 1; p < open_.size(); ++p) {
      above.push_back(open_.entry(p));
    }
    std::uint32_t node_index = furthest_position - formatting_position - 1;
    NodeId last_node = furthest_block;
    for (int inner_loop_counter = 1;; ++inner_loop_counter) {
      if (node_index == 0) break;  // node is the formatting element
      --node_index;
      NodeId node = above[node_index].node;
      if (inner_loop_counter > 3 && tree_.HasFlag(node, kInFormattingList)) {
        formatting_.Remove(formatting_.EntryOf(node));
      }
      if (!tree_.HasFlag(node, kInFormattingList)) {
        // last_node stays as it was, so the next clone made lower in the stack adopts it directly.
        above[node_index].node = kNoNode;
        continue;
      }
      const std::uint32_t node_entry = formatting_.EntryOf(node);
      const NodeId clone = tree_.CloneElement(node);
      formatting_.ReplaceElement(node_entry, clone);
      above[node_index].node = clone;
      node = clone;
      // Holds only for the first clone, as last_node changes just below. The new element will then
      // be listed after that clone.
      if (last_node == furthest_block) formatting_.MoveBookmarkAfter(bookmark, node_entry);
      tree_.Detach(last_node);
      tree_.AppendChild(node, last_node);
      last_node = node;
    }

    tree_.Detach(last_node);
    InsertAt(AppropriatePlace(common_ancestor_position), last_node);

    const NodeId new_element = tree_.CloneElement(formatting_element);
    // The children move before the new element is appended; in the other order it would be among
    // the children moved into itself.
    tree_.MoveChildren(furthest_block, new_element);
    tree_.AppendChild(furthest_block, new_element);

    formatting_.Remove(formatting_entry);
    formatting_.ReplaceBookmark(bookmark, new_element);

    // Put the stack back: without the formatting element and the nodes taken out, with the new
    // element just above the furthest block. Depths are recomputed, subtrees having moved.
    scratch_entries_.clear();
    const Entry& below = open_.entry(common_ancestor_position);
    NodeId previous_node = below.node;
    std::uint32_t previous_depth = below.depth;
    const auto add = [&](Entry e) {
      const NodeId parent = element(e.node).parent();
      // DepthOf is needed only when the tree parent is not the entry beneath. With body at depth
      // 2, p gets 3 and the new b inside it 4.
      const std::uint32_t depth = parent == previous_node ? previous_depth + 1 : DepthOf(e.node);
      e.depth = static_cast<std::uint16_t>(depth);
      scratch_entries_.push_back(e);
      previous_node = e.node;
      previous_depth = depth;
    };
    const std::uint32_t furthest_index = furthest_position - formatting_position - 1;
    for (std::uint32_t i = 0; i < above.size(); ++i) {
      if (above[i].node == kNoNode) continue;
      add(above[i]);
      if (i == furthest_index) {
        // The two zeros are placeholders: Push sets the link and add sets the depth.
        add({new_element, subject, 0, open_.entry(formatting_position).kinds, 0});
      }
    }
    open_.ReplaceFrom(formatting_position, scratch_entries_);
  }
  return true;
}

}  // namespace htmldoc
