// The name adjustments of foreign content
// (https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inforeign).
#pragma once

#include <string_view>

#include "htmldoc/dom/element.h"

namespace htmldoc::detail {

// The SVG element name for a lower-case tag name ("foreignobject" -> "foreignObject"), or the
// name itself.
std::string_view AdjustSvgTagName(std::string_view name);

// https://html.spec.whatwg.org/multipage/parsing.html#adjust-svg-attributes
std::string_view AdjustSvgAttributeName(std::string_view name);

// https://html.spec.whatwg.org/multipage/parsing.html#adjust-mathml-attributes
std::string_view AdjustMathmlAttributeName(std::string_view name);

// https://html.spec.whatwg.org/multipage/parsing.html#adjust-foreign-attributes: the namespace
// of an attribute of a foreign element (its qualified name stays as written).
AttributeNamespace ForeignAttributeNamespace(std::string_view name);

}  // namespace htmldoc::detail
