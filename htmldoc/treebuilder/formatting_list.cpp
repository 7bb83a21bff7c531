/*
 * Keeps the formatting elements that may have to be reopened in a doubly linked list of numbered
 * entries, which markers divide into stretches. Push adds at the tail and first drops the earliest
 * of three equal elements, found through the stretch's chain for the name or, once a name is
 * frequent, for a hash of name and attributes. A change must keep the links, the chains and the
 * element's kInFormattingList flag in step. Numbers of removed entries are reused, so a number is
 * good only while its entry is in the list.
 */
#include "htmldoc/treebuilder/formatting_list.h"

#include <algorithm>
#include <utility>

#include "htmldoc/dom/hash.h"

namespace htmldoc::detail {
namespace {

constexpr std::uint32_t kNoEntry = FormattingList::kNone;

}  // namespace

// There is one stretch more than there are markers, so stretches_.back() is valid even for an
// empty list.
FormattingList::FormattingList(Tree& tree) : tree_(tree) { stretches_.emplace_back(); }

// The result indexes the per-name arrays of a stretch and is the bit number in keyed_names. A
// further name needs a new case and a larger kFormattingNameCount; -1 must not be used as an
// index.
int FormattingList::NameIndex(NameId name) {
  switch (name) {
    case names::kA:
      return 0;
    case names::kB:
      return 1;
    case names::kBig:
      return 2;
    case names::kCode:
      return 3;
    case names::kEm:
      return 4;
    case names::kFont:
      return 5;
    case names::kI:
      return 6;
    case names::kNobr:
      return 7;
    case names::kS:
      return 8;
    case names::kSmall:
      return 9;
    case names::kStrike:
      return 10;
    case names::kStrong:
      return 11;
    case names::kTt:
      return 12;
    case names::kU:
      return 13;
    default:
      return -1;
  }
}

bool FormattingList::IsFormattingName(NameId name) { return NameIndex(name) >= 0; }

// Equal elements get equal keys, but the reverse does not hold: hashes can collide, and the
// element's namespace is left out. A key only narrows the search, and SameNameAndAttributes
// decides.
std::uint64_t FormattingList::KeyOf(NodeId element) const {
  const Element& e = tree_.element(element);
  // The attributes' order does not matter: their hashes are summed.
  std::uint64_t sum = 0;
  const std::size_t count = e.attribute_count();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t name =
        e.attribute_name_id(i) |
        (std::uint64_t{static_cast<std::uint8_t>(e.attribute_namespace(i))} << 32);
    // Name and value are mixed before the sum. Summed separately, a=1 b=2 would get the same key
    // as a=2 b=1.
    sum += MixHash(HashBytes(e.attribute(i).value) ^ MixHash(name + 1));
  }
  return MixHash(MixHash(e.name_id() + 1) ^ sum ^ (std::uint64_t{count} << 40));
}

bool FormattingList::SameNameAndAttributes(NodeId a, NodeId b) const {
  const Element& x = tree_.element(a);
  const Element& y = tree_.element(b);
  if (x.name_id() != y.name_id() || x.ns() != y.ns()) return false;
  const std::size_t count = x.attribute_count();
  if (count != y.attribute_count()) return false;
  if (count == 0) return true;
  const auto same = [&](std::size_t i, std::size_t j) {
    return x.attribute_name_id(i) == y.attribute_name_id(j) &&
           x.attribute_namespace(i) == y.attribute_namespace(j) &&
           x.attribute(i).value == y.attribute(j).value;
  };
  // Up to 16 attributes, at most 256 comparisons do without an allocation. With equal counts and
  // unique names, finding each attribute of x in y is enough, and no check the other way round is
  // needed.
  if (count <= 16) {
    for (std::size_t i = 0; i < count; ++i) {
      bool found = false;
      for (std::size_t j = 0; j < count && !found; ++j) found = same(i, j);
      if (!found) return false;
    }
    return true;
  }
  // Names are unique within an element: sort both lists by name and compare pairwise.
  const auto sorted = [count](const Element& e) {
    std::vector<std::pair<std::uint64_t, std::size_t>> order(count);
    for (std::size_t i = 0; i < count; ++i) {
      order[i] = {e.attribute_name_id(i) |
                      (std::uint64_t{static_cast<std::uint8_t>(e.attribute_namespace(i))} << 32),
                  i};
    }
    std::sort(order.begin(), order.end());
    return order;
  };
  const auto xs = sorted(x);
  const auto ys = sorted(y);
  for (std::size_t k = 0; k < count; ++k) {
    if (!same(xs[k].second, ys[k].second)) return false;
  }
  return true;
}

