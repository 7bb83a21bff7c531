#include "linkcollect/collect_links.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <unordered_set>
#include <vector>

#include "linkcollect/absolute_url.h"
#include "linkcollect/link_kinds.h"
#include "textutil/ascii.h"

namespace linkcollect {
namespace detail {
namespace {

constexpr std::size_t kLongestTagName = [] {
  std::size_t longest = 0;
  for (const LinkElementRule& rule : kLinkElementRules)
    longest = std::max(longest, rule.tag_name.size());
  return longest;
}();

constexpr std::array<bool, 256> kFirstLetters = [] {
  std::array<bool, 256> first{};
  for (const LinkElementRule& rule : kLinkElementRules) {
    first[static_cast<unsigned char>(rule.tag_name[0])] = true;
  }
  return first;
}();

}  // namespace
}  // namespace detail

const LinkElementRule* LinkRule(std::string_view tag_name) {
  // Most elements have a name longer than any row's, or one that no row starts with: they are
  // ruled out before any comparison.
  if (tag_name.empty() || tag_name.size() > detail::kLongestTagName ||
      !detail::kFirstLetters[static_cast<unsigned char>(tag_name[0])]) {
    return nullptr;
  }
  for (const LinkElementRule& rule : kLinkElementRules) {
    if (rule.tag_name == tag_name) return &rule;
  }
  return nullptr;
}

std::optional<std::string_view> LinkAttribute(std::string_view tag_name,
                                              std::string_view body_attribute_name) {
  const LinkElementRule* rule = LinkRule(tag_name);
  if (rule == nullptr) return std::nullopt;
  return rule->attribute.empty() ? body_attribute_name : rule->attribute;
}

bool IsListedLink(std::string_view value) {
  return !value.starts_with('#') &&
         textutil::FindIgnoringAsciiCase(value, ".cgi") == std::string::npos;
}

// Not inlined into its callers: within the walk of its own, the element's calls (which the
// profile finds are nearly always the off-screen document's) are inlined instead.
[[gnu::noinline]] LinkList CollectLinks(const IHTMLDocument2& document,
                                        std::string_view page_address, AttributeFlags flags,
                                        std::string_view body_attribute_name,
                                        const std::function<bool()>& absolute_option,
                                        const std::function<void()>& message_pump,
                                        const LinkObserver& on_link) {
  LinkList list;
  const std::unique_ptr<IHTMLElementCollection> all = document.all();
  // For on_link: the links listed, told once the document has resolved them, in one question.
  struct Listed {
    const IHTMLElement* element;
    std::string_view attribute;
    LinkKind kind;
    std::string written;
    std::optional<SourcePosition> position;
  };
  std::vector<Listed> listed;
  const std::int32_t length = all->length();
  for (std::int32_t i = 0; i < length; ++i) {
    // A position without an element (the collection shrank while the pump ran) yields nothing.
    if (const IHTMLElement* element = all->item(i)) {
      std::string value;
      const LinkElementRule* rule = LinkRule(element->tagName());
      const std::string_view attribute = rule == nullptr           ? std::string_view()
                                         : rule->attribute.empty() ? body_attribute_name
                                                                   : rule->attribute;
      if (rule) value = element->getAttribute(attribute, flags).value_or(std::string());
      if (!value.empty()) {
        if (absolute_option()) value = GetAbsoluteURL(page_address, value);
        // An empty result of the resolver still passes both tests and is listed.
        if (IsListedLink(value)) {
          list.Append(std::move(value));
          if (on_link) {
            listed.push_back({element, attribute, rule->kind,
                              element->getAttribute(attribute, 0).value_or(std::string()),
                              element->attributePosition(attribute)});
          }
        }
      }
    }
    message_pump();
  }
  if (!listed.empty()) {
    std::vector<std::string> written;
    written.reserve(listed.size());
    for (const Listed& link : listed) written.push_back(link.written);
    std::vector<std::optional<std::string>> resolved =
        document.resolveURLs(written, AddressOrigin::markup);
    resolved.resize(listed.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
      const Listed& link = listed[i];
      on_link(FoundLink{*link.element, link.attribute, link.kind, link.written,
                        std::move(resolved[i]), link.position});
    }
  }
  return list;
}

namespace detail {
namespace {

// Whether some byte of the word is zero (exact, as a whole-word test).
constexpr bool HasZeroByte(std::uint64_t word) {
  return ((word - 0x0101010101010101ULL) & ~word & 0x8080808080808080ULL) != 0;
}

// Whether an entry comes back from the text form as itself: it holds no line break and no NUL.
// Eight bytes at a time: every entry of the list is read.
bool IsOneLine(const std::string& entry) {
  constexpr std::uint64_t kCarriageReturns = 0x0D0D0D0D0D0D0D0DULL;
  constexpr std::uint64_t kLineFeeds = 0x0A0A0A0A0A0A0A0AULL;
  const char* p = entry.data();
  std::size_t left = entry.size();
  for (; left >= 8; p += 8, left -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if (HasZeroByte(word) || HasZeroByte(word ^ kCarriageReturns) ||
        HasZeroByte(word ^ kLineFeeds)) {
      return false;
    }
  }
  for (; left != 0; ++p, --left) {
    if (*p == '\r' || *p == '\n' || *p == '\0') return false;
  }
  return true;
}

// An open-addressing set of the list's kept entries, by position: no allocation per entry, and
// each slot keeps 32 bits of its entry's hash, so that nearly only equal entries are compared.
// Slots are 8 bytes, for lists of fewer than 2^32 - 1 entries.
class KeptEntries {
 public:
  static constexpr std::size_t kMaxEntries = std::numeric_limits<std::uint32_t>::max() - 1;

