// The node tree of a parsed document (https://dom.spec.whatwg.org/#trees): the document, its
// DOCTYPE, elements, text and comments, template contents as fragments of their own. Nodes are
// numbers; elements live in 32-byte records, text nodes in 12-byte ones, strings in an arena.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "htmldoc/dom/element.h"
#include "htmldoc/dom/memory.h"
#include "htmldoc/dom/segmented_vector.h"
#include "htmldoc/dom/string_arena.h"
#include "htmldoc/dom/tag_names.h"

namespace htmldoc {

struct DoctypeView {
  std::string_view name;
  std::string_view public_id;
  std::string_view system_id;
};

// Bits of an element the tree builder keeps on it so that its questions cost O(1).
enum ElementFlag : std::uint8_t {
  kInOpenElements = 1,        // on the stack of open elements
  kInFormattingList = 2,      // in the list of active formatting elements
  kHtmlIntegrationPoint = 4,  // a MathML annotation-xml that is an HTML integration point
  kAttributeRoom = 8          // the attribute list has room for std::bit_ceil(count) attributes
};

class Tree {
 public:
  static constexpr NodeId kDocument = 1;

  // text_size, the length of the text the tree is parsed from, sizes its memory (0 when unknown).
  explicit Tree(std::size_t text_size = 0);
  ~Tree();
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  // Reading.
  static bool IsText(NodeId node) { return (node & kTextBit) != 0; }
  NodeKind kind(NodeId node) const { return IsText(node) ? NodeKind::text : record(node).kind(); }
  // Every node but text nodes.
  const Element& element(NodeId node) const { return record(node); }
  NodeId first_child(NodeId node) const {
    return IsText(node) ? kNoNode : record(node).first_child_;
  }
  NodeId next_sibling(NodeId node) const {
    return IsText(node) ? texts_[node & ~kTextBit].next : record(node).next_sibling_;
  }
  std::string_view text(NodeId text_node) const;
  std::string_view comment_data(NodeId comment) const;
  DoctypeView doctype(NodeId doctype) const;
  // The document fragment holding a template element's contents.
  NodeId template_contents(NodeId template_element) const { return NextRecordId(template_element); }
  std::string_view name_text(NameId name) const {
    return name < names::kKnownNameCount ? detail::kKnownNameTexts[name]
                                         : extra_names_[name - names::kKnownNameCount];
  }

  // Building; the caller keeps the tree a tree (no cycles, children attached once).
  NameId InternName(std::string_view text);
  // A new element with room for attribute_count attributes, which SetAttribute fills.
  NodeId CreateElement(Namespace ns, NameId name, std::uint32_t attribute_count);
  // offset: where the attribute's name starts in the parsed text, kept when the tree records
  // offsets.
  void SetAttribute(NodeId element, std::uint32_t index, NameId name, AttributeNamespace ns,
                    std::string_view value, std::uint32_t offset = kNoOffset);
  // A new element with the name, namespace and attributes of original (a template gets empty
  // contents of its own).
  NodeId CloneElement(NodeId original);
  // Adds an attribute at the end of the element's list (the caller checks it is new).
  void AppendAttribute(NodeId element, NameId name, AttributeNamespace ns, std::string_view value,
                       std::uint32_t offset = kNoOffset);
  // From now on the tree keeps each attribute's offset (off at first: a table beside the
  // attributes, which listing links does without).
  void RecordAttributeOffsets() { record_offsets_ = true; }
  bool records_offsets() const { return record_offsets_; }
  static constexpr std::uint32_t kNoOffset = 0xFFFFFFFF;
  bool HasAttribute(NodeId element, NameId name) const;
  NodeId CreateComment(std::string_view data);
  NodeId CreateDoctype(std::string_view name, std::string_view public_id,
                       std::string_view system_id);

  // Inserts child (an element or a new text node) into parent before reference, or last when
  // reference is kNoNode. child must have no parent.
  void InsertBefore(NodeId parent, NodeId child, NodeId reference);
  void AppendChild(NodeId parent, NodeId child) { InsertBefore(parent, child, kNoNode); }
  // Removes an element (or comment) from its parent.
  void Detach(NodeId child);
  // Moves every child of from to the end of to's children.
  void MoveChildren(NodeId from, NodeId to);
  // Takes every child out of parent; they keep their own children and leave the tree.
  void RemoveChildren(NodeId parent);
  // Appends a text node with the text of source to parent's children, sharing source's string
  // (the copy's text has no room, so text added to either never reaches the other's), even
  // after a text node.
  void AppendTextCopy(NodeId parent, NodeId source);
  // A new comment with the data of source, shared.
  NodeId CloneComment(NodeId source);
  // Inserts text where InsertBefore would put a node: appended to the text node just before
  // that place if there is one
  // (https://html.spec.whatwg.org/multipage/parsing.html#insert-a-character), else as a new text
  // node.
  void InsertText(NodeId parent, NodeId reference, std::string_view text);

