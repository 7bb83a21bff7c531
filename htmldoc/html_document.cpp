#include "htmldoc/html_document.h"

#include <cstdint>
#include <optional>

#include "htmldoc/treebuilder/tree_builder.h"
#include "textutil/ascii.h"

namespace htmldoc {
namespace detail {

// An element seen through linkcollect's interface.
class ElementAdapter final : public linkcollect::IHTMLElement {
 public:
  explicit ElementAdapter(const Element* element) : element_(element) {}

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
  elements_.clear();
  elements_.shrink_to_fit();
  tree_ = std::make_unique<Tree>();
  bool in_creation_order;
  {
    TreeBuilder builder(*tree_);
    builder.Parse(utf8_text);
    in_creation_order = builder.elements_in_creation_order();
  }
  elements_.reserve(tree_->record_count());
  if (in_creation_order) {
    // Nothing was put before something older: the records in order are in tree order.
    for (NodeId node = Tree::kDocument; node < tree_->record_end();
         node = Tree::NextRecordId(node)) {
      if (tree_->kind(node) == NodeKind::element) elements_.push_back(node);
    }
    return;
  }
  // Tree order; template contents are not children of their template, so they stay out.
  std::vector<NodeId> ancestors;
  NodeId node = tree_->first_child(Tree::kDocument);
  for (;;) {
    if (node == kNoNode) {
      if (ancestors.empty()) break;
      node = tree_->next_sibling(ancestors.back());
      ancestors.pop_back();
      continue;
    }
    if (tree_->kind(node) == NodeKind::element) {
      elements_.push_back(node);
      if (const NodeId child = tree_->first_child(node); child != kNoNode) {
        ancestors.push_back(node);
        node = child;
        continue;
      }
    }
    node = tree_->next_sibling(node);
  }
}

void HTMLDocument::designMode(std::string_view value) {
  if (textutil::EqualsIgnoringAsciiCase(value, "on")) design_mode_on_ = true;
  if (textutil::EqualsIgnoringAsciiCase(value, "off")) design_mode_on_ = false;
}

std::unique_ptr<linkcollect::IHTMLElementCollection> HTMLDocument::all() const {
  if (adapters_.size() != elements_.size()) {
    adapters_.clear();
    adapters_.reserve(elements_.size());
    for (std::size_t i = 0; i < elements_.size(); ++i) adapters_.emplace_back(&element(i));
  }
  return std::make_unique<detail::ElementCollection>(adapters_);
}

}  // namespace htmldoc
