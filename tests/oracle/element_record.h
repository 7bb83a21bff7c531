// One element as the engine comparison sees it (namespace, name, attributes in source order), and
// the first place where two engines' sequences of elements in tree order part.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "htmldoc/html_document.h"
#include "textutil/ascii.h"

namespace oracle {

struct ElementRecord {
  htmldoc::Namespace ns = htmldoc::Namespace::html;
  // HTML: the local name in lower case. SVG and MathML: the local name as the DOM gives it
  // ("foreignObject").
  std::string name;
  // Qualified names ("xlink:href" for the XLink namespace) and values, in source order.
  std::vector<std::pair<std::string, std::string>> attributes;
  // What only gumbo tells: where the start tag begins in the input (npos for implied elements),
  // the parent's index in the same sequence (npos for the root) and the depth (root 1; 0 unknown).
  std::size_t source_offset = std::string::npos;
  std::size_t parent = std::string::npos;
  std::size_t depth = 0;
};

// Names of HTML elements and their attributes compare without regard to ASCII case; foreign names
// exactly, since their case is part of the name ("viewBox", "foreignObject").
inline bool SameElement(const ElementRecord& a, const ElementRecord& b) {
  if (a.ns != b.ns || a.attributes.size() != b.attributes.size()) return false;
  const bool html = a.ns == htmldoc::Namespace::html;
  auto same_name = [html](std::string_view x, std::string_view y) {
    return html ? textutil::EqualsIgnoringAsciiCase(x, y) : x == y;
  };
  if (!same_name(a.name, b.name)) return false;
  for (std::size_t i = 0; i < a.attributes.size(); ++i) {
    if (!same_name(a.attributes[i].first, b.attributes[i].first) ||
        a.attributes[i].second != b.attributes[i].second) {
      return false;
    }
  }
  return true;
}

// The first index where the sequences differ (an element missing on one side counts), or nullopt
// when they are the same.
inline std::optional<std::size_t> FirstDifference(const std::vector<ElementRecord>& a,
                                                  const std::vector<ElementRecord>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (!SameElement(a[i], b[i])) return i;
  }
  if (a.size() != b.size()) return n;
  return std::nullopt;
}

// "<svg svg viewBox="0 0 1 1">" style text of one element; long values are shortened.
inline std::string Describe(const ElementRecord& e) {
  std::string out = "<";
  if (e.ns == htmldoc::Namespace::svg) out += "svg ";
  if (e.ns == htmldoc::Namespace::mathml) out += "math ";
  out += e.name;
  for (const auto& [name, value] : e.attributes) {
    out += ' ';
    out += name;
    out += "=\"";
    out += value.size() > 40 ? value.substr(0, 40) + "..." : value;
    out += '"';
  }
  out += '>';
  return out;
}

inline std::string Describe(const std::vector<ElementRecord>& elements, std::size_t index) {
  return index < elements.size() ? Describe(elements[index]) : std::string("(end)");
}

}  // namespace oracle
