// The element categories of the HTML Standard's parsing rules, as StackKind bits: special
// (https://html.spec.whatwg.org/multipage/parsing.html#special), the boundaries of each kind of
// scope (https://html.spec.whatwg.org/multipage/parsing.html#has-an-element-in-the-specific-scope)
// and the elements "reset the insertion mode appropriately" acts on.
#pragma once

#include <cstdint>

#include "htmldoc/element.h"
#include "htmldoc/tag_names.h"

namespace htmldoc::detail {

std::uint16_t StackKindsOf(Namespace ns, NameId name);

}  // namespace htmldoc::detail