// Takes the number freed last, or grows entries_, which can move it: references to entries must
// not be kept across this call. The new entry reads as a marker of the last stretch until the
// caller sets its element, and it is not linked yet.
std::uint32_t FormattingList::NewEntry() {
  std::uint32_t entry;
  if (free_.empty()) {
    entry = static_cast<std::uint32_t>(entries_.size());
    entries_.emplace_back();
  } else {
    entry = free_.back();
    free_.pop_back();
  }
  Entry& e = entries_[entry];
  e = Entry{kNoNode,  kNoEntry, kNoEntry, kNoEntry,
            kNoEntry, kNoEntry, kNoEntry, static_cast<std::uint32_t>(stretches_.size() - 1),
            0,        -1};
  return entry;
}

void FormattingList::FreeEntry(std::uint32_t entry) { free_.push_back(entry); }

void FormattingList::LinkAfter(std::uint32_t entry, std::uint32_t after) {
  Entry& e = entries_[entry];
  e.previous = after;
  // The old successor is read here, before the neighbours are changed. In an empty list the entry
  // becomes both head and tail.
  e.next = after == kNoEntry ? head_ : entries_[after].next;
  if (e.next != kNoEntry) {
    entries_[e.next].previous = entry;
  } else {
    tail_ = entry;
  }
  if (after != kNoEntry) {
    entries_[after].next = entry;
  } else {
    head_ = entry;
  }
}

void FormattingList::Unlink(std::uint32_t entry) {
  const Entry& e = entries_[entry];
  if (e.previous != kNoEntry) {
    entries_[e.previous].next = e.next;
  } else {
    head_ = e.next;
  }
  if (e.next != kNoEntry) {
    entries_[e.next].previous = e.previous;
  } else {
    tail_ = e.previous;
  }
}

// The entry must already be linked and have its element, stretch and name_index, since its place
// in the list decides its place in the chain.
void FormattingList::ChainIn(std::uint32_t entry) {
  Entry& e = entries_[entry];
  Stretch& s = stretches_[e.stretch];
  std::uint32_t previous = kNoEntry;
  if (entry == tail_) {
    previous = s.last_by_name[e.name_index];
  } else {
    // Only the adoption agency algorithm puts entries in the middle, near where they belong.
    for (std::uint32_t p = e.previous; p != kNoEntry && !IsMarker(p); p = entries_[p].previous) {
      if (entries_[p].element != kBookmark && entries_[p].name_index == e.name_index) {
        previous = p;
        break;
      }
    }
  }
  std::uint32_t next = kNoEntry;  // after the previous entry, else the first of the chain
  if (previous != kNoEntry) {
    next = entries_[previous].next_same_name;
  } else {
    for (std::uint32_t p = s.last_by_name[e.name_index]; p != kNoEntry;
         p = entries_[p].previous_same_name) {
      next = p;
    }
  }
  // Example: entries 0 and 2 are b elements and entry 5 is placed between them. The walk finds
  // previous = 0, next becomes 2, and last_by_name stays 2. As the tail, 5 would get previous = 2
  // and become last_by_name itself.
  e.previous_same_name = previous;
  e.next_same_name = next;
  if (previous != kNoEntry) entries_[previous].next_same_name = entry;
  if (next != kNoEntry) {
    entries_[next].previous_same_name = entry;
  } else {
    s.last_by_name[e.name_index] = entry;
  }
  ++s.count_by_name[e.name_index];
  // Once a name is keyed, Push looks only at key chains, so a new entry has to join one at once or
  // it would not be counted.
  if (s.keyed_names & (1u << e.name_index)) ChainInByKey(entry, entry == tail_);
}

