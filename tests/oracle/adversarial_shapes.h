// Hostile markup shapes, each built for a size n: inputs that make a naive tree builder quadratic
// (deep nesting, long formatting lists, huge tags). The adversarial benchmark times them at
// growing n; the gumbo comparison test parses them at small n.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace oracle {

struct AdversarialShape {
  std::string_view name;
  std::string (*build)(std::size_t n);
};

namespace detail {

inline std::string Repeat(std::string_view unit, std::size_t n) {
  std::string out;
  out.reserve(unit.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

// n open <div> elements, each inside the last.
inline std::string NestedDiv(std::size_t n) { return Repeat("<div>", n); }

// n lists, each inside the last one's item.
inline std::string NestedListItems(std::size_t n) { return Repeat("<ul><li>", n); }

// n formatting elements, <b> and <i> by turns, with text between, never closed.
inline std::string NestedBoldItalic(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += (i % 2 == 0) ? "<b>x" : "<i>y";
  return out;
}

// n <b> elements with distinct attributes (so the list of active formatting elements keeps them
// all), then n end tags, each followed by text.
inline std::string DistinctAttributeBoldRuns(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += "<b i=" + std::to_string(i) + ">x";
  for (std::size_t i = 0; i < n; ++i) out += "</b>y";
  return out;
}

// Tables n deep, each in a cell of the one outside.
inline std::string NestedTables(std::size_t n) { return Repeat("<table><tr><td>", n); }

// One <select> with n options.
inline std::string SelectOptions(std::size_t n) {
  std::string out = "<select>";
  for (std::size_t i = 0; i < n; ++i) out += "<option>" + std::to_string(i);
  return out + "</select>";
}

// One <select> with n options, each selected in its turn, after a selectedcontent: each option's
// end replaces the selectedcontent's copy of the option before. (The numbered scripts, which
// gumbo keeps in a select too, tell the copy from the options.)
inline std::string SelectedcontentOptions(std::size_t n) {
  std::string out = "<select><button><selectedcontent></selectedcontent></button>";
  for (std::size_t i = 0; i < n; ++i) {
    out += "<option selected><script id=" + std::to_string(i) + "></script>";
  }
  return out + "</select>";
}

// One tag with n distinct attributes.
inline std::string ManyAttributes(std::size_t n) {
  std::string out = "<div";
  for (std::size_t i = 0; i < n; ++i) out += " a" + std::to_string(i) + "=v";
  return out + ">";
}

// One attribute value of n kilobytes, a character reference in every kilobyte.
inline std::string LongAttributeValue(std::size_t n) {
  std::string kilobyte(1019, 'v');
  kilobyte += "&amp;";
  return "<div title=\"" + Repeat(kilobyte, n) + "\">x</div>";
}

// n anchors, each opened inside the last: every <a> runs the adoption agency on the one before.
inline std::string NestedAnchors(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += "<a href=" + std::to_string(i) + ">x";
  return out;
}

// n end tags </p> with no <p> open: each one makes an empty paragraph.
inline std::string StrayEndParagraphs(std::size_t n) { return "<div>" + Repeat("</p>", n); }

}  // namespace detail

inline const std::vector<AdversarialShape>& AdversarialShapes() {
  static const std::vector<AdversarialShape> shapes = {
      {"nested_div", detail::NestedDiv},
      {"nested_ul_li", detail::NestedListItems},
      {"nested_b_i_open", detail::NestedBoldItalic},
      {"b_attr_runs_closed", detail::DistinctAttributeBoldRuns},
      {"nested_tables", detail::NestedTables},
      {"select_options", detail::SelectOptions},
      {"select_selectedcontent", detail::SelectedcontentOptions},
      {"many_attributes", detail::ManyAttributes},
      {"long_attribute_kb", detail::LongAttributeValue},
      {"a_inside_a", detail::NestedAnchors},
      {"stray_end_p", detail::StrayEndParagraphs},
  };
  return shapes;
}

}  // namespace oracle
