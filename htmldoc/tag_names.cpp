#include "htmldoc/tag_names.h"

#include <array>
#include <bit>
#include <cstddef>
#include <functional>
#include <vector>

namespace htmldoc {
namespace {

constexpr std::string_view kTexts[] = {"",
#define HTMLDOC_NAME_TEXT(identifier, text) text,
                                       HTMLDOC_KNOWN_NAMES(HTMLDOC_NAME_TEXT)
#undef HTMLDOC_NAME_TEXT
};
static_assert(std::size(kTexts) == names::kKnownNameCount);

// An open-addressing table over the known names, built once: the lookup runs for every tag.
class KnownNameIndex {
 public:
  KnownNameIndex() : slots_(kSlotCount, names::kNoName) {
    for (NameId id = 1; id < names::kKnownNameCount; ++id) {
      std::size_t slot = Hash(kTexts[id]) & (kSlotCount - 1);
      while (slots_[slot] != names::kNoName) slot = (slot + 1) & (kSlotCount - 1);
      slots_[slot] = id;
    }
  }

  NameId Find(std::string_view text) const {
    std::size_t slot = Hash(text) & (kSlotCount - 1);
    for (;;) {
      const NameId id = slots_[slot];
      if (id == names::kNoName || kTexts[id] == text) return id;
      slot = (slot + 1) & (kSlotCount - 1);
    }
  }

 private:
  static constexpr std::size_t kSlotCount = std::bit_ceil(std::size_t{names::kKnownNameCount} * 4);
  static std::size_t Hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

  std::vector<NameId> slots_;
};

const KnownNameIndex& Index() {
  static const KnownNameIndex index;
  return index;
}

}  // namespace

std::string_view KnownNameText(NameId id) {
  return id < names::kKnownNameCount ? kTexts[id] : std::string_view();
}

NameId FindKnownName(std::string_view text) { return Index().Find(text); }

}  // namespace htmldoc