void FormattingList::ChainInByKey(std::uint32_t entry, bool last_of_key) {
  Entry& e = entries_[entry];
  Stretch& s = stretches_[e.stretch];
  e.key = KeyOf(e.element);
  const auto it = s.last_by_key.find(e.key);
  std::uint32_t previous = kNoEntry;
  std::uint32_t next = kNoEntry;
  if (last_of_key) {
    if (it != s.last_by_key.end()) previous = it->second;
  } else {
    // In the middle (the adoption agency algorithm's bookmark): the previous entry with the key
    // is an earlier one of the same name.
    for (std::uint32_t p = e.previous_same_name; p != kNoEntry;
         p = entries_[p].previous_same_name) {
      if (entries_[p].key == e.key) {
        previous = p;
        break;
      }
    }
    if (previous != kNoEntry) {
      next = entries_[previous].next_same_key;
    } else if (it != s.last_by_key.end()) {
      // No earlier entry has the key, so this one goes before the first that does. The table knows
      // only the last, hence the walk back.
      for (std::uint32_t p = it->second; p != kNoEntry; p = entries_[p].previous_same_key) next = p;
    }
  }
  e.previous_same_key = previous;
  e.next_same_key = next;
  if (previous != kNoEntry) entries_[previous].next_same_key = entry;
  if (next != kNoEntry) {
    entries_[next].previous_same_key = entry;
  } else {
    s.last_by_key[e.key] = entry;
  }
}

// The name stays keyed until the stretch is dropped, even if its count falls again. Entries are
// chained from the first to the last, because each is appended at the end of its key's chain.
void FormattingList::KeyName(Stretch& stretch, int name_index) {
  stretch.keyed_names |= 1u << name_index;
  std::uint32_t first = kNoEntry;
  for (std::uint32_t p = stretch.last_by_name[name_index]; p != kNoEntry;
       p = entries_[p].previous_same_name) {
    first = p;
  }
  for (std::uint32_t p = first; p != kNoEntry; p = entries_[p].next_same_name) {
    ChainInByKey(p, /*last_of_key=*/true);  // in list order, each is the last keyed so far
  }
}

void FormattingList::Unchain(std::uint32_t entry) {
  const Entry& e = entries_[entry];
  Stretch& s = stretches_[e.stretch];
  if (e.previous_same_name != kNoEntry) {
    entries_[e.previous_same_name].next_same_name = e.next_same_name;
  }
  if (e.next_same_name != kNoEntry) {
    entries_[e.next_same_name].previous_same_name = e.previous_same_name;
  } else {
    s.last_by_name[e.name_index] = e.previous_same_name;
  }
  --s.count_by_name[e.name_index];
  // Entries of a name without the bit have no key and are in no key chain, so last_by_key must not
  // be touched for them.
  if ((s.keyed_names & (1u << e.name_index)) == 0) return;
  if (e.previous_same_key != kNoEntry) {
    entries_[e.previous_same_key].next_same_key = e.next_same_key;
  }
  if (e.next_same_key != kNoEntry) {
    entries_[e.next_same_key].previous_same_key = e.previous_same_key;
  } else if (e.previous_same_key != kNoEntry) {
    s.last_by_key[e.key] = e.previous_same_key;
  } else {
    s.last_by_key.erase(e.key);
  }
}

// NewEntry runs before the new stretch is added, so the marker is numbered with the stretch it
// ends: the first marker gets 0, and elements pushed after it get 1.
void FormattingList::PushMarker() {
  const std::uint32_t entry = NewEntry();
  LinkAfter(entry, tail_);
  stretches_.emplace_back();
}

void FormattingList::Push(NodeId element) {
  const int name_index = NameIndex(tree_.element(element).name_id());
  // Noah's Ark: at most three equal elements after the last marker; the earliest goes.
  Stretch& s = stretches_.back();
  // Fewer than three entries of the name cannot hold three equal elements, so the comparison is
  // skipped. From three to seven the name's chain is compared; a push that finds eight switches
  // the name to keys.
  if (s.count_by_name[name_index] >= 3) {
    const bool keyed = (s.keyed_names & (1u << name_index)) != 0;
    if (!keyed && s.count_by_name[name_index] >= kKeyedCount) KeyName(s, name_index);
    int equal = 0;
    std::uint32_t earliest = kNoEntry;
    if (s.keyed_names & (1u << name_index)) {
      const auto it = s.last_by_key.find(KeyOf(element));
      for (std::uint32_t p = it == s.last_by_key.end() ? kNoEntry : it->second;
           p != kNoEntry && equal < 3; p = entries_[p].previous_same_key) {
        if (SameNameAndAttributes(entries_[p].element, element)) {
          ++equal;
          earliest = p;
        }
      }
    } else {
      for (std::uint32_t p = s.last_by_name[name_index]; p != kNoEntry && equal < 3;
           p = entries_[p].previous_same_name) {
        if (SameNameAndAttributes(entries_[p].element, element)) {
          ++equal;
          earliest = p;
        }
      }
    }
    // Example: equal elements in entries 0, 1 and 2 are visited as 2, 1, 0, so earliest is 0 and
    // is removed. NewEntry then hands out 0 again, linked after 2: the list reads 1, 2, 0, and
    // numbers say nothing about order.
    if (equal == 3) Remove(earliest);
  }
  const std::uint32_t entry = NewEntry();
  Entry& e = entries_[entry];
  e.element = element;
  e.name_index = name_index;
  LinkAfter(entry, tail_);
  ChainIn(entry);
  tree_.SetFlag(element, kInFormattingList);
}

