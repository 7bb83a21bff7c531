// The stack of open elements
// (https://html.spec.whatwg.org/multipage/parsing.html#stack-of-open-elements) with indexes that
// answer the tree builder's questions in O(1): "has an element in scope" and its variants, "the
// last element with this name", "the nearest special element".
//
// A scope check is "the topmost element of the target's name sits above the topmost boundary
// element of that scope": each entry links to the next lower entry of its name, and each kind of
// boundary keeps the positions of its elements, so a check compares two positions.
#pragma once

#include <cstdint>
#include <vector>

#include "htmldoc/element.h"
#include "htmldoc/tree.h"

namespace htmldoc::detail {

// The kinds of elements the tree builder looks for in the stack, as bits.
enum StackKind : std::uint16_t {
  kScopeBoundary =
      1 << 0,  // https://html.spec.whatwg.org/multipage/parsing.html#has-an-element-in-scope
  kListItemBoundary = 1 << 1,       // ol and ul: list item scope adds them to the above
  kButtonBoundary = 1 << 2,         // button: button scope adds it to the above
  kTableBoundary = 1 << 3,          // html, table, template: table scope
  kSpecial = 1 << 4,                // https://html.spec.whatwg.org/multipage/parsing.html#special
  kSpecialButAddressDivP = 1 << 5,  // where the "li", "dd" and "dt" start tags stop looking
  kResetBoundary = 1 << 6,          // the elements "reset the insertion mode appropriately" acts on
  kHtmlElement = 1 << 7,            // any element in the HTML namespace
};
inline constexpr int kStackKindCount = 8;

class OpenElements {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  struct Entry {
    NodeId node;
    // HTML elements: the local name. Foreign elements: the tag name as the token had it (lower
    // case), which their end tags are matched against.
    NameId key;
    std::uint32_t previous_same_key;  // the position of the next lower entry with this key
    std::uint16_t kinds;              // StackKind bits
    std::uint16_t depth;              // the element's depth in the tree (the document is 0)
  };

  explicit OpenElements(Tree& tree) : tree_(tree) {}

  bool empty() const { return entries_.empty(); }
  std::uint32_t size() const { return static_cast<std::uint32_t>(entries_.size()); }
  NodeId current() const { return entries_.back().node; }
  NodeId at(std::uint32_t position) const { return entries_[position].node; }
  const Entry& entry(std::uint32_t position) const { return entries_[position]; }
  const Entry& top() const { return entries_.back(); }

  void Push(const Entry& entry);
  void Pop();
  // Pops entries until size() is size.
  void PopTo(std::uint32_t size) {
    while (entries_.size() > size) Pop();
  }

  // The position of the topmost HTML element with the name, or of the topmost foreign element
  // whose tag name, lower-cased, is the name; kNone when there is none.
  std::uint32_t TopmostHtml(NameId name) const { return Lookup(html_top_, name); }
  std::uint32_t TopmostForeign(NameId lower_case_name) const {
    return Lookup(foreign_top_, lower_case_name);
  }
  // The position of the topmost element of the kind; kNone when there is none.
  std::uint32_t Topmost(StackKind kind) const {
    const std::vector<std::uint32_t>& positions = kind_positions_[KindIndex(kind)];
    return positions.empty() ? kNone : positions.back();
  }
  // The position of the lowest element of the kind above position (nearer the current node).
  std::uint32_t NextAbove(StackKind kind, std::uint32_t position) const;
  // The position of an HTML element with the name that is on the stack.
  std::uint32_t PositionOfHtml(NodeId node, NameId name) const;

  bool HasInScope(NameId name) const { return Above(TopmostHtml(name), ScopeLimit()); }
  bool HasInListItemScope(NameId name) const {
    return Above(TopmostHtml(name), Max(ScopeLimit(), Topmost(kListItemBoundary)));
  }
  bool HasInButtonScope(NameId name) const {
    return Above(TopmostHtml(name), Max(ScopeLimit(), Topmost(kButtonBoundary)));
  }
  bool HasInTableScope(NameId name) const {
    return Above(TopmostHtml(name), Topmost(kTableBoundary));
  }
  bool IsPositionInScope(std::uint32_t position) const { return Above(position, ScopeLimit()); }

  // Replaces the entries from position on with entries (their links recomputed).
  void ReplaceFrom(std::uint32_t position, const std::vector<Entry>& entries);

 private:
  static int KindIndex(StackKind kind);
  static std::uint32_t Lookup(const std::vector<std::uint32_t>& tops, NameId name) {
    return name < tops.size() ? tops[name] : kNone;
  }
  static std::uint32_t Max(std::uint32_t a, std::uint32_t b) {
    if (a == kNone) return b;
    if (b == kNone) return a;
    return a > b ? a : b;
  }
  // Whether a found position is at or above the limit position (the walk down from the current
  // node meets the target before any boundary; the target may be a boundary itself).
  static bool Above(std::uint32_t position, std::uint32_t limit) {
    return position != kNone && (limit == kNone || position >= limit);
  }
  std::uint32_t ScopeLimit() const { return Topmost(kScopeBoundary); }

  Tree& tree_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> html_top_;     // by NameId
  std::vector<std::uint32_t> foreign_top_;  // by NameId of the lower-case tag name
  std::vector<std::uint32_t> kind_positions_[kStackKindCount];
};

}  // namespace htmldoc::detail
