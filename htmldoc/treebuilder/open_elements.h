// The stack of open elements
// (https://html.spec.whatwg.org/multipage/parsing.html#stack-of-open-elements) with indexes that
// answer the tree builder's questions in O(1): "has an element in scope" and its variants, "the
// last element with this name", "the nearest special element".
//
// A scope check is "the topmost element of the target's name sits above the topmost boundary
// element of that scope": entries of one key are chained, and each kind of boundary keeps the
// slots of its elements in order, so a check compares two slots.
//
// Entries live in slots. Taking an entry out of the middle leaves an empty slot (a tombstone)
// instead of moving the entries above, so the adoption agency algorithm, which reorders the
// entries between the formatting element and the furthest block, costs the size of that stretch
// only; slots compare as positions do, and tombstones are swept out once they are many.
#pragma once

#include <bit>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "htmldoc/dom/element.h"
#include "htmldoc/dom/tree.h"

namespace htmldoc::detail {

// The kinds of elements the tree builder looks for in the stack, as bits
// (https://html.spec.whatwg.org/multipage/parsing.html#has-an-element-in-scope and
// https://html.spec.whatwg.org/multipage/parsing.html#special).
enum StackKind : std::uint16_t {
  kScopeBoundary = 1 << 0,          // "has an element in scope"
  kListItemBoundary = 1 << 1,       // ol and ul: list item scope adds them to the above
  kButtonBoundary = 1 << 2,         // button: button scope adds it to the above
  kTableBoundary = 1 << 3,          // html, table, template: table scope
  kSpecial = 1 << 4,                // the special category
  kSpecialButAddressDivP = 1 << 5,  // where the "li", "dd" and "dt" start tags stop looking
  kResetBoundary = 1 << 6,          // the elements "reset the insertion mode appropriately" acts on
  kHtmlElement = 1 << 7,            // any element in the HTML namespace
  // Kinds read from the entry itself, without an index of slots:
  kFosterTarget = 1 << 8,  // table, tbody, tfoot, thead, tr: where foster parenting applies
  kTemplateElement = 1 << 9,
  kOptionElement = 1 << 10,  // whose leaving the stack is reported (see SetOptionListener)
};
inline constexpr int kStackKindCount = 8;
inline constexpr std::uint16_t kIndexedKinds = (1 << kStackKindCount) - 1;

class OpenElements {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  struct Entry {
    NodeId node;  // kNoNode in a tombstone
    // HTML elements: the local name. Foreign elements: the tag name as the token had it (lower
    // case), which their end tags are matched against.
    NameId key;
    std::uint32_t previous_same_key;  // the next lower slot with this key
    std::uint32_t next_same_key;      // the next higher slot with this key
    std::uint16_t kinds;              // StackKind bits
    // The element's depth in the tree (the document is 0; a node out of the tree counts from its
    // root, which is 1), as it was in the depth epoch depth_epoch; kDeep for a depth too large
    // to hold here. See DepthHolds.
    std::uint16_t depth;
    std::uint32_t depth_epoch;
  };
  static constexpr std::uint16_t kDeep = 0xFFFF;
  static std::uint16_t HeldDepth(std::uint32_t depth) {
    return depth < kDeep ? static_cast<std::uint16_t>(depth) : kDeep;
  }

  explicit OpenElements(Tree& tree) : tree_(tree) {}

  // Called with each HTML option element that leaves the stack, popped or removed, right after.
  using OptionListener = void (*)(void* context, NodeId option);
  void SetOptionListener(OptionListener listener, void* context) {
    option_listener_ = listener;
    option_listener_context_ = context;
  }

  bool empty() const { return entries_.empty(); }
  // The number of slots; the top slot is never a tombstone, and neither are slots 0 and 1.
  std::uint32_t size() const { return static_cast<std::uint32_t>(entries_.size()); }
  NodeId current() const { return entries_.back().node; }
  NodeId at(std::uint32_t slot) const { return entries_[slot].node; }
  const Entry& entry(std::uint32_t slot) const { return entries_[slot]; }
  const Entry& top() const { return entries_.back(); }
  // The slot of the entry just below slot (skipping tombstones).
  std::uint32_t Below(std::uint32_t slot) const {
    do {
      --slot;
    } while (entries_[slot].node == kNoNode);
    return slot;
  }

  // Pushes an element; the links of entry are filled in.
  void Push(const Entry& entry);
  void Pop();
  // Pops entries until size() is size.
  void PopTo(std::uint32_t size) {
    while (entries_.size() > size) Pop();
  }
  // Takes the entry at slot out of the stack.
  void Remove(std::uint32_t slot);