void FormattingList::ClearToLastMarker() {
  // The whole stretch after the marker goes, so its chains need no unlinking.
  while (tail_ != kNoEntry) {
    const std::uint32_t entry = tail_;
    const bool marker = IsMarker(entry);
    if (!marker) tree_.ClearFlag(entries_[entry].element, kInFormattingList);
    Unlink(entry);
    FreeEntry(entry);
    if (marker) break;
  }
  if (stretches_.size() > 1) {
    stretches_.pop_back();
  } else {
    // There was no marker, so the whole list is now empty. The only stretch is reset rather than
    // popped, because stretches_ must not become empty.
    stretches_.back() = Stretch();
  }
}

std::uint32_t FormattingList::LastNamed(NameId name) const {
  const int index = NameIndex(name);
  return index < 0 ? kNoEntry : stretches_.back().last_by_name[index];
}

// Tries the name's chain in the last stretch first; an element before the last marker is found
// only by the walk over the whole list. The name must be a formatting one, as index is not tested
// for -1.
std::uint32_t FormattingList::EntryOf(NodeId element) const {
  const int index = NameIndex(tree_.element(element).name_id());
  for (std::uint32_t p = stretches_.back().last_by_name[index]; p != kNoEntry;
       p = entries_[p].previous_same_name) {
    if (entries_[p].element == element) return p;
  }
  for (std::uint32_t p = tail_; p != kNoEntry; p = entries_[p].previous) {
    if (entries_[p].element == element) return p;
  }
  return kNoEntry;
}

// For element entries only: markers and bookmarks have name_index -1 and are in no chain. The
// number is given back last, after the other steps have read the entry.
void FormattingList::Remove(std::uint32_t entry) {
  tree_.ClearFlag(entries_[entry].element, kInFormattingList);
  Unchain(entry);
  Unlink(entry);
  FreeEntry(entry);
}

// An equal name and equal attributes mean the same name_index and key, so the chains stay as they
// are and only the flag moves.
void FormattingList::ReplaceElement(std::uint32_t entry, NodeId clone) {
  tree_.ClearFlag(entries_[entry].element, kInFormattingList);
  entries_[entry].element = clone;
  tree_.SetFlag(clone, kInFormattingList);
}

std::uint32_t FormattingList::InsertBookmarkAfter(std::uint32_t entry) {
  const std::uint32_t bookmark = NewEntry();
  entries_[bookmark].element = kBookmark;
  // NewEntry assumed the last stretch, but the bookmark belongs to that of its neighbour, whose
  // chains ReplaceBookmark will later join.
  entries_[bookmark].stretch = entries_[entry].stretch;
  LinkAfter(bookmark, entry);
  return bookmark;
}

void FormattingList::MoveBookmarkAfter(std::uint32_t bookmark, std::uint32_t entry) {
  Unlink(bookmark);
  entries_[bookmark].stretch = entries_[entry].stretch;
  LinkAfter(bookmark, entry);
}

// The entry keeps its place in the list, so nothing is relinked. name_index has to be set before
// ChainIn, which uses it as an index. The limit of three equal elements is not applied here, only
// in Push.
void FormattingList::ReplaceBookmark(std::uint32_t bookmark, NodeId element) {
  Entry& e = entries_[bookmark];
  e.element = element;
  e.name_index = NameIndex(tree_.element(element).name_id());
  ChainIn(bookmark);
  tree_.SetFlag(element, kInFormattingList);
}

}  // namespace htmldoc::detail
