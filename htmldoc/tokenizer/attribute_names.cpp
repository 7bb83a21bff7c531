// The repeated-attribute check: linear for few attributes, an ordered set of indices beyond.
#include "htmldoc/tokenizer/attribute_names.h"

namespace htmldoc::detail {

bool AttributeNameSet::AddLast() {
  const std::size_t last = attributes_.size() - 1;
  if (attributes_.size() <= kLinearLimit) {
    const std::string_view name = Name(last);
    for (std::size_t i = 0; i < last; ++i) {
      if (Name(i) == name) return false;
    }
    return true;
  }
  if (indices_.empty()) {
    for (std::uint32_t i = 0; i < last; ++i) indices_.insert(i);
  }
  return indices_.insert(static_cast<std::uint32_t>(last)).second;
}

void AttributeNameSet::Clear() { indices_.clear(); }

}  // namespace htmldoc::detail
