#include "htmldoc/treebuilder/open_elements.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <unordered_map>

namespace htmldoc::detail {

void OpenElements::Push(const Entry& entry) {
  const auto slot = static_cast<std::uint32_t>(entries_.size());
  std::vector<std::uint32_t>& tops = TopsFor(entry);
  if (entry.key >= tops.size()) {
    tops.resize(std::max<std::size_t>(entry.key + 1, tops.size() * 2), kNone);
  }
  // Written field by field: copying the whole entry, which the caller has just written a field
  // at a time, made the processor wait for those stores.
  Entry& e = entries_.emplace_back();
  e.node = entry.node;
  e.key = entry.key;
  e.previous_same_key = tops[entry.key];
  e.next_same_key = kNone;
  e.kinds = entry.kinds;
  e.depth = entry.depth;
  e.depth_epoch = depth_epoch_;
  if (e.previous_same_key != kNone) entries_[e.previous_same_key].next_same_key = slot;
  tops[entry.key] = slot;
  for (unsigned kinds = entry.kinds & kIndexedKinds; kinds != 0; kinds &= kinds - 1) {
    kind_slots_[std::countr_zero(kinds)].push_back(slot);
  }
  tree_.SetFlag(entry.node, kInOpenElements);
}

void OpenElements::Pop() {
  NodeId option = kNoNode;
  do {
    const auto slot = static_cast<std::uint32_t>(entries_.size() - 1);
    const Entry& e = entries_.back();
    if (e.node != kNoNode) {
      if (e.kinds & kOptionElement) option = e.node;
      TopsFor(e)[e.key] = e.previous_same_key;
      if (e.previous_same_key != kNone) entries_[e.previous_same_key].next_same_key = kNone;
      for (unsigned kinds = e.kinds & kIndexedKinds; kinds != 0; kinds &= kinds - 1) {
        kind_slots_[std::countr_zero(kinds)].pop_back();
      }
      tree_.ClearFlag(e.node, kInOpenElements);
    } else {
      for (unsigned kinds = e.kinds & kIndexedKinds; kinds != 0; kinds &= kinds - 1) {
        std::vector<std::uint32_t>& slots = kind_slots_[std::countr_zero(kinds)];
        while (!slots.empty() && slots.back() == slot) slots.pop_back();
      }
      --tombstones_;
    }
    entries_.pop_back();
    // The top is never a tombstone.
  } while (!entries_.empty() && entries_.back().node == kNoNode);
  if (option != kNoNode) ReportOption(option);
}

void OpenElements::Unchain(std::uint32_t slot) {
  const Entry& e = entries_[slot];
  if (e.next_same_key != kNone) {
    entries_[e.next_same_key].previous_same_key = e.previous_same_key;
  } else {
    TopsFor(e)[e.key] = e.previous_same_key;
  }
  if (e.previous_same_key != kNone) entries_[e.previous_same_key].next_same_key = e.next_same_key;
}

void OpenElements::Remove(std::uint32_t slot) {
  if (slot + 1 == entries_.size()) return Pop();
  Unchain(slot);
  Entry& e = entries_[slot];
  for (unsigned kinds = e.kinds & kIndexedKinds & ~unsigned{kHtmlElement}; kinds != 0;
       kinds &= kinds - 1) {
    std::vector<std::uint32_t>& slots = kind_slots_[std::countr_zero(kinds)];
    slots.erase(std::lower_bound(slots.begin(), slots.end(), slot));
  }
  tree_.ClearFlag(e.node, kInOpenElements);
  const NodeId option = (e.kinds & kOptionElement) ? e.node : kNoNode;
  // The slot stays in the list of HTML elements, which would be long to shift.
  e = {kNoNode, 0, kNone, kNone, static_cast<std::uint16_t>(e.kinds & kHtmlElement), 0, 0};
  ++tombstones_;
  // The tree builder reads slots 0 and 1 as the first and second elements of the stack (the head
  // leaves slot 1 when a template after it went into the head): they never stay tombstones.
  if (slot < 2) {
    Compact();
  } else {
    MaybeCompact();
  }
  if (option != kNoNode) ReportOption(option);
}

void OpenElements::Rewrite(std::uint32_t first, std::uint32_t last,
                           const std::vector<Entry>& entries) {
  const auto count = static_cast<std::uint32_t>(entries.size());
  assert(count <= last - first + 1);
  // Each key's entries in the stretch form one piece of its chain, between the same two
  // neighbours before and after.
  struct Links {
    std::uint32_t below;
    std::uint32_t above;
    std::uint32_t tail;  // the last entry linked in so far
  };
  std::vector<std::pair<std::uint64_t, Links>> small;
  std::unordered_map<std::uint64_t, Links> large;
  const bool use_map = last - first + 1 > 16;
  const auto key_of = [](const Entry& e) {
    return (std::uint64_t{(e.kinds & kHtmlElement) != 0} << 32) | e.key;
  };
  const auto find = [&](std::uint64_t key) -> Links* {
    if (use_map) {
      const auto it = large.find(key);
      return it == large.end() ? nullptr : &it->second;
    }
    for (auto& [k, links] : small) {
      if (k == key) return &links;
    }
    return nullptr;
  };
  std::uint32_t old_tombstones = 0;
  for (std::uint32_t s = first; s <= last; ++s) {
    const Entry& e = entries_[s];
    if (e.node == kNoNode) {
      ++old_tombstones;
      continue;
    }
    tree_.ClearFlag(e.node, kInOpenElements);
    const std::uint64_t key = key_of(e);
    if (Links* links = find(key)) {
      links->above = e.next_same_key;
    } else if (use_map) {
      large.emplace(key, Links{e.previous_same_key, e.next_same_key, e.previous_same_key});
    } else {
      small.emplace_back(key, Links{e.previous_same_key, e.next_same_key, e.previous_same_key});
    }
  }
  const std::uint32_t base = last + 1 - count;  // the first slot of the new entries
  // The kind lists: the stretch's part of each is rewritten in place, a tombstone's slot
  // standing in for entries dropped.
  std::uint16_t tombstone_kinds = 0;
  for (int k = 0; k < kStackKindCount; ++k) {
    std::vector<std::uint32_t>& slots = kind_slots_[k];
    const auto lo = std::lower_bound(slots.begin(), slots.end(), first);
    const auto hi = std::upper_bound(lo, slots.end(), last);
    auto out = lo;
    std::uint32_t kept = 0;
    for (const Entry& e : entries) kept += (e.kinds >> k) & 1;
    const auto dropped = static_cast<std::uint32_t>(hi - lo) - kept;
    assert(static_cast<std::uint32_t>(hi - lo) >= kept);
    if (dropped > 0) tombstone_kinds |= static_cast<std::uint16_t>(1u << k);
    out = std::fill_n(out, dropped, first);
    for (std::uint32_t i = 0; i < count; ++i) {
      if ((entries[i].kinds >> k) & 1) *out++ = base + i;
    }
  }
  for (std::uint32_t s = first; s < base; ++s) {
    entries_[s] = {kNoNode, 0, kNone, kNone, s == first ? tombstone_kinds : std::uint16_t{0}, 0, 0};
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t slot = base + i;
    Entry& e = entries_[slot];
    e = entries[i];
    Links& links = *find(key_of(e));
    e.previous_same_key = links.tail;
    e.next_same_key = links.above;
    if (links.tail != kNone) entries_[links.tail].next_same_key = slot;
    links.tail = slot;
    tree_.SetFlag(e.node, kInOpenElements);
  }
  // Close each chain over the piece: the neighbour above now follows the last entry linked.
  const auto close = [this](std::uint64_t key, const Links& links) {
    std::vector<std::uint32_t>& tops = (key >> 32) ? html_top_ : foreign_top_;
    if (links.tail != kNone) entries_[links.tail].next_same_key = links.above;
    if (links.above != kNone) {
      entries_[links.above].previous_same_key = links.tail;
    } else {
      tops[static_cast<NameId>(key)] = links.tail;
    }
  };
  if (use_map) {
    for (const auto& [key, links] : large) close(key, links);
  } else {
    for (const auto& [key, links] : small) close(key, links);
  }
  tombstones_ += (base - first) - old_tombstones;
  MaybeCompact();
}

void OpenElements::MaybeCompact() {
  if (tombstones_ < 32 || tombstones_ * 2 < entries_.size()) return;
  Compact();
}

void OpenElements::Compact() {
  std::vector<Entry> live;
  live.reserve(entries_.size() - tombstones_);
  for (std::uint32_t slot = 0; slot < entries_.size(); ++slot) {
    if (entries_[slot].node == kNoNode) continue;
    live.push_back(entries_[slot]);
    // The entries move to new slots: a depth that may not hold is marked so.
    if (!DepthHolds(slot)) live.back().depth = kDeep;
  }
  stale_from_.clear();
  // The entries come straight back: no option leaves the stack.
  const OptionListener listener = option_listener_;
  option_listener_ = nullptr;
  PopTo(0);
  option_listener_ = listener;
  for (const Entry& e : live) Push(e);
}

void OpenElements::DepthsMayHaveChangedFrom(std::uint32_t slot) {
  ++depth_epoch_;
  while (!stale_from_.empty() && stale_from_.back().first >= slot) stale_from_.pop_back();
  stale_from_.emplace_back(slot, depth_epoch_);
}

std::uint32_t OpenElements::StaleEpoch(std::uint32_t slot) const {
  // The last call from at or below slot: the latest of those that reached it.
  const auto it =
      std::upper_bound(stale_from_.begin(), stale_from_.end(), slot,
                       [](std::uint32_t s, const std::pair<std::uint32_t, std::uint32_t>& r) {
                         return s < r.first;
                       });
  return it == stale_from_.begin() ? 0 : std::prev(it)->second;
}

std::uint32_t OpenElements::TopmostLive(const std::vector<std::uint32_t>& slots) const {
  for (auto it = slots.rbegin(); it != slots.rend(); ++it) {
    if (entries_[*it].node != kNoNode) return *it;
  }
  return kNone;
}

std::uint32_t OpenElements::NextAbove(StackKind kind, std::uint32_t slot) const {
  const std::vector<std::uint32_t>& slots = kind_slots_[KindIndex(kind)];
  for (auto it = std::upper_bound(slots.begin(), slots.end(), slot); it != slots.end(); ++it) {
    if (entries_[*it].node != kNoNode) return *it;
  }
  return kNone;
}

std::uint32_t OpenElements::SlotOfHtml(NodeId node, NameId name) const {
  // The node is nearly always the topmost of its name; the chain skips other names.
  for (std::uint32_t s = TopmostHtml(name); s != kNone; s = entries_[s].previous_same_key) {
    if (entries_[s].node == node) return s;
  }
  return kNone;
}

}  // namespace htmldoc::detail
