// The list of active formatting elements
// (https://html.spec.whatwg.org/multipage/parsing.html#the-list-of-active-formatting-elements),
// with markers, the Noah's Ark clause and the lookups the tree builder makes, each in O(1):
// entries form a linked list (the adoption agency algorithm inserts in the middle), and within
// each stretch after a marker, entries of one tag name and entries of one (name, attributes) key
// are chained, the chains reached through small per-stretch tables.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "htmldoc/dom/element.h"
#include "htmldoc/dom/tree.h"

namespace htmldoc::detail {

class FormattingList {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  explicit FormattingList(Tree& tree);

  // Entries, by number; kNone ends a walk.
  std::uint32_t last() const { return tail_; }
  std::uint32_t previous(std::uint32_t entry) const { return entries_[entry].previous; }
  std::uint32_t next(std::uint32_t entry) const { return entries_[entry].next; }
  bool IsMarker(std::uint32_t entry) const { return entries_[entry].element == kNoNode; }
  NodeId element(std::uint32_t entry) const { return entries_[entry].element; }

  // Whether name is one of the formatting elements' names (a, b, big, code, ...).
  static bool IsFormattingName(NameId name);

  void PushMarker();
  // https://html.spec.whatwg.org/multipage/parsing.html#push-onto-the-list-of-active-formatting-elements
  void Push(NodeId element);
  // https://html.spec.whatwg.org/multipage/parsing.html#clear-the-list-of-active-formatting-elements-up-to-the-last-marker
  void ClearToLastMarker();

  // The last entry after the last marker whose element has the (formatting) name, or kNone.
  std::uint32_t LastNamed(NameId name) const;
  // The entry of an element that is in the list.
  std::uint32_t EntryOf(NodeId element) const;
  void Remove(std::uint32_t entry);
  // Puts a clone of the entry's element (same name and attributes) in its place.
  void ReplaceElement(std::uint32_t entry, NodeId clone);

  // The adoption agency algorithm's bookmark: a place in the list that is not an element.
  std::uint32_t InsertBookmarkAfter(std::uint32_t entry);
  void MoveBookmarkAfter(std::uint32_t bookmark, std::uint32_t entry);
  // Turns the bookmark into an entry for element.
  void ReplaceBookmark(std::uint32_t bookmark, NodeId element);

 private:
  static constexpr int kFormattingNameCount = 14;
  static constexpr NodeId kBookmark = 0xFFFFFFFF;

  struct Entry {
    NodeId element;  // kNoNode for a marker
    std::uint32_t previous;
    std::uint32_t next;
    std::uint32_t previous_same_name;
    std::uint32_t next_same_name;
    std::uint32_t previous_same_key;
    std::uint32_t next_same_key;
    std::uint32_t stretch;  // the number of markers before the entry
    std::uint64_t key;      // hash of the name and attributes, for the Noah's Ark clause
    int name_index;
  };

  // The entries between two markers, or before the first or after the last. Keys are computed
  // only for names with many entries in the stretch: below kKeyedCount entries the Noah's Ark
  // clause compares along the name's chain.
  static constexpr int kKeyedCount = 8;
  struct Stretch {
    Stretch() {
      last_by_name.fill(0xFFFFFFFF);
      count_by_name.fill(0);
    }
    std::array<std::uint32_t, kFormattingNameCount> last_by_name;
    std::array<std::uint32_t, kFormattingNameCount> count_by_name;
    std::uint32_t keyed_names = 0;  // bit i: the entries named i have keys and key chains
    std::unordered_map<std::uint64_t, std::uint32_t> last_by_key;
  };

  static int NameIndex(NameId name);
  std::uint64_t KeyOf(NodeId element) const;
  bool SameNameAndAttributes(NodeId a, NodeId b) const;
  std::uint32_t NewEntry();
  void LinkAfter(std::uint32_t entry, std::uint32_t after);  // after == kNone: first
  void Unlink(std::uint32_t entry);
  // Chains an element entry that is already in the list into its stretch's chains.
  void ChainIn(std::uint32_t entry);
  // last_of_key: no later entry with the same key has been chained.
  void ChainInByKey(std::uint32_t entry, bool last_of_key);
  // Gives keys and key chains to the entries of a name in a stretch.
  void KeyName(Stretch& stretch, int name_index);
  void Unchain(std::uint32_t entry);
  void FreeEntry(std::uint32_t entry);

  Tree& tree_;
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> free_;
  std::uint32_t head_ = kNone;
  std::uint32_t tail_ = kNone;
  std::vector<Stretch> stretches_;
};

}  // namespace htmldoc::detail
