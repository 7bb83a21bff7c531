// gumbo 0.10.1's tree (the oracle) seen as our element list: elements in tree order, template
// contents left out. gumbo keeps a template's contents as the children of a GUMBO_NODE_TEMPLATE
// node, so the walk visits that node and skips below it, as our element list does.
#pragma once

#include <gumbo.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/oracle/element_record.h"
#include "textutil/ascii.h"

namespace oracle {

// Calls visit(node, depth) for every element in tree order; the root element has depth 1.
// Iterative, since hostile input gives gumbo trees tens of thousands of levels deep.
template <class Visit>
void ForEachGumboElement(const GumboOutput& output, Visit&& visit) {
  struct Frame {
    const GumboVector* children;
    unsigned next;
  };
  std::vector<Frame> stack;
  stack.push_back({&output.document->v.document.children, 0});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next == top.children->length) {
      stack.pop_back();
      continue;
    }
    const auto* node = static_cast<const GumboNode*>(top.children->data[top.next++]);
    if (node->type != GUMBO_NODE_ELEMENT && node->type != GUMBO_NODE_TEMPLATE) continue;
    visit(*node, stack.size());
    if (node->type == GUMBO_NODE_ELEMENT) stack.push_back({&node->v.element.children, 0});
  }
}

inline std::size_t CountGumboElements(const GumboOutput& output) {
  std::size_t count = 0;
  ForEachGumboElement(output, [&count](const GumboNode&, std::size_t) { ++count; });
  return count;
}

// The deepest element's depth (the root element is 1).
inline std::size_t GumboTreeDepth(const GumboOutput& output) {
  std::size_t depth = 0;
  ForEachGumboElement(output,
                      [&depth](const GumboNode&, std::size_t d) { depth = std::max(depth, d); });
  return depth;
}

namespace detail {

// gumbo names known tags by an enum and leaves the rest to the start tag's text; SVG names
// whose DOM form has capitals ("foreignObject") come from its adjustment table.
inline std::string GumboElementName(const GumboElement& e) {
  GumboStringPiece original = e.original_tag;
  gumbo_tag_from_original_text(&original);
  if (e.tag_namespace == GUMBO_NAMESPACE_SVG && original.length > 0) {
    if (const char* adjusted = gumbo_normalize_svg_tagname(&original)) return adjusted;
  }
  if (e.tag != GUMBO_TAG_UNKNOWN) return gumbo_normalized_tagname(e.tag);
  return textutil::AsciiLowercase(
      std::string_view(original.data == nullptr ? "" : original.data, original.length));
}

// gumbo splits a namespaced attribute into its namespace and local name; our list keeps the
// qualified name the tag had ("xlink:href", "xmlns:xlink", "xmlns").
inline std::string GumboAttributeName(const GumboAttribute& a) {
  switch (a.attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
      return std::string("xlink:") + a.name;
    case GUMBO_ATTR_NAMESPACE_XML:
      return std::string("xml:") + a.name;
    case GUMBO_ATTR_NAMESPACE_XMLNS:
      return std::string(a.name) == "xmlns" ? std::string("xmlns") : std::string("xmlns:") + a.name;
    case GUMBO_ATTR_NAMESPACE_NONE:
      break;
  }
  return a.name;
}

inline htmldoc::Namespace GumboNamespace(GumboNamespaceEnum ns) {
  switch (ns) {
    case GUMBO_NAMESPACE_SVG:
      return htmldoc::Namespace::svg;
    case GUMBO_NAMESPACE_MATHML:
      return htmldoc::Namespace::mathml;
    case GUMBO_NAMESPACE_HTML:
      break;
  }
  return htmldoc::Namespace::html;
}

}  // namespace detail

inline std::vector<ElementRecord> ElementsOf(const GumboOutput& output) {
  std::vector<ElementRecord> out;
  std::vector<std::size_t> open;  // open[d - 1]: the index of the last element at depth d
  ForEachGumboElement(output, [&out, &open](const GumboNode& node, std::size_t depth) {
    const GumboElement& e = node.v.element;
    ElementRecord r;
    r.ns = detail::GumboNamespace(e.tag_namespace);
    r.name = detail::GumboElementName(e);
    for (unsigned k = 0; k < e.attributes.length; ++k) {
      const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[k]);
      r.attributes.emplace_back(detail::GumboAttributeName(*a), a->value);
    }
    if (e.original_tag.length > 0) r.source_offset = e.start_pos.offset;
    r.depth = depth;
    open.resize(depth);
    if (depth > 1) r.parent = open[depth - 2];
    open[depth - 1] = out.size();
    out.push_back(std::move(r));
  });
  return out;
}

// Parses UTF-8 text with gumbo's default options and frees the tree when it goes. The text must
// outlive the parse: gumbo's tree points into it. gumbo 0.10.1 forgets a few bytes on some inputs
// (html5lib's tree-construction data has such cases), so every block it takes is kept on a list
// and what it did not give back is freed at the end: sanitizer builds of the tests stay clean.
class GumboParse {
 public:
  explicit GumboParse(std::string_view utf8) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &GumboParse::Allocate;
    options.deallocator = &GumboParse::Deallocate;
    options.userdata = this;
    output_ = gumbo_parse_with_options(&options, utf8.data(), utf8.size());
    options_ = options;
  }
  ~GumboParse() {
    gumbo_destroy_output(&options_, output_);
    while (blocks_.next != &blocks_) Deallocate(this, blocks_.next + 1);
  }
  GumboParse(const GumboParse&) = delete;
  GumboParse& operator=(const GumboParse&) = delete;

  const GumboOutput& output() const { return *output_; }

 private:
  // In front of every block gumbo gets; as large as malloc's alignment, so gumbo's part keeps it.
  struct alignas(std::max_align_t) Block {
    Block* previous;
    Block* next;
  };

  static void* Allocate(void* userdata, std::size_t size) {
    auto* self = static_cast<GumboParse*>(userdata);
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
    if (block == nullptr) return nullptr;
    block->previous = &self->blocks_;
    block->next = self->blocks_.next;
    self->blocks_.next->previous = block;
    self->blocks_.next = block;
    return block + 1;
  }

  static void Deallocate(void*, void* ptr) {
    if (ptr == nullptr) return;
    Block* block = static_cast<Block*>(ptr) - 1;
    block->previous->next = block->next;
    block->next->previous = block->previous;
    std::free(block);
  }

  Block blocks_{&blocks_, &blocks_};  // the list's head: every block gumbo holds
  GumboOptions options_{};
  GumboOutput* output_ = nullptr;
};

}  // namespace oracle
