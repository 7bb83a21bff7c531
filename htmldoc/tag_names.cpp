#include "htmldoc/tag_names.h"

#include <array>
#include <bit>
#include <cstddef>

#include "htmldoc/tree_hash.h"

namespace htmldoc {
namespace {

constexpr std::string_view kTexts[] = {"",
#define HTMLDOC_NAME_TEXT(identifier, text) text,
                                       HTMLDOC_KNOWN_NAMES(HTMLDOC_NAME_TEXT)
#undef HTMLDOC_NAME_TEXT
};
static_assert(std::size(kTexts) == names::kKnownNameCount);

// An open-addressing table over the known names, built at compile time; a slot holds what a
// lookup compares, so that a lookup reads one slot per probe. It holds the known names only, so
// a page cannot crowd it.
struct Slot {
  std::uint64_t head = 0;
  std::uint32_t size = 0;
  NameId id = names::kNoName;
};

constexpr std::size_t kSlotCount = 1024;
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

}  // namespace

std::string_view KnownNameText(NameId id) {
  return id < names::kKnownNameCount ? kTexts[id] : std::string_view();
}

NameId FindKnownName(std::string_view text) {
  const detail::NameWords words = detail::WordsOf(text);
  std::size_t slot = detail::QuickNameHash(words, text.size()) & (kSlotCount - 1);
  for (;; slot = (slot + 1) & (kSlotCount - 1)) {
    const Slot& s = kSlots[slot];
    if (s.id == names::kNoName) return names::kNoName;
    if (s.size == text.size() && s.head == words.head &&
        (text.size() <= 8 || kTexts[s.id] == text)) {
      return s.id;
    }
  }
}

}  // namespace htmldoc
