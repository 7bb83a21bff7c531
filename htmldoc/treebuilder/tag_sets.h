// Named sets of tag names that several rules of the tree construction stage
// (https://html.spec.whatwg.org/multipage/parsing.html#tree-construction) name alike, each
// written once here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "htmldoc/dom/tag_names.h"

namespace htmldoc::detail {

// A set of known tag names: its members, for the rules that walk them ("has an element in scope
// that is one of"), and a bit for each known name, so that a membership test is one load and a
// bit test. A mode tests its sets in the default branch of its switch on the tag name, so the
// tags that the switch names one by one still go by its jump table alone (the start tag dispatch
// of "in body" is the parser's hot path).
template <std::size_t N>
class TagSet {
 public:
  template <typename... Name>
  consteval explicit TagSet(Name... members) : members_{static_cast<NameId>(members)...} {
    for (const NameId name : members_) {
      if (name == names::kNoName || name >= names::kKnownNameCount) throw "not a known tag name";
      bits_[name / 64] |= std::uint64_t{1} << (name % 64);
    }
  }

  constexpr bool contains(NameId name) const {
    return name < names::kKnownNameCount && ((bits_[name / 64] >> (name % 64)) & 1) != 0;
  }
  constexpr std::span<const NameId, N> members() const { return members_; }

 private:
  std::array<NameId, N> members_;
  std::array<std::uint64_t, (names::kKnownNameCount + 63) / 64> bits_{};
};

template <typename... Name>
TagSet(Name...) -> TagSet<sizeof...(Name)>;

// The headings: the rules for their start and end tags, and the current node they close
// (https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inbody).
inline constexpr TagSet kHeadingTags{names::kH1, names::kH2, names::kH3,
                                     names::kH4, names::kH5, names::kH6};

// The start tags that "after head", "in body" and "in template" process using the rules for
// "in head" (https://html.spec.whatwg.org/multipage/parsing.html#the-after-head-insertion-mode,
// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inbody,
// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-intemplate). "In head
// noscript" hands on fewer of them, and "in head" itself also handles noscript and head.
inline constexpr TagSet kInHeadStartTags{
    names::kBase,     names::kBasefont, names::kBgsound, names::kLink,     names::kMeta,
    names::kNoframes, names::kScript,   names::kStyle,   names::kTemplate, names::kTitle};

}  // namespace htmldoc::detail
