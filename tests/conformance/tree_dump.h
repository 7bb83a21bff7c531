// A tree in the html5lib-tests tree-construction format (see tree-construction/README.md in the
// data): one line per node, "| " and two spaces per ancestor, attributes sorted by name under
// their element, template contents under a "content" line. Header-only, so that every test
// program can use it without a build change.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "htmldoc/dom/tree.h"

namespace runner {

namespace tree_dump_detail {

inline void Indent(std::string& out, int depth) {
  out += "| ";
  out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

// The attribute name as the format writes it: "xlink href" for the XLink namespace and so on.
inline std::string AttributeName(const htmldoc::Element& e, std::size_t i) {
  const std::string_view name = e.attribute(i).name;
  const auto local = [name] {
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
  };
  switch (e.attribute_namespace(i)) {
    case htmldoc::AttributeNamespace::none:
      return std::string(name);
    case htmldoc::AttributeNamespace::xlink:
      return "xlink " + std::string(local());
    case htmldoc::AttributeNamespace::xml:
      return "xml " + std::string(local());
    case htmldoc::AttributeNamespace::xmlns:
      return "xmlns " + std::string(local());
  }
  return std::string(name);
}

inline void DumpChildren(const htmldoc::Tree& tree, htmldoc::NodeId parent, int depth,
                         std::string& out);

inline void DumpNode(const htmldoc::Tree& tree, htmldoc::NodeId node, int depth, std::string& out) {
  using htmldoc::NodeKind;
  Indent(out, depth);
  switch (tree.kind(node)) {
    case NodeKind::doctype: {
      const htmldoc::DoctypeView d = tree.doctype(node);
      out += "<!DOCTYPE ";
      out += d.name;
      if (!d.public_id.empty() || !d.system_id.empty()) {
        out += " \"";
        out += d.public_id;
        out += "\" \"";
        out += d.system_id;
        out += '"';
      }
      out += ">\n";
      return;
    }
    case NodeKind::comment:
      out += "<!-- ";
      out += tree.comment_data(node);
      out += " -->\n";
      return;
    case NodeKind::text:
      out += '"';
      out += tree.text(node);
      out += "\"\n";
      return;
    case NodeKind::element: {
      const htmldoc::Element& e = tree.element(node);
      out += '<';
      if (e.ns() == htmldoc::Namespace::svg) out += "svg ";
      if (e.ns() == htmldoc::Namespace::mathml) out += "math ";
      out += e.local_name();
      out += ">\n";
      std::vector<std::pair<std::string, std::string_view>> attributes;
      for (std::size_t i = 0; i < e.attribute_count(); ++i) {
        attributes.emplace_back(AttributeName(e, i), e.attribute(i).value);
      }
      std::sort(attributes.begin(), attributes.end());
      for (const auto& [name, value] : attributes) {
        Indent(out, depth + 1);
        out += name;
        out += "=\"";
        out += value;
        out += "\"\n";
      }
      if (e.IsHtml(htmldoc::names::kTemplate)) {
        Indent(out, depth + 1);
        out += "content\n";
        DumpChildren(tree, tree.template_contents(node), depth + 2, out);
      } else {
        DumpChildren(tree, node, depth + 1, out);
      }
      return;
    }
    case NodeKind::document:
    case NodeKind::document_fragment:
      return;
  }
}

inline void DumpChildren(const htmldoc::Tree& tree, htmldoc::NodeId parent, int depth,
                         std::string& out) {
  for (htmldoc::NodeId n = tree.first_child(parent); n != htmldoc::kNoNode;
       n = tree.next_sibling(n)) {
    DumpNode(tree, n, depth, out);
  }
}

}  // namespace tree_dump_detail

// The whole document, without a final line break.
inline std::string DumpTree(const htmldoc::Tree& tree) {
  std::string out;
  tree_dump_detail::DumpChildren(tree, htmldoc::Tree::kDocument, 0, out);
  if (!out.empty()) out.pop_back();
  return out;
}

}  // namespace runner
