/*
 * Builds and changes a document's tree in tables that grow at the end: node records, text records,
 * attribute lists and strings. NewRecord makes the records that the Create and Clone methods fill
 * in; InsertBefore, Detach and MoveChildren then link them. A text node has a link to its next
 * sibling only, so whatever needs a parent or a previous sibling must start from a record. Clones
 * share strings and attribute lists with their source, and a room flag marks a list or text that
 * has spare space behind it. Nodes taken out of the tree keep their memory until the tree goes.
 */
#include "htmldoc/dom/tree.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <new>
#include <stdexcept>
#include <type_traits>

#include "htmldoc/dom/hash.h"

namespace htmldoc {
namespace {

// Separates the NameId from the AttributeNamespace in the top two bits: name 5 in xml (2) is
// stored as 0x80000005.
constexpr std::uint32_t kAttributeNameMask = (std::uint32_t{1} << 30) - 1;

}  // namespace

static_assert(std::is_trivially_destructible_v<Element>, "record blocks are never destroyed");

Tree::Tree(std::size_t text_size)
    : memory_(text_size), name_cache_(new CachedName[kNameCacheSize]()) {
  NewRecord(NodeKind::document, Namespace::html);
}

Tree::~Tree() = default;

const Tree& Tree::TreeOf(const Element& record) {
  const auto address = reinterpret_cast<std::uintptr_t>(&record);
  // Clearing the low address bits gives the start of the aligned block, whose tree field names the
  // owner. So the record must lie in its block, and the Tree must stay at the address its blocks
  // hold.
  return *reinterpret_cast<const RecordBlock*>(address & ~std::uintptr_t{kBlockBytes - 1})->tree;
}

NodeId Tree::NewRecord(NodeKind kind, Namespace ns) {
  const NodeId id = next_record_;
  // Numbers with kTextBit belong to text nodes, so those of records must stay below it.
  if (id >= kTextBit) throw std::length_error("the document has too many nodes");
  if ((id >> kRecordBits) == blocks_.size()) {
    static_assert(alignof(RecordBlock) == detail::TreeMemory::kBlockAlignment);
    // blocks_ gets one entry at a time even when a group was allocated; the rest of the group
    // waits at next_block_. A text size of 0 gives groups of one block.
    if (spare_blocks_ == 0) {
      // A large document's blocks come several at a time: an aligned piece costs the heap up to
      // an alignment's worth of room before it.
      spare_blocks_ =
          std::clamp<std::size_t>(memory_.text_size() / kTextPerBlockGroup, 1, kMaxBlockGroup);
      next_block_ = static_cast<RecordBlock*>(
          memory_.Allocate(spare_blocks_ * sizeof(RecordBlock), alignof(RecordBlock)));
    }
    blocks_.push_back(::new (next_block_++) RecordBlock);
    --spare_blocks_;
    blocks_.back()->tree = this;
  }
  Element& r = record(id);
  // Allocate returns uninitialised memory, so this is what sets the links to kNoNode and the
  // counts and flags to zero.
  r = Element();
  r.kind_ns_ =
      static_cast<std::uint8_t>(static_cast<unsigned>(kind) | (static_cast<unsigned>(ns) << 3));
  next_record_ = NextRecordId(id);
  return id;
}

std::string_view Tree::text(NodeId text_node) const {
  const TextRecord& t = texts_[text_node & ~kTextBit];
  return strings_.Get(t.data, t.size & ~kRoomBit);
}

std::string_view Tree::comment_data(NodeId comment) const {
  const Element& r = record(comment);
  return strings_.Get(r.payload_, r.name_);
}

DoctypeView Tree::doctype(NodeId doctype) const {
  const DoctypeRecord& d = doctypes_[record(doctype).payload_];
  return {strings_.Get(d.strings[0], d.sizes[0]), strings_.Get(d.strings[1], d.sizes[1]),
          strings_.Get(d.strings[2], d.sizes[2])};
}

// Up to 16 bytes, the two words and the size determine the name, so a hit needs no comparison of
// the text: a name of 10 bytes has bytes 0 to 7 in head and 2 to 9 in tail. Longer names may
// differ in between and go past the cache.
NameId Tree::InternName(std::string_view text) {
  if (text.size() > 16) return InternUncached(text);
  const detail::NameWords words = detail::WordsOf(text);
  const auto size = static_cast<std::uint32_t>(text.size());
  // The top eight bits of the product choose one of 256 entries. A name that misses takes the
  // entry over from whatever was there.
  CachedName& cached =
      name_cache_[((words.head ^ words.tail) * 0x9E3779B97F4A7C15ULL + size) >> 56];
  // An unused entry is all zeros, just like the words and size of the empty name; only the id
  // tells them apart.
  if (cached.head == words.head && cached.tail == words.tail && cached.size == size &&
      cached.id != names::kNoName) {
    return cached.id;
  }
  cached = {words.head, words.tail, size, InternUncached(text)};
  return cached.id;
}

NameId Tree::InternUncached(std::string_view text) {
  if (const NameId known = FindKnownName(text); known != names::kNoName) return known;
  return InternExtraName(text);
}

// A hash table with linear probing: slots hold NameIds, and the first kNoName slot ends a search.
// The slot count stays a power of two for the mask, and at least half the slots are free on entry,
// so the search ends. New ids follow the known names in order of first use.
NameId Tree::InternExtraName(std::string_view text) {
  if (extra_name_slots_.empty()) extra_name_slots_.assign(64, names::kNoName);
  std::size_t mask = extra_name_slots_.size() - 1;
  std::size_t slot = detail::HashBytes(text) & mask;
  while (extra_name_slots_[slot] != names::kNoName) {
    if (name_text(extra_name_slots_[slot]) == text) return extra_name_slots_[slot];
    slot = (slot + 1) & mask;
  }
  const NameId id = static_cast<NameId>(names::kKnownNameCount + extra_names_.size());
  const auto size = static_cast<std::uint32_t>(text.size());
  extra_names_.push_back(strings_.Get(strings_.Add(text), size));
  extra_name_slots_[slot] = id;
  // The 33rd extra name makes 66 exceed 64, so the table grows to 128 slots. A name's slot depends
  // on the mask, so all names are placed again, the new one included; they are distinct, so no
  // text is compared.
  if (extra_names_.size() * 2 > extra_name_slots_.size()) {
    extra_name_slots_.assign(extra_name_slots_.size() * 2, names::kNoName);
    mask = extra_name_slots_.size() - 1;
    for (std::size_t i = 0; i < extra_names_.size(); ++i) {
      std::size_t s = detail::HashBytes(extra_names_[i]) & mask;
      while (extra_name_slots_[s] != names::kNoName) s = (s + 1) & mask;
      extra_name_slots_[s] = static_cast<NameId>(names::kKnownNameCount + i);
    }
  }
  return id;
}

// Returns the index of the first attribute, not of the count record. For 70000 attributes, with
// the table at 100 items, item 100 holds the count and the attributes start at 101, where
// AttributeCount looks one item back.
std::uint32_t Tree::NewAttributeList(std::uint32_t count, std::uint16_t& count_field) {
  if (count < kManyAttributes) {
    count_field = static_cast<std::uint16_t>(count);
    return attributes_.Grow(count);
  }
  const std::uint32_t first = attributes_.Grow(count + 1);
  attributes_[first].value_size = count;
  count_field = kManyAttributes;
  return first + 1;
}

std::uint32_t Tree::AttributeCount(const Element& element) const {
  return element.attribute_count_ == kManyAttributes ? attributes_[element.payload_ - 1].value_size
                                                     : element.attribute_count_;
}

// The attribute slots are reserved together and stay zeroed until the caller fills them with
// SetAttribute.
NodeId Tree::CreateElement(Namespace ns, NameId name, std::uint32_t attribute_count) {
  const NodeId id = NewRecord(NodeKind::element, ns);
  Element& r = record(id);
  r.name_ = name;
  if (attribute_count != 0) r.payload_ = NewAttributeList(attribute_count, r.attribute_count_);
  if (ns == Namespace::html && name == names::kTemplate) {
    // The contents take the next number: see template_contents().
    record(NewRecord(NodeKind::document_fragment, Namespace::html)).payload_ = id;
  }
  return id;
}

void Tree::SetAttribute(NodeId element, std::uint32_t index, NameId name, AttributeNamespace ns,
                        std::string_view value, std::uint32_t offset) {
  AttributeRecord& a = attributes_[record(element).payload_ + index];
  a.name = name | (static_cast<std::uint32_t>(ns) << 30);
  a.value = strings_.Add(value);
  a.value_size = static_cast<std::uint32_t>(value.size());
  if (record_offsets_) [[unlikely]] {
    SetAttributeOffset(record(element).payload_ + index, offset);
  }
}

void Tree::SetAttributeOffset(std::uint32_t slot, std::uint32_t offset) {
  // Resizing to the whole attribute table covers the slots reserved so far in one go; those
  // without an offset yet read as kNoOffset.
  if (slot >= attribute_offsets_.size()) attribute_offsets_.resize(attributes_.size(), kNoOffset);
  attribute_offsets_[slot] = offset;
}

// The clone gets no children, and the clone of a template gets new, empty contents.
NodeId Tree::CloneElement(NodeId original) {
  const Element source = record(original);
  const NodeId id = CreateElement(source.ns(), source.name_, 0);
  Element& r = record(id);
  r.payload_ = source.payload_;  // attribute lists never change once shared
  r.attribute_count_ = source.attribute_count_;
  // kAttributeRoom is left out, since two elements sharing a list must not both claim the free
  // slots behind it.
  r.flags_ = source.flags_ & kHtmlIntegrationPoint;
  return id;
}

bool Tree::HasAttribute(NodeId element, NameId name) const {
  const Element& r = record(element);
  const std::uint32_t count = AttributeCount(r);
  for (std::uint32_t i = 0; i < count; ++i) {
    if ((attributes_[r.payload_ + i].name & kAttributeNameMask) == name) return true;
  }
  return false;
}

// Does not look for an attribute of the same name; HasAttribute does. Say a list of two has other
// lists after it: the third attribute moves it to four new slots, the fourth fills the last of
// them, and the fifth extends the list only if it still ends the table, else moves it to eight
// slots.
void Tree::AppendAttribute(NodeId element, NameId name, AttributeNamespace ns,
                           std::string_view value, std::uint32_t offset) {
  Element& r = record(element);
  const std::uint32_t count = AttributeCount(r);
  const std::uint32_t new_count = count + 1;
  const bool has_count_record = r.attribute_count_ == kManyAttributes;
  const bool needs_count_record = new_count >= kManyAttributes;
  // The room is not stored: the flag means that the list has std::bit_ceil(count) slots.
  const std::uint32_t room = (r.flags_ & kAttributeRoom) ? std::bit_ceil(count) : count;
  // A list that needs a count record and has none moves; one with a record it does not need
  // yet (a list with room) keeps it.
  if (count != 0 && (has_count_record || !needs_count_record) &&
      (new_count <= room || r.payload_ + count == attributes_.size())) {
    if (new_count > room) {
      attributes_.Grow(1);
      // After growing by one the rule no longer holds: a list of five in five slots would claim
      // eight.
      r.flags_ &= static_cast<std::uint8_t>(~kAttributeRoom);
    }
  } else {
    // Move the list to the end with room to double, so that repeated additions cost O(1) each.
    const std::uint32_t new_room = std::bit_ceil(new_count);
    const std::uint32_t old_first = r.payload_;
    std::uint16_t count_field = 0;
    const std::uint32_t first = NewAttributeList(new_room, count_field);
    for (std::uint32_t i = 0; i < count; ++i) {
      attributes_[first + i] = attributes_[old_first + i];
      if (record_offsets_) {
        const std::uint32_t moved = old_first + i < attribute_offsets_.size()
                                        ? attribute_offsets_[old_first + i]
                                        : kNoOffset;
        SetAttributeOffset(first + i, moved);
      }
    }
    r.payload_ = first;
    r.attribute_count_ = count_field;
    r.flags_ |= kAttributeRoom;
  }
  // For a moved list the count is still the number of slots reserved, so the real one must replace
  // it.
  if (r.attribute_count_ == kManyAttributes) {
    attributes_[r.payload_ - 1].value_size = new_count;
  } else {
    r.attribute_count_ = static_cast<std::uint16_t>(new_count);
  }
  SetAttribute(element, count, name, ns, value, offset);
}

NodeId Tree::CreateComment(std::string_view data) {
  const NodeId id = NewRecord(NodeKind::comment, Namespace::html);
  Element& r = record(id);
  r.payload_ = strings_.Add(data);
  r.name_ = static_cast<std::uint32_t>(data.size());
  return id;
}

NodeId Tree::CreateDoctype(std::string_view name, std::string_view public_id,
                           std::string_view system_id) {
  const NodeId id = NewRecord(NodeKind::doctype, Namespace::html);
  DoctypeRecord d{};
  const std::string_view parts[3] = {name, public_id, system_id};
  for (int i = 0; i < 3; ++i) {
    d.strings[i] = strings_.Add(parts[i]);
    d.sizes[i] = static_cast<std::uint32_t>(parts[i].size());
  }
  record(id).payload_ = static_cast<std::uint32_t>(doctypes_.size());
  doctypes_.push_back(d);
  return id;
}

// Sets the forward link only; the caller mends the link back from next.
void Tree::SetNext(NodeId node, NodeId next) {
  if (IsText(node)) {
    texts_[node & ~kTextBit].next = next;
  } else {
    record(node).next_sibling_ = next;
  }
}

// Appends when reference is kNoNode. The child must not be in a list already, as its old
// neighbours are not updated. The reference cannot be a text node, because the node before it
// could not be found.
void Tree::InsertBefore(NodeId parent, NodeId child, NodeId reference) {
  assert(!IsText(reference));
  Element& p = record(parent);
  const NodeId previous = reference != kNoNode ? record(reference).prev_sibling_ : p.last_child_;
  if (IsText(child)) {
    texts_[child & ~kTextBit].next = reference;
  } else {
    Element& c = record(child);
    c.parent_ = parent;
    c.prev_sibling_ = previous;
    c.next_sibling_ = reference;
  }
  if (previous != kNoNode) {
    SetNext(previous, child);
  } else {
    p.first_child_ = child;
  }
  if (reference != kNoNode) {
    record(reference).prev_sibling_ = child;
  } else {
    p.last_child_ = child;
  }
}

// Takes a record, not a text node, out of its parent together with everything below it. Does
// nothing for a node without a parent.
void Tree::Detach(NodeId child) {
  Element& c = record(child);
  if (c.parent_ == kNoNode) return;
  Element& p = record(c.parent_);
  if (c.prev_sibling_ != kNoNode) {
    SetNext(c.prev_sibling_, c.next_sibling_);
  } else {
    p.first_child_ = c.next_sibling_;
  }
  // If the next sibling is a text node there is no link back to mend.
  if (c.next_sibling_ == kNoNode) {
    p.last_child_ = c.prev_sibling_;
  } else if (!IsText(c.next_sibling_)) {
    record(c.next_sibling_).prev_sibling_ = c.prev_sibling_;
  }
  c.parent_ = kNoNode;
  c.prev_sibling_ = kNoNode;
  c.next_sibling_ = kNoNode;
}

// Puts the children after those that to already has. The links between them stay as they are, but
// each record needs its new parent. Text nodes that meet at the seam are not joined.
void Tree::MoveChildren(NodeId from, NodeId to) {
  Element& f = record(from);
  const NodeId first = f.first_child_;
  if (first == kNoNode) return;
  for (NodeId n = first; n != kNoNode; n = next_sibling(n)) {
    if (!IsText(n)) record(n).parent_ = to;
  }
  Element& t = record(to);
  if (!IsText(first)) record(first).prev_sibling_ = t.last_child_;
  if (t.last_child_ != kNoNode) {
    SetNext(t.last_child_, first);
  } else {
    t.first_child_ = first;
  }
  t.last_child_ = f.last_child_;
  f.first_child_ = kNoNode;
  f.last_child_ = kNoNode;
}

void Tree::RemoveChildren(NodeId parent) {
  Element& p = record(parent);
  for (NodeId n = p.first_child_; n != kNoNode;) {
    // Must be read before the links are cleared, or the walk would stop after the first child.
    const NodeId next = next_sibling(n);
    if (IsText(n)) {
      texts_[n & ~kTextBit].next = kNoNode;
    } else {
      Element& c = record(n);
      c.parent_ = kNoNode;
      c.prev_sibling_ = kNoNode;
      c.next_sibling_ = kNoNode;
    }
    n = next;
  }
  p.first_child_ = kNoNode;
  p.last_child_ = kNoNode;
}

// Joins the text to a text node just before the place, if there is one, so that text arriving in
// parts makes one node.
void Tree::InsertText(NodeId parent, NodeId reference, std::string_view text) {
  if (text.empty()) return;
  const NodeId previous =
      reference != kNoNode ? record(reference).prev_sibling_ : record(parent).last_child_;
  if (IsText(previous)) {
    TextRecord& t = texts_[previous & ~kTextBit];
    const std::uint32_t size = t.size & ~kRoomBit;
    // With the room bit, a text of 5 bytes has room for 8, so 2 more fit where it is. Without the
    // bit it has no spare bytes.
    std::uint32_t capacity = (t.size & kRoomBit) ? std::bit_ceil(size) : size;
    t.data = strings_.Append(t.data, size, capacity, text);
    // The room bit matters for strings in chunks, whose room is std::bit_ceil(size).
    const auto new_size = static_cast<std::uint32_t>(size + text.size());
    t.size = new_size | (capacity != new_size ? kRoomBit : 0);
    return;
  }
  // The length shares its field with the room bit and must stay below it.
  if (text.size() >= kRoomBit) throw std::length_error("a text of the document is too long");
  const std::uint32_t index =
      texts_.PushBack({kNoNode, strings_.Add(text), static_cast<std::uint32_t>(text.size())});
  if (index >= kTextBit) throw std::length_error("the document has too many text nodes");
  InsertBefore(parent, index | kTextBit, reference);
}

void Tree::AppendTextCopy(NodeId parent, NodeId source) {
  // A node of its own even next to a text node, as a DOM clone is: so a copy never copies text.
  const TextRecord& t = texts_[source & ~kTextBit];
  // The copy shares the source's bytes but not its room: without the bit, an append to the copy
  // does not count on the spare bytes behind them.
  const std::uint32_t index = texts_.PushBack({kNoNode, t.data, t.size & ~kRoomBit});
  if (index >= kTextBit) throw std::length_error("the document has too many text nodes");
  InsertBefore(parent, index | kTextBit, kNoNode);
}

// Only the record is new; the data is shared with the source.
NodeId Tree::CloneComment(NodeId source) {
  const Element r = record(source);
  const NodeId id = NewRecord(NodeKind::comment, Namespace::html);
  record(id).payload_ = r.payload_;
  record(id).name_ = r.name_;
  return id;
}

// Lets a walk upwards leave a template's contents: from the fragment it goes on to the template
// element, whose number CreateElement put in payload_. The node must be a record, as text nodes
// know no parent.
NodeId Tree::ParentOrHost(NodeId node) const {
  const Element& r = record(node);
  return r.kind() == NodeKind::document_fragment ? r.payload_ : r.parent_;
}

}  // namespace htmldoc
