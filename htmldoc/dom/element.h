// One element of a parsed document, as the tree stores it: 32 bytes, links as node numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

#include "htmldoc/dom/tag_names.h"

namespace htmldoc {

class Tree;

// A node's number in its tree; kNoNode is none.
using NodeId = std::uint32_t;
inline constexpr NodeId kNoNode = 0;

enum class Namespace : std::uint8_t { html, svg, mathml };

// The namespace of an attribute after the HTML Standard's "adjust foreign attributes"
// (https://html.spec.whatwg.org/multipage/parsing.html#adjust-foreign-attributes).
enum class AttributeNamespace : std::uint8_t { none, xlink, xml, xmlns };

enum class NodeKind : std::uint8_t { document, document_fragment, doctype, element, comment, text };

// name is the qualified name as written after adjustment ("href", "xlink:href", "viewBox").
struct AttributeView {
  std::string_view name;
  std::string_view value;
};

// An element. The document, template contents (document fragments), the DOCTYPE and comments use
// the same record, told apart by kind(); the element accessors are meaningful for elements only.
// A record finds its tree through the aligned block it lives in (see Tree), so it holds no pointer.
class Element {
 public:
  NodeKind kind() const { return static_cast<NodeKind>(kind_ns_ & 7); }
  Namespace ns() const { return static_cast<Namespace>(kind_ns_ >> 3); }
  NameId name_id() const { return name_; }
  std::string_view local_name() const;

  bool IsHtml(NameId name) const { return name_ == name && ns() == Namespace::html; }
  bool Is(Namespace ns, NameId name) const { return name_ == name && this->ns() == ns; }

  std::size_t attribute_count() const;
  // Attributes in source order, 0 <= index < attribute_count().
  AttributeView attribute(std::size_t index) const;
  AttributeNamespace attribute_namespace(std::size_t index) const;
  NameId attribute_name_id(std::size_t index) const;
  // Where the attribute's name starts in the parsed text, in bytes, for a tree that records
  // offsets (Tree::RecordAttributeOffsets); else nullopt.
  std::optional<std::uint32_t> attribute_offset(std::size_t index) const;
  // The value of the attribute whose qualified name is name (compared exactly), if any.
  std::optional<std::string_view> FindAttribute(std::string_view name) const;

  NodeId parent() const { return parent_; }
  NodeId first_child() const { return first_child_; }
  NodeId last_child() const { return last_child_; }
  NodeId previous_sibling() const { return prev_sibling_; }
  NodeId next_sibling() const { return next_sibling_; }

  const Tree& tree() const;
  // ElementFlag bits (see tree.h).
  std::uint8_t flags() const { return flags_; }

 private:
  friend class Tree;

  // No member initialisers, so that a block of records is not written before its records are
  // made; Element() is all zeros: no links, no name, no attributes.
  NodeId parent_;
  NodeId first_child_;
  NodeId last_child_;
  NodeId prev_sibling_;
  NodeId next_sibling_;
  // Elements: the local name. Comments: the data's length.
  NameId name_;
  // Elements: the index of the first attribute. Comments: the data's handle. DOCTYPE: the index
  // of its identifiers. Template contents: the template element.
  std::uint32_t payload_;
  // kManyAttributes: the count is in the record before the first attribute.
  std::uint16_t attribute_count_;
  std::uint8_t kind_ns_;  // NodeKind in bits 0-2, Namespace in bits 3-4
  std::uint8_t flags_;    // ElementFlag bits, for the tree builder
};
static_assert(sizeof(Element) == 32);
static_assert(std::is_trivially_default_constructible_v<Element>);

}  // namespace htmldoc
