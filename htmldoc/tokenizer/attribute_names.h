// The repeated-attribute check of the tokenizer: a tag with very many attributes must not make it
// quadratic (https://html.spec.whatwg.org/multipage/parsing.html#attribute-name-state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "htmldoc/tokenizer/token.h"

namespace htmldoc::detail {

// The names of one tag's attributes, over the vector that holds them. Few attributes are compared
// one by one; past kLinearLimit their indices go into an ordered set, which keeps every check
// logarithmic whatever the names are (a hash table could be flooded with colliding names).
class AttributeNameSet {
 public:
  explicit AttributeNameSet(const std::vector<Attribute>& attributes)
      : attributes_(attributes), indices_(NameLess{&attributes}) {}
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

  struct NameLess {
    const std::vector<Attribute>* attributes;
    bool operator()(std::uint32_t a, std::uint32_t b) const {
      return (*attributes)[a].name < (*attributes)[b].name;
    }
  };

  const std::vector<Attribute>& attributes_;
  std::set<std::uint32_t, NameLess> indices_;  // empty while the tag has few attributes
};

}  // namespace htmldoc::detail
