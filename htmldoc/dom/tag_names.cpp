/*
 * Translates between known names and their ids through tables computed at compile time. BuildSlots
 * and FindKnownName must hash and probe in the same way: a lookup stops at the first empty slot,
 * so a name placed by any other rule would not be found.
 */
#include "htmldoc/dom/tag_names.h"

#include <array>
#include <bit>
#include <cstddef>

#include "htmldoc/dom/hash.h"
#include "textutil/ascii.h"

namespace htmldoc {
namespace {

constexpr const std::string_view (&kTexts)[names::kKnownNameCount] = detail::kKnownNameTexts;

// An open-addressing table over the known names, built at compile time; a slot holds what a
// lookup compares, so that a lookup reads one slot per probe. It holds the known names only, so
// a page cannot crowd it.
struct Slot {
  std::uint64_t head = 0;
  std::uint32_t size = 0;
  NameId id = names::kNoName;
};

constexpr std::size_t kSlotCount = 1024;
// At most a third of the slots are used. This keeps probe runs short and guarantees the empty slot
// that ends the search for an unknown name.
static_assert(kSlotCount >= 3 * names::kKnownNameCount);

constexpr std::array<Slot, kSlotCount> BuildSlots() {
  std::array<Slot, kSlotCount> slots{};
  for (NameId id = 1; id < names::kKnownNameCount; ++id) {
    std::size_t slot = detail::QuickNameHash(kTexts[id]) & (kSlotCount - 1);
    while (slots[slot].id != names::kNoName) slot = (slot + 1) & (kSlotCount - 1);
    slots[slot] = {detail::WordsOf(kTexts[id]).head, static_cast<std::uint32_t>(kTexts[id].size()),
                   id};
  }
  return slots;
}

constexpr std::array<Slot, kSlotCount> kSlots = BuildSlots();

constexpr std::size_t kMaxKnownNameSize = [] {
  std::size_t size = 0;
  for (const std::string_view text : kTexts) size = text.size() > size ? text.size() : size;
  return size;
}();

// Rows are as wide as the longest name, which leaves that one no terminator, so a row must be read
// with the size from kTexts.
struct UpperTexts {
  char text[names::kKnownNameCount][kMaxKnownNameSize];
};

constexpr UpperTexts kUpperTexts = [] {
  UpperTexts upper{};
  for (NameId id = 0; id < names::kKnownNameCount; ++id) {
    for (std::size_t i = 0; i < kTexts[id].size(); ++i) {
      const char c = kTexts[id][i];
      upper.text[id][i] = textutil::ToAsciiUpper(c);
    }
  }
  return upper;
}();

}  // namespace

std::string_view KnownNameUpperText(NameId id) {
  // An id past the known names has no row here and gives an empty view.
  if (id >= names::kKnownNameCount) return {};
  return {kUpperTexts.text[id], kTexts[id].size()};
}

NameId FindKnownName(std::string_view text) {
  const detail::NameWords words = detail::WordsOf(text);
  std::size_t slot = detail::QuickNameHash(words, text.size()) & (kSlotCount - 1);
  for (;; slot = (slot + 1) & (kSlotCount - 1)) {
    const Slot& s = kSlots[slot];
    if (s.id == names::kNoName) return names::kNoName;
    // Up to eight bytes, head and size settle the match, because head holds the whole name. Longer
    // names can share both, as "abcdefghij" and "abcdefghxy" would, so their full texts are
    // compared.
    if (s.size == text.size() && s.head == words.head &&
        (text.size() <= 8 || kTexts[s.id] == text)) {
      return s.id;
    }
  }
}

}  // namespace htmldoc