  // Depths. Where the tree builder moves or removes nodes that may hold open elements, it says
  // from which slot up the entries' depths may no longer hold (an open element's open ancestors
  // sit below it in the stack, so a moved subtree's open elements sit above its root's slot);
  // each such call begins a new depth epoch, and an entry's depth holds when it was recorded in
  // an epoch no call since has reached.
  void DepthsMayHaveChangedFrom(std::uint32_t slot);
  bool DepthHolds(std::uint32_t slot) const {
    const Entry& e = entries_[slot];
    // Recorded in this epoch (the usual case): no call can have reached it since.
    if (e.depth_epoch == depth_epoch_) return e.depth != kDeep;
    return e.depth != kDeep && (stale_from_.empty() || e.depth_epoch >= StaleEpoch(slot));
  }
  std::uint32_t depth_epoch() const { return depth_epoch_; }
  // Records the depth of the entry at slot in this epoch.
  void SetDepth(std::uint32_t slot, std::uint32_t depth) {
    entries_[slot].depth = HeldDepth(depth);
    entries_[slot].depth_epoch = depth_epoch_;
  }
  // Replaces the entries of slots first to last with entries (no more of them), which take the
  // highest of those slots; the others become tombstones. The kinds of entries must be among
  // those of the entries replaced (the adoption agency algorithm only reorders and drops).
  void Rewrite(std::uint32_t first, std::uint32_t last, const std::vector<Entry>& entries);

  // The slot of the topmost HTML element with the name, or of the topmost foreign element
  // whose tag name, lower-cased, is the name; kNone when there is none.
  std::uint32_t TopmostHtml(NameId name) const { return Lookup(html_top_, name); }
  std::uint32_t TopmostForeign(NameId lower_case_name) const {
    return Lookup(foreign_top_, lower_case_name);
  }
  // The slot of the topmost element of the kind; kNone when there is none.
  std::uint32_t Topmost(StackKind kind) const {
    const std::vector<std::uint32_t>& slots = kind_slots_[KindIndex(kind)];
    if (!slots.empty() && entries_[slots.back()].node != kNoNode) return slots.back();
    return TopmostLive(slots);
  }
  // The slot of the lowest element of the kind above slot (nearer the current node).
  std::uint32_t NextAbove(StackKind kind, std::uint32_t slot) const;
  // The slot of an HTML element with the name that is on the stack.
  std::uint32_t SlotOfHtml(NodeId node, NameId name) const;

  bool HasInScope(NameId name) const { return Above(TopmostHtml(name), ScopeLimit()); }
  // Whether an HTML element with one of the names is in scope.
  bool HasOneInScope(std::span<const NameId> names) const {
    const std::uint32_t limit = ScopeLimit();
    for (const NameId name : names) {
      if (Above(TopmostHtml(name), limit)) return true;
    }
    return false;
  }
  bool HasInListItemScope(NameId name) const {
    return Above(TopmostHtml(name), Max(ScopeLimit(), Topmost(kListItemBoundary)));
  }
  bool HasInButtonScope(NameId name) const {
    return Above(TopmostHtml(name), Max(ScopeLimit(), Topmost(kButtonBoundary)));
  }
  bool HasInTableScope(NameId name) const {
    return Above(TopmostHtml(name), Topmost(kTableBoundary));
  }
  bool IsSlotInScope(std::uint32_t slot) const { return Above(slot, ScopeLimit()); }

 private:
  static int KindIndex(StackKind kind) { return std::countr_zero(unsigned{kind}); }
  // Topmost() past tombstones.
  std::uint32_t TopmostLive(const std::vector<std::uint32_t>& slots) const;
  static std::uint32_t Lookup(const std::vector<std::uint32_t>& tops, NameId name) {
    return name < tops.size() ? tops[name] : kNone;
  }
  static std::uint32_t Max(std::uint32_t a, std::uint32_t b) {
    if (a == kNone) return b;
    if (b == kNone) return a;
    return a > b ? a : b;
  }
  // Whether a found slot is at or above the limit slot (the walk down from the current node
  // meets the target before any boundary; the target may be a boundary itself).
  static bool Above(std::uint32_t slot, std::uint32_t limit) {
    return slot != kNone && (limit == kNone || slot >= limit);
  }
  std::uint32_t ScopeLimit() const { return Topmost(kScopeBoundary); }
  std::vector<std::uint32_t>& TopsFor(const Entry& e) {
    return (e.kinds & kHtmlElement) ? html_top_ : foreign_top_;
  }
  void Unchain(std::uint32_t slot);
  // Sweeps the tombstones out when they are many (amortised O(1) per tombstone).
  void MaybeCompact();
  // Sweeps every tombstone out.
  void Compact();

  // The epoch of the last call of DepthsMayHaveChangedFrom that reached slot (0: none).
  std::uint32_t StaleEpoch(std::uint32_t slot) const;

  void ReportOption(NodeId option) const {
    if (option_listener_ != nullptr) option_listener_(option_listener_context_, option);
  }

  Tree& tree_;
  OptionListener option_listener_ = nullptr;
  void* option_listener_context_ = nullptr;
  std::vector<Entry> entries_;
  std::uint32_t tombstones_ = 0;
  std::vector<std::uint32_t> html_top_;     // by NameId
  std::vector<std::uint32_t> foreign_top_;  // by NameId of the lower-case tag name
  // For each kind, the slots of its entries in increasing order. A tombstone's slot may stay
  // in kHtmlElement's list (as the tombstone's kinds say) until it is popped.
  std::vector<std::uint32_t> kind_slots_[kStackKindCount];
  std::uint32_t depth_epoch_ = 0;
  // (slot, epoch) of the calls of DepthsMayHaveChangedFrom that still matter, slots and epochs
  // increasing: a later call from a lower slot covers every earlier one from above it. (One from
  // above the top of the stack holds for no entry: what is pushed later is of a later epoch.)
  std::vector<std::pair<std::uint32_t, std::uint32_t>> stale_from_;
};

}  // namespace htmldoc::detail
