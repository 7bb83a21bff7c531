// The longest-match lookup over the generated table of named character references.
#include "htmldoc/tokenizer/named_character_references.h"

#include <algorithm>
#include <iterator>

namespace htmldoc::detail {
namespace {

constexpr NamedCharacterReference kTable[] = {
#include "htmldoc/tokenizer/named_character_references.inc"
};

}  // namespace

const NamedCharacterReference* LongestNamedCharacterReference(std::string_view text) {
  // [first, last) holds the entries whose names start with text's first k characters. In byte
  // order the entry equal to those k characters (if any) comes first, so each step narrows the
  // range by the k-th character with two binary searches and checks the range's first entry.
  const NamedCharacterReference* first = std::begin(kTable);
  const NamedCharacterReference* last = std::end(kTable);
  const NamedCharacterReference* best = nullptr;
  for (std::size_t k = 0; k < text.size() && first != last; ++k) {
    const char c = text[k];
    first = std::lower_bound(first, last, c, [k](const NamedCharacterReference& entry, char ch) {
      return entry.name_size <= k || entry.name_bytes[k] < ch;
    });
    last = std::upper_bound(first, last, c, [k](char ch, const NamedCharacterReference& entry) {
      return ch < entry.name_bytes[k];
    });
    if (first != last && first->name_size == k + 1) best = first;
  }
  return best;
}

}  // namespace htmldoc::detail
