// The adoption agency algorithm, which mends misnested formatting elements.
#include <algorithm>
#include <vector>

#include "htmldoc/treebuilder/tree_builder.h"

namespace htmldoc {

// https://html.spec.whatwg.org/multipage/parsing.html#adoption-agency-algorithm
void TreeBuilder::RunAdoptionAgency(NameId subject) {
  using detail::FormattingList;
  using Entry = detail::OpenElements::Entry;

  const NodeId current = open_.current();
  if (element(current).IsHtml(subject) && !tree_.HasFlag(current, kInFormattingList)) {
    open_.Pop();
    return;
  }
  for (int outer_loop_counter = 0; outer_loop_counter < 8; ++outer_loop_counter) {
    const std::uint32_t formatting_entry = formatting_.LastNamed(subject);
    if (formatting_entry == FormattingList::kNone) return InBodyAnyOtherEndTag(subject);
    const NodeId formatting_element = formatting_.element(formatting_entry);
    if (!IsOnStack(formatting_element)) {
      ParseError();
      formatting_.Remove(formatting_entry);
      return;
    }
    const std::uint32_t formatting_position = open_.SlotOfHtml(formatting_element, subject);
    if (!open_.IsSlotInScope(formatting_position)) {
      ParseError();
      return;
    }
    if (formatting_element != open_.current()) ParseError();
    // With the formatting element on top (the usual case) there is no furthest block.
    const std::uint32_t furthest_position =
        formatting_position + 1 == open_.size()
            ? kNowhere
            : open_.NextAbove(detail::kSpecial, formatting_position);
    if (furthest_position == kNowhere) {
      open_.PopTo(formatting_position);
      formatting_.Remove(formatting_entry);
      return;
    }
    elements_in_creation_order_ = false;  // nodes move
    ++nodes_moved_;
    const std::uint32_t common_ancestor_position = open_.Below(formatting_position);
    const NodeId furthest_block = open_.at(furthest_position);
    const std::uint32_t bookmark = formatting_.InsertBookmarkAfter(formatting_entry);
    // Before anything moves: the furthest block's subtree moves as a whole, one level deeper
    // below it than before (the new element comes between), so the open elements in it, which
    // sit above it in the stack, change depth by as much as the furthest block does, plus one.
    const std::uint32_t furthest_block_depth = OpenDepth(furthest_position);
    const bool furthest_block_has_children = element(furthest_block).first_child() != kNoNode;

    // The live entries from the formatting element to the furthest block, edited here and
    // written back over the same slots at the end; a node taken out of the stack is marked by
    // kNoNode. Entries above the furthest block keep their slots.
    stretch_.clear();
    for (std::uint32_t s = formatting_position; s <= furthest_position; ++s) {
      if (open_.entry(s).node != kNoNode) stretch_.push_back(open_.entry(s));
    }
    std::size_t node_index = stretch_.size() - 1;  // the furthest block
    NodeId last_node = furthest_block;
    for (int inner_loop_counter = 1;; ++inner_loop_counter) {
      --node_index;
      if (node_index == 0) break;  // node is the formatting element
      NodeId node = stretch_[node_index].node;
      if (inner_loop_counter > 3 && tree_.HasFlag(node, kInFormattingList)) {
        formatting_.Remove(formatting_.EntryOf(node));
      }
      if (!tree_.HasFlag(node, kInFormattingList)) {
        stretch_[node_index].node = kNoNode;
        if (element(node).IsHtml(names::kOption)) OnOptionLeftStack(this, node);
        continue;
      }
      const std::uint32_t node_entry = formatting_.EntryOf(node);
      const NodeId clone = tree_.CloneElement(node);
      formatting_.ReplaceElement(node_entry, clone);
      stretch_[node_index].node = clone;
      node = clone;
      if (last_node == furthest_block) formatting_.MoveBookmarkAfter(bookmark, node_entry);
      tree_.Detach(last_node);
      tree_.AppendChild(node, last_node);
      last_node = node;
    }

    tree_.Detach(last_node);
    // The common ancestor is outside the subtree that moves (last_node goes into it), so its
    // depth, and the place's, hold; nothing read below it is in that subtree either.
    const std::uint32_t common_ancestor_depth = OpenDepth(common_ancestor_position);
    const std::uint32_t last_node_depth =
        InsertAt(AppropriatePlace(common_ancestor_position), last_node);

    const NodeId new_element = tree_.CloneElement(formatting_element);
    tree_.MoveChildren(furthest_block, new_element);
    tree_.AppendChild(furthest_block, new_element);

    formatting_.Remove(formatting_entry);
    formatting_.ReplaceBookmark(bookmark, new_element);

    // The stretch without the formatting element and the nodes taken out, with the new element
    // just above the furthest block, their depths found in the tree as it is now. (The depth cap
    // applies to insertions, as in browsers.)
    new_stretch_.clear();
    NodeId previous_node = open_.at(common_ancestor_position);
    std::uint32_t previous_depth = common_ancestor_depth;
    std::uint32_t new_furthest_block_depth = 0;
    const auto add = [&](Entry e) {
      const NodeId parent = element(e.node).parent();
      std::uint32_t depth;
      if (parent == previous_node) {
        depth = previous_depth + 1;
      } else if (parent == element(previous_node).parent()) {
        depth = previous_depth;  // siblings, as open elements past the depth cap are
      } else if (e.node == last_node) {
        depth = last_node_depth;
      } else {
        depth = DepthOf(e.node);
      }
      CheckRecordedDepth(e.node, depth);
      if (e.node == furthest_block) new_furthest_block_depth = depth;
      e.depth = detail::OpenElements::HeldDepth(depth);
      e.depth_epoch = open_.depth_epoch();
      new_stretch_.push_back(e);
      previous_node = e.node;
      previous_depth = depth;
    };
    for (std::size_t i = 1; i < stretch_.size(); ++i) {
      if (stretch_[i].node != kNoNode) add(stretch_[i]);
    }
    Entry new_entry = stretch_[0];
    new_entry.node = new_element;
    add(new_entry);
    // Open elements above the furthest block are read again from the tree when used, unless the
    // subtree kept its depth (as it does when the formatting element was its parent).
    if (furthest_block_has_children && new_furthest_block_depth + 1 != furthest_block_depth) {
      open_.DepthsMayHaveChangedFrom(furthest_position + 1);
    }
    open_.Rewrite(formatting_position, furthest_position, new_stretch_);
  }
}

}  // namespace htmldoc
