// The element categories of the HTML Standard's parsing rules, as StackKind bits: special
// (https://html.spec.whatwg.org/multipage/parsing.html#special), the boundaries of each kind of
// scope (https://html.spec.whatwg.org/multipage/parsing.html#has-an-element-in-the-specific-scope)
// and the elements "reset the insertion mode appropriately" acts on.
#pragma once

#include <array>
#include <cstdint>

#include "htmldoc/dom/element.h"
#include "htmldoc/dom/tag_names.h"
#include "htmldoc/treebuilder/open_elements.h"

namespace htmldoc::detail {

// HTML elements by known name (other names are kHtmlElement only).
extern const std::array<std::uint16_t, names::kKnownNameCount> kHtmlStackKinds;

std::uint16_t ForeignStackKinds(Namespace ns, NameId name);

inline std::uint16_t StackKindsOf(Namespace ns, NameId name) {
  if (ns != Namespace::html) return ForeignStackKinds(ns, name);
  return name < names::kKnownNameCount ? kHtmlStackKinds[name] : std::uint16_t{kHtmlElement};
}

}  // namespace htmldoc::detail