  bool HasFlag(NodeId element, ElementFlag flag) const {
    return (record(element).flags_ & flag) != 0;
  }
  void SetFlag(NodeId element, ElementFlag flag) { record(element).flags_ |= flag; }
  void ClearFlag(NodeId element, ElementFlag flag) {
    record(element).flags_ &= static_cast<std::uint8_t>(~flag);
  }
  // For template contents, the template element; for other nodes their parent.
  NodeId ParentOrHost(NodeId node) const;

  // How many records (all nodes but text nodes) the tree has made.
  std::size_t record_count() const { return next_record_ - (next_record_ >> kRecordBits) - 1; }
  // How many text nodes the tree has made.
  std::size_t text_count() const { return texts_.size(); }
  // The records in the order they were made: from kDocument, NextRecordId() up to record_end().
  NodeId record_end() const { return next_record_; }
  static NodeId NextRecordId(NodeId node) {
    return ((node + 1) & (kRecordsPerBlock - 1)) == 0 ? node + 2 : node + 1;
  }

 private:
  friend class Element;

  static constexpr NodeId kTextBit = NodeId{1} << 31;
  // Element records come in blocks of kBlockBytes aligned to kBlockBytes, so that a record finds
  // the block's header, and through it the tree, from its own address. Record 0 of each block is
  // the header's place, so no node number is a multiple of kRecordsPerBlock (and 0 is kNoNode).
  static constexpr unsigned kRecordBits = 9;  // 16 KiB blocks
  static constexpr std::uint32_t kRecordsPerBlock = std::uint32_t{1} << kRecordBits;
  static constexpr std::size_t kBlockBytes = kRecordsPerBlock * sizeof(Element);
  struct alignas(kBlockBytes) RecordBlock {
    const Tree* tree;
    char header_rest[sizeof(Element) - sizeof(const Tree*)];
    Element records[kRecordsPerBlock - 1];
  };
  static_assert(sizeof(RecordBlock) == kBlockBytes);

  struct TextRecord {
    NodeId next;
    detail::StringHandle data;
    std::uint32_t size;  // bit 31: the data has room to grow to std::bit_ceil(size)
  };
  static constexpr std::uint32_t kRoomBit = std::uint32_t{1} << 31;

  struct AttributeRecord {
    std::uint32_t name;  // NameId in bits 0-29, AttributeNamespace in bits 30-31
    detail::StringHandle value;
    std::uint32_t value_size;  // for the count record before a long list: the count
  };
  static constexpr std::uint16_t kManyAttributes = 0xFFFF;

  struct DoctypeRecord {
    detail::StringHandle strings[3];
    std::uint32_t sizes[3];
  };

  static const Tree& TreeOf(const Element& record);
  Element& record(NodeId node) {
    return blocks_[node >> kRecordBits]->records[(node & (kRecordsPerBlock - 1)) - 1];
  }
  const Element& record(NodeId node) const {
    return blocks_[node >> kRecordBits]->records[(node & (kRecordsPerBlock - 1)) - 1];
  }
  NodeId NewRecord(NodeKind kind, Namespace ns);
  NameId InternUncached(std::string_view text);
  NameId InternExtraName(std::string_view text);
  void SetNext(NodeId node, NodeId next);
  std::uint32_t AttributeCount(const Element& element) const;
  const AttributeRecord& attribute_record(const Element& element, std::size_t index) const {
    return attributes_[element.payload_ + static_cast<std::uint32_t>(index)];
  }
  // Where a new list of count attributes goes; a count record comes first when needed.
  std::uint32_t NewAttributeList(std::uint32_t count, std::uint16_t& count_field);

  // First, so that it outlives everything placed in it.
  detail::TreeMemory memory_;
  std::vector<RecordBlock*> blocks_;
  // Blocks taken from the memory and not yet used, from next_block_.
  static constexpr std::size_t kTextPerBlockGroup = 1024 * 1024;
  static constexpr std::size_t kMaxBlockGroup = 64;
  RecordBlock* next_block_ = nullptr;
  std::size_t spare_blocks_ = 0;
  NodeId next_record_ = 1;
  detail::SegmentedVector<TextRecord, 9> texts_{memory_};
  detail::SegmentedVector<AttributeRecord, 9> attributes_{memory_};
  // With record_offsets_, by the attributes' index: where each one's name starts (kNoOffset: not
  // known).
  bool record_offsets_ = false;
  std::vector<std::uint32_t> attribute_offsets_;
  [[gnu::cold, gnu::noinline]] void SetAttributeOffset(std::uint32_t slot, std::uint32_t offset);
  std::vector<DoctypeRecord> doctypes_;
  detail::StringArena strings_{memory_};
  // Names beyond the known ones: their text, by NameId - names::kKnownNameCount, and an
  // open-addressing index over them.
  std::vector<std::string_view> extra_names_;
  std::vector<NameId> extra_name_slots_;
  // Recently interned names of up to 16 bytes, compared by their words (which hold every byte):
  // small enough to stay in the processor's nearest cache. Colliding names only miss.
  struct CachedName {
    std::uint64_t head;
    std::uint64_t tail;
    std::uint32_t size;
    NameId id;
  };
  static constexpr std::size_t kNameCacheSize = 256;
  std::unique_ptr<CachedName[]> name_cache_;
};

}  // namespace htmldoc