  KeptEntries(const LinkList& list, std::size_t count) : list_(list) {
    std::size_t capacity = 16;
    while (capacity < 2 * count) capacity *= 2;
    slots_.assign(capacity, Slot{});
  }

  static std::size_t Hash(std::string_view entry) { return std::hash<std::string_view>()(entry); }
  // Brings the slot where an entry of this hash is looked for into the cache.
  void Prefetch(std::size_t hash) const { __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]); }

  // Adds the entry (whose Hash() is hash), to be kept at `position`, unless an equal one was
  // kept: whether it was added.
  bool Insert(const std::string& entry, std::size_t hash, std::size_t position) {
    const auto check = static_cast<std::uint32_t>(hash >> 32);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.position_plus_one == 0) {
        slot = Slot{static_cast<std::uint32_t>(position + 1), check};
        return true;
      }
      if (slot.check == check && list_[slot.position_plus_one - 1] == entry) return false;
    }
  }

 private:
  struct Slot {
    std::uint32_t position_plus_one = 0;  // 0: free
    std::uint32_t check = 0;
  };
  const LinkList& list_;
  std::vector<Slot> slots_;
};

}  // namespace
}  // namespace detail

void DeleteDuplicates(LinkList& list) {
  if (list.size() <= detail::KeptEntries::kMaxEntries &&
      std::all_of(list.entries().begin(), list.entries().end(), detail::IsOneLine)) {
    // The text form gives every entry back as it is: the repeats go in place. The table is
    // larger than the caches for a long list, so each entry's slot is fetched some entries
    // ahead; KeepIf has not moved the entries after the one it shows.
    constexpr std::size_t kAhead = 8;
    const std::vector<std::string>& entries = list.entries();
    const std::size_t count = entries.size();
    detail::KeptEntries kept(list, count);
    std::array<std::size_t, kAhead> hashes{};
    const auto fetch = [&](std::size_t i) {
      hashes[i % kAhead] = detail::KeptEntries::Hash(entries[i]);
      kept.Prefetch(hashes[i % kAhead]);
    };
    for (std::size_t i = 0; i < std::min(kAhead, count); ++i) fetch(i);
    std::size_t index = 0;
    list.KeepIf([&](const std::string& entry, std::size_t position) {
      const std::size_t hash = hashes[index % kAhead];
      if (index + kAhead < count) fetch(index + kAhead);
      ++index;
      return kept.Insert(entry, hash, position);
    });
    return;
  }
  // The views point into `list`, which stays unchanged until the result replaces it.
  std::unordered_set<std::string_view> seen;
  seen.reserve(list.size());
  LinkList unique;
  list.ForEachLineOfText([&](std::string_view line) {
    if (seen.insert(line).second) unique.Append(std::string(line));
  });
  list = std::move(unique);
}

std::string LinkResultText(LinkList& list) {
  if (list.empty()) return std::string(kNoLinksMessage);
  DeleteDuplicates(list);
  return list.Text();
}

}  // namespace linkcollect
