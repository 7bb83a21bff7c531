/*
 * Pushes and pops elements while keeping the name tables, the position list of each kind and the
 * node's kInOpenElements flag in step with the entries. Pop reverses Push, so a change lower in
 * the stack is made by popping down to a position and pushing the new entries, which rebuilds
 * links and flags.
 */
#include "htmldoc/tree_builder_open_elements.h"

#include <algorithm>
#include <bit>

namespace htmldoc::detail {

int OpenElements::KindIndex(StackKind kind) { return std::countr_zero(unsigned{kind}); }

void OpenElements::Push(const Entry& entry) {
  const auto position = static_cast<std::uint32_t>(entries_.size());
  std::vector<std::uint32_t>& tops = (entry.kinds & kHtmlElement) ? html_top_ : foreign_top_;
  if (entry.key >= tops.size())
    tops.resize(std::max<std::size_t>(entry.key + 1, tops.size() * 2), kNone);
  Entry& e = entries_.emplace_back(entry);
  e.previous_same_key = tops[entry.key];
  tops[entry.key] = position;
  for (unsigned kinds = entry.kinds; kinds != 0; kinds &= kinds - 1) {
    kind_positions_[std::countr_zero(kinds)].push_back(position);
  }
  tree_.SetFlag(entry.node, kInOpenElements);
}

void OpenElements::Pop() {
  const Entry& e = entries_.back();
  std::vector<std::uint32_t>& tops = (e.kinds & kHtmlElement) ? html_top_ : foreign_top_;
  tops[e.key] = e.previous_same_key;
  for (unsigned kinds = e.kinds; kinds != 0; kinds &= kinds - 1) {
    // Positions are pushed in rising order, so this entry's position is the last in each list it
    // belongs to.
    kind_positions_[std::countr_zero(kinds)].pop_back();
  }
  tree_.ClearFlag(e.node, kInOpenElements);
  entries_.pop_back();
}

std::uint32_t OpenElements::NextAbove(StackKind kind, std::uint32_t position) const {
  const std::vector<std::uint32_t>& positions = kind_positions_[KindIndex(kind)];
  // The list is ascending and upper_bound passes over position itself: with 1, 4, 7 and position 4
  // the result is 7.
  const auto it = std::upper_bound(positions.begin(), positions.end(), position);
  return it == positions.end() ? kNone : *it;
}

std::uint32_t OpenElements::PositionOfHtml(NodeId node, NameId name) const {
  // The node is nearly always the topmost of its name; the chain skips other names.
  for (std::uint32_t p = TopmostHtml(name); p != kNone; p = entries_[p].previous_same_key) {
    if (entries_[p].node == node) return p;
  }
  return kNone;
}

void OpenElements::ReplaceFrom(std::uint32_t position, const std::vector<Entry>& entries) {
  PopTo(position);
  for (const Entry& e : entries) Push(e);
}

}  // namespace htmldoc::detail
