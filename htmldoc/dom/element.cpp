/*
 * Answers what an element cannot tell from its own record, by reading its tree's tables. The tree
 * is found from the record's address, so these methods work on a record in its tree and not on a
 * copy of one. Nothing here changes the tree.
 */
#include "htmldoc/dom/element.h"

#include "htmldoc/dom/tree.h"

namespace htmldoc {
namespace {

// An attribute record's name has the NameId in its low 30 bits and the AttributeNamespace in the
// top two.
constexpr std::uint32_t kAttributeNameMask = (std::uint32_t{1} << 30) - 1;

}  // namespace

const Tree& Element::tree() const { return Tree::TreeOf(*this); }

std::string_view Element::local_name() const { return tree().name_text(name_); }

std::size_t Element::attribute_count() const { return tree().AttributeCount(*this); }

AttributeView Element::attribute(std::size_t index) const {
  const Tree& t = tree();
  const Tree::AttributeRecord& a = t.attribute_record(*this, index);
  return {t.name_text(a.name & kAttributeNameMask), t.strings_.Get(a.value, a.value_size)};
}

AttributeNamespace Element::attribute_namespace(std::size_t index) const {
  return static_cast<AttributeNamespace>(tree().attribute_record(*this, index).name >> 30);
}

std::optional<std::uint32_t> Element::attribute_offset(std::size_t index) const {
  const Tree& t = tree();
  const std::size_t slot = payload_ + index;
  // The table of offsets grows only when an offset is set, so it may be shorter than the attribute
  // table; a slot past its end has no offset.
  if (!t.record_offsets_ || slot >= t.attribute_offsets_.size() ||
      t.attribute_offsets_[slot] == Tree::kNoOffset) {
    return std::nullopt;
  }
  return t.attribute_offsets_[slot];
}

NameId Element::attribute_name_id(std::size_t index) const {
  return tree().attribute_record(*this, index).name & kAttributeNameMask;
}

std::optional<std::string_view> Element::FindAttribute(std::string_view name) const {
  const Tree& t = tree();
  const std::uint32_t count = t.AttributeCount(*this);
  for (std::uint32_t i = 0; i < count; ++i) {
    const Tree::AttributeRecord& a = t.attribute_record(*this, i);
    if (t.name_text(a.name & kAttributeNameMask) == name) {
      return t.strings_.Get(a.value, a.value_size);
    }
  }
  return std::nullopt;
}

}  // namespace htmldoc
