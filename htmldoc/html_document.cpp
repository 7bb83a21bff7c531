#include "htmldoc/html_document.h"

#include <cstdint>
#include <optional>

#include "htmldoc/encoding/encoding.h"
#include "htmldoc/treebuilder/tree_builder.h"
#include "textutil/ascii.h"

namespace htmldoc {
namespace detail {

// An element seen through linkcollect's interface.
class ElementAdapter final : public linkcollect::IHTMLElement {
 public:
  explicit ElementAdapter(const Element* element) : element_(element) {}

  const Element& element() const { return *element_; }

  // HTML elements: the local name in ASCII capitals ("A", "MY-ELEMENT"); SVG and MathML
  // elements: the name as the DOM gives it ("foreignObject").
  std::string tagName() const override {
    if (element_->ns() != Namespace::html) return std::string(element_->local_name());
    if (const std::string_view known = KnownNameUpperText(element_->name_id()); !known.empty()) {
      return std::string(known);
    }
    return textutil::AsciiUppercase(element_->local_name());
  }

  // On HTML elements the name matches without regard to ASCII case (their attribute names have
  // no ASCII capitals, so the lower-cased name matches exactly); on foreign elements it is the
  // qualified name exactly.
  std::optional<std::string> getAttribute(std::string_view name,
                                          linkcollect::AttributeFlags) const override {
    std::optional<std::string_view> value;
    if (element_->ns() != Namespace::html) {
      value = element_->FindAttribute(name);
    } else if (char lower[32]; name.size() <= sizeof lower) {
      for (std::size_t i = 0; i < name.size(); ++i) lower[i] = textutil::ToAsciiLower(name[i]);
      value = element_->FindAttribute(std::string_view(lower, name.size()));
    } else {
      value = element_->FindAttribute(textutil::AsciiLowercase(name));
    }
    if (!value) return std::nullopt;
    return std::string(*value);
  }

 private:
  const Element* element_;
};

namespace {

class ElementCollection final : public linkcollect::IHTMLElementCollection {
 public:
  explicit ElementCollection(const std::vector<ElementAdapter>& elements) : elements_(elements) {}

  std::int32_t length() const override { return static_cast<std::int32_t>(elements_.size()); }

  const linkcollect::IHTMLElement* item(std::int32_t index) const override {
    if (index < 0 || static_cast<std::size_t>(index) >= elements_.size()) return nullptr;
    return &elements_[static_cast<std::size_t>(index)];
  }

 private:
  const std::vector<ElementAdapter>& elements_;
};

}  // namespace
}  // namespace detail

HTMLDocument::HTMLDocument() : tree_(std::make_unique<Tree>()) {}

HTMLDocument::~HTMLDocument() = default;

void HTMLDocument::write(std::string_view utf8_text) {
  adapters_.clear();
  adapters_.shrink_to_fit();
  adapters_listed_ = false;
  tree_.reset();  // before the new tree takes its memory
  tree_ = std::make_unique<Tree>(utf8_text.size());
  {
    TreeBuilder builder(*tree_);
    builder.Parse(utf8_text);
    in_creation_order_ = builder.elements_in_creation_order();
  }
}

void HTMLDocument::WritePage(std::string_view bytes, std::string_view content_type) {
  write(DecodeBody(bytes, content_type.empty() ? "text/html" : content_type).view());
}

template <typename Visit>
void HTMLDocument::ForEachElement(const Visit& visit) const {
  const Tree& tree = *tree_;
  if (in_creation_order_) {
    // Nothing was put before something older: the records in order are in tree order.
    for (NodeId node = Tree::kDocument; node < tree.record_end(); node = Tree::NextRecordId(node)) {
      if (tree.kind(node) == NodeKind::element) visit(node);
    }
    return;
  }
  // Tree order; template contents are not children of their template, so they stay out.
  std::vector<NodeId> ancestors;
  NodeId node = tree.first_child(Tree::kDocument);
  for (;;) {
    if (node == kNoNode) {
      if (ancestors.empty()) break;
      node = tree.next_sibling(ancestors.back());
      ancestors.pop_back();
      continue;
    }
    if (tree.kind(node) == NodeKind::element) {
      visit(node);
      if (const NodeId child = tree.first_child(node); child != kNoNode) {
        ancestors.push_back(node);
        node = child;
        continue;
      }
    }
    node = tree.next_sibling(node);
  }
}

const std::vector<detail::ElementAdapter>& HTMLDocument::Adapters() const {
  if (!adapters_listed_) {
    // The records are the elements and the few other nodes that are not text.
    adapters_.reserve(tree_->record_count());
    ForEachElement([this](NodeId node) { adapters_.emplace_back(&tree_->element(node)); });
    adapters_listed_ = true;
  }
  return adapters_;
}

std::size_t HTMLDocument::element_count() const {
  if (adapters_listed_) return adapters_.size();
  std::size_t count = 0;
  ForEachElement([&count](NodeId) { ++count; });
  return count;
}

const Element& HTMLDocument::element(std::size_t index) const {
  return Adapters()[index].element();
}

void HTMLDocument::designMode(std::string_view value) {
  if (textutil::EqualsIgnoringAsciiCase(value, "on")) design_mode_on_ = true;
  if (textutil::EqualsIgnoringAsciiCase(value, "off")) design_mode_on_ = false;
}

std::unique_ptr<linkcollect::IHTMLElementCollection> HTMLDocument::all() const {
  return std::make_unique<detail::ElementCollection>(Adapters());
}

}  // namespace htmldoc
