// The repeated-attribute check of the tokenizer: a tag with very many attributes must not make it
// quadratic (https://html.spec.whatwg.org/multipage/parsing.html#attribute-name-state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "htmldoc/tokenizer/gathered_text.h"

namespace htmldoc::detail {

// The names of one tag's attributes, over the vector that gathers them and the buffer of their
// copies. Few attributes are compared one by one; past kLinearLimit their indices go into an
// ordered set, which keeps every check logarithmic whatever the names are (a hash table could be
// flooded with colliding names).
class AttributeNameSet {
 public:
  AttributeNameSet(const std::vector<GatheredAttribute>& attributes, const std::string& copies)
      : attributes_(attributes), copies_(copies), indices_(NameLess{this}) {}
  AttributeNameSet(const AttributeNameSet&) = delete;
  AttributeNameSet& operator=(const AttributeNameSet&) = delete;

  // False when the last attribute's name equals an earlier attribute's name (the caller then
  // removes the last one); true otherwise, and the name is remembered. Between two calls the
  // vector grows by exactly one attribute, or loses the last one after a false.
  bool AddLast();
  // Forgets every name, for the next tag.
  void Clear();

 private:
  static constexpr std::size_t kLinearLimit = 16;

  std::string_view Name(std::size_t index) const { return attributes_[index].name.View(copies_); }

  struct NameLess {
    const AttributeNameSet* set;
    bool operator()(std::uint32_t a, std::uint32_t b) const { return set->Name(a) < set->Name(b); }
  };

  const std::vector<GatheredAttribute>& attributes_;
  const std::string& copies_;
  std::set<std::uint32_t, NameLess> indices_;  // empty while the tag has few attributes
};

}  // namespace htmldoc::detail
