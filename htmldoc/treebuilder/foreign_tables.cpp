/*
 * Restores the mixed-case spelling of SVG and MathML names that arrive in lower case, and tells
 * which attributes of foreign elements belong to a namespace of their own. SVG tag and attribute
 * names share one binary search over constant tables sorted by the lower-case form; the single
 * MathML name and the short namespace list are compared directly. The functions keep no state, and
 * a tag or attribute name that needs no adjustment comes back as the caller's own view.
 */
#include "htmldoc/treebuilder/foreign_tables.h"

#include <algorithm>
#include <iterator>

namespace htmldoc::detail {
namespace {

// One spelling change: from is the lower-case key searched for, to is what replaces it. Both view
// string literals, so a replacement stays valid for the whole run of the program.
struct Rename {
  std::string_view from;
  std::string_view to;
};

// Sorted by from.
constexpr Rename kSvgTagNames[] = {
    {"altglyph", "altGlyph"},
    {"altglyphdef", "altGlyphDef"},
    {"altglyphitem", "altGlyphItem"},
    {"animatecolor", "animateColor"},
    {"animatemotion", "animateMotion"},
    {"animatetransform", "animateTransform"},
    {"clippath", "clipPath"},
    {"feblend", "feBlend"},
    {"fecolormatrix", "feColorMatrix"},
    {"fecomponenttransfer", "feComponentTransfer"},
    {"fecomposite", "feComposite"},
    {"feconvolvematrix", "feConvolveMatrix"},
    {"fediffuselighting", "feDiffuseLighting"},
    {"fedisplacementmap", "feDisplacementMap"},
    {"fedistantlight", "feDistantLight"},
    {"fedropshadow", "feDropShadow"},
    {"feflood", "feFlood"},
    {"fefunca", "feFuncA"},
    {"fefuncb", "feFuncB"},
    {"fefuncg", "feFuncG"},
    {"fefuncr", "feFuncR"},
    {"fegaussianblur", "feGaussianBlur"},
    {"feimage", "feImage"},
    {"femerge", "feMerge"},
    {"femergenode", "feMergeNode"},
    {"femorphology", "feMorphology"},
    {"feoffset", "feOffset"},
    {"fepointlight", "fePointLight"},
    {"fespecularlighting", "feSpecularLighting"},
    {"fespotlight", "feSpotLight"},
    {"fetile", "feTile"},
    {"feturbulence", "feTurbulence"},
    {"foreignobject", "foreignObject"},
    {"glyphref", "glyphRef"},
    {"lineargradient", "linearGradient"},
    {"radialgradient", "radialGradient"},
    {"textpath", "textPath"},
};

// Sorted by from.
constexpr Rename kSvgAttributeNames[] = {
    {"attributename", "attributeName"},
    {"attributetype", "attributeType"},
    {"basefrequency", "baseFrequency"},
    {"baseprofile", "baseProfile"},
    {"calcmode", "calcMode"},
    {"clippathunits", "clipPathUnits"},
    {"diffuseconstant", "diffuseConstant"},
    {"edgemode", "edgeMode"},
    {"filterunits", "filterUnits"},
    {"glyphref", "glyphRef"},
    {"gradienttransform", "gradientTransform"},
    {"gradientunits", "gradientUnits"},
    {"kernelmatrix", "kernelMatrix"},
    {"kernelunitlength", "kernelUnitLength"},
    {"keypoints", "keyPoints"},
    {"keysplines", "keySplines"},
    {"keytimes", "keyTimes"},
    {"lengthadjust", "lengthAdjust"},
    {"limitingconeangle", "limitingConeAngle"},
    {"markerheight", "markerHeight"},
    {"markerunits", "markerUnits"},
    {"markerwidth", "markerWidth"},
    {"maskcontentunits", "maskContentUnits"},
    {"maskunits", "maskUnits"},
    {"numoctaves", "numOctaves"},
    {"pathlength", "pathLength"},
    {"patterncontentunits", "patternContentUnits"},
    {"patterntransform", "patternTransform"},
    {"patternunits", "patternUnits"},
    {"pointsatx", "pointsAtX"},
    {"pointsaty", "pointsAtY"},
    {"pointsatz", "pointsAtZ"},
    {"preservealpha", "preserveAlpha"},
    {"preserveaspectratio", "preserveAspectRatio"},
    {"primitiveunits", "primitiveUnits"},
    {"refx", "refX"},
    {"refy", "refY"},
    {"repeatcount", "repeatCount"},
    {"repeatdur", "repeatDur"},
    {"requiredextensions", "requiredExtensions"},
    {"requiredfeatures", "requiredFeatures"},
    {"specularconstant", "specularConstant"},
    {"specularexponent", "specularExponent"},
    {"spreadmethod", "spreadMethod"},
    {"startoffset", "startOffset"},
    {"stddeviation", "stdDeviation"},
    {"stitchtiles", "stitchTiles"},
    {"surfacescale", "surfaceScale"},
    {"systemlanguage", "systemLanguage"},
    {"tablevalues", "tableValues"},
    {"targetx", "targetX"},
    {"targety", "targetY"},
    {"textlength", "textLength"},
    {"viewbox", "viewBox"},
    {"viewtarget", "viewTarget"},
    {"xchannelselector", "xChannelSelector"},
    {"ychannelselector", "yChannelSelector"},
    {"zoomandpan", "zoomAndPan"},
};

// An attribute is matched by its full qualified name, because the prefix alone does not decide:
// xml:lang is listed, but another name starting with xml: gets no namespace.
struct NamespacedAttribute {
  std::string_view name;
  AttributeNamespace ns;
};

// The order is free, as the list is scanned from the front. An added entry must still pass the
// length and first-letter test in ForeignAttributeNamespace, or it is never reached.
constexpr NamespacedAttribute kForeignAttributes[] = {
    {"xlink:actuate", AttributeNamespace::xlink}, {"xlink:arcrole", AttributeNamespace::xlink},
    {"xlink:href", AttributeNamespace::xlink},    {"xlink:role", AttributeNamespace::xlink},
    {"xlink:show", AttributeNamespace::xlink},    {"xlink:title", AttributeNamespace::xlink},
    {"xlink:type", AttributeNamespace::xlink},    {"xml:lang", AttributeNamespace::xml},
    {"xml:space", AttributeNamespace::xml},       {"xmlns", AttributeNamespace::xmlns},
    {"xmlns:xlink", AttributeNamespace::xmlns},
};

// N is deduced, so tables of different lengths share the search. The table must be sorted by from
// in byte order, or entries that are present can be missed. Without a match the same view is
// returned, not a copy: a caller can detect a change by comparing data pointers, and must keep the
// storage of name alive.
template <std::size_t N>
std::string_view Lookup(const Rename (&table)[N], std::string_view name) {
  const auto it = std::lower_bound(std::begin(table), std::end(table), name,
                                   [](const Rename& r, std::string_view n) { return r.from < n; });
  // The search stops at the first key not less than name, which may be the end or a mere
  // neighbour. "clippath" stops at its own entry and gives "clipPath"; "circle" stops at that same
  // entry, differs from it and comes back unchanged.
  return it != std::end(table) && it->from == name ? it->to : name;
}

}  // namespace

std::string_view AdjustSvgTagName(std::string_view name) { return Lookup(kSvgTagNames, name); }

// Tags and attributes need separate tables: "viewbox" is adjusted only as an attribute, while
// "glyphref" is in both.
std::string_view AdjustSvgAttributeName(std::string_view name) {
  return Lookup(kSvgAttributeNames, name);
}

std::string_view AdjustMathmlAttributeName(std::string_view name) {
  return name == "definitionurl" ? std::string_view("definitionURL") : name;
}

AttributeNamespace ForeignAttributeNamespace(std::string_view name) {
  // Turns away ordinary attributes before the scan: the shortest listed name, "xmlns", has five
  // characters, and the listed names all begin with x. The length is tested first, so name[0] is
  // not read from an empty view.
  if (name.size() < 5 || name[0] != 'x') return AttributeNamespace::none;
  for (const NamespacedAttribute& a : kForeignAttributes) {
    if (a.name == name) return a.ns;
  }
  return AttributeNamespace::none;
}

}  // namespace htmldoc::detail
