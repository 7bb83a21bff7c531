#include "htmldoc/html_document.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "htmldoc/encoding/encoding.h"
#include "htmldoc/treebuilder/tree_builder.h"
#include "textutil/ascii.h"
#include "textutil/utf8.h"

namespace htmldoc {
namespace detail {

// An element seen through linkcollect's interface.
class ElementAdapter : public linkcollect::IHTMLElement {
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
                                          linkcollect::AttributeFlags flags) const override {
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

  std::string textContent() const override {
    std::string text;
    const Tree& tree = element_->tree();
    for (NodeId child = element_->first_child(); child != kNoNode;
         child = tree.next_sibling(child)) {
      if (tree.kind(child) == NodeKind::text) text += tree.text(child);
    }
    return text;
  }

  // Known to the expanding adapter alone.
  std::optional<linkcollect::SourcePosition> attributePosition(std::string_view) const override {
    return std::nullopt;
  }

  // The index of the attribute getAttribute finds by this name.
  std::optional<std::size_t> AttributeIndex(std::string_view name) const {
    const bool html = element_->ns() == Namespace::html;
    for (std::size_t i = 0; i < element_->attribute_count(); ++i) {
      const std::string_view written = element_->attribute(i).name;
      if (html ? textutil::EqualsIgnoringAsciiCase(written, name) : written == name) return i;
    }
    return std::nullopt;
  }

  // Whether the attribute is the one address attribute of its element's kind that the walk
  // reads (the browser expands these through the element's own IDL attribute).
  bool IsAddressAttribute(std::string_view name) const {
    if (element_->ns() != Namespace::html) return false;
    switch (element_->name_id()) {
      case names::kA:
      case names::kLink:
        return textutil::EqualsIgnoringAsciiCase(name, "href");
      case names::kImg:
      case names::kScript:
      case names::kFrame:
      case names::kIframe:
        return textutil::EqualsIgnoringAsciiCase(name, "src");
      case names::kBody:
        return textutil::EqualsIgnoringAsciiCase(name, "background");
      default:
        return false;
    }
  }

  const Element* element_;
};

// The same, for a document with an address: flag 4 expands the address attributes. A kind of its
// own, as a document without an address (the everyday run) lists an adapter for every element,
// and a pointer more in each would slow the walk of a large page.
class ExpandingAdapter final : public ElementAdapter {
 public:
  ExpandingAdapter(const Element* element, const HTMLDocument* document)
      : ElementAdapter(element), document_(document) {}

  std::optional<std::string> getAttribute(std::string_view name,
                                          linkcollect::AttributeFlags flags) const override {
    std::optional<std::string> value = ElementAdapter::getAttribute(name, flags);
    if (value && (flags & 4) != 0 && IsAddressAttribute(name)) {
      if (const weburl::Url* base = document_->BaseUrl()) {
        if (auto expanded = weburl::Resolve(*value, base, document_->query_encoding_.get())) {
          return expanded;
        }
      }
    }
    return value;
  }

  std::optional<linkcollect::SourcePosition> attributePosition(
      std::string_view name) const override {
    const std::optional<std::size_t> index = AttributeIndex(name);
    if (!index) return std::nullopt;
    const std::optional<std::uint32_t> offset = element_->attribute_offset(*index);
    if (!offset) return std::nullopt;
    return document_->PositionAt(*offset);
  }

 private:
  const HTMLDocument* document_;
};

namespace {

template <typename Adapter>
class ElementCollection final : public linkcollect::IHTMLElementCollection {
 public:
  explicit ElementCollection(const std::vector<Adapter>& elements) : elements_(elements) {}

  std::int32_t length() const override { return static_cast<std::int32_t>(elements_.size()); }

  const linkcollect::IHTMLElement* item(std::int32_t index) const override {
    if (index < 0 || static_cast<std::size_t>(index) >= elements_.size()) return nullptr;
    return &elements_[static_cast<std::size_t>(index)];
  }

 private:
  const std::vector<Adapter>& elements_;
};

}  // namespace
}  // namespace detail

HTMLDocument::HTMLDocument() : tree_(std::make_unique<Tree>()) {}

HTMLDocument::~HTMLDocument() = default;

void HTMLDocument::write(std::string_view utf8_text) {
  adapters_.clear();
  adapters_.shrink_to_fit();
  adapters_listed_ = false;
  expanding_.clear();
  expanding_.shrink_to_fit();
  base_url_.reset();
  query_encoding_.reset();
  tree_.reset();  // before the new tree takes its memory
  tree_ = std::make_unique<Tree>(utf8_text.size());
  positions_.clear();
  // Offsets are 32 bits: a text past that keeps none.
  const bool keep_positions = keep_positions_ && utf8_text.size() < Tree::kNoOffset;
  if (keep_positions) tree_->RecordAttributeOffsets();
  {
    TreeBuilder builder(*tree_);
    builder.Parse(utf8_text);
    in_creation_order_ = builder.elements_in_creation_order();
  }
  if (keep_positions) NotePositions(utf8_text);
}

void HTMLDocument::NotePositions(std::string_view text) {
  std::vector<std::uint32_t> offsets;
  ForEachElement([&](NodeId node) {
    const Element& element = tree_->element(node);
    for (std::size_t i = 0; i < element.attribute_count(); ++i) {
      if (const std::optional<std::uint32_t> offset = element.attribute_offset(i)) {
        offsets.push_back(*offset);
      }
    }
  });
  std::sort(offsets.begin(), offsets.end());
  offsets.erase(std::unique(offsets.begin(), offsets.end()), offsets.end());
  positions_.reserve(offsets.size());
  // One pass over the text: a line ends at CR LF, a lone CR or a lone LF, as the tokenizer reads
  // them; a column counts code points, which UTF-8 continuation bytes do not start.
  linkcollect::SourcePosition position{1, 1};
  std::size_t at = 0;
  for (const std::uint32_t offset : offsets) {
    for (; at < offset && at < text.size(); ++at) {
      const char c = text[at];
      if (c == '\n' || (c == '\r' && (at + 1 >= text.size() || text[at + 1] != '\n'))) {
        ++position.line;
        position.column = 1;
      } else if (c != '\r' && !textutil::IsUtf8Continuation(c)) {
        ++position.column;
      }
    }
    positions_.emplace_back(offset, position);
  }
}

std::optional<linkcollect::SourcePosition> HTMLDocument::PositionAt(std::uint32_t offset) const {
  const auto found =
      std::lower_bound(positions_.begin(), positions_.end(), offset,
                       [](const std::pair<std::uint32_t, linkcollect::SourcePosition>& entry,
                          std::uint32_t key) { return entry.first < key; });
  if (found == positions_.end() || found->first != offset) return std::nullopt;
  return found->second;
}

void HTMLDocument::WritePage(std::string_view bytes, std::string_view content_type) {
  const PageText text = DecodeBody(bytes, content_type.empty() ? "text/html" : content_type);
  write(text.view());
  query_encoding_ = QueryEncodingFor(text.encoding());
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

void HTMLDocument::set_url(std::string address) {
  url_ = std::move(address);
  base_url_.reset();
}

// https://html.spec.whatwg.org/multipage/urls-and-fetching.html#document-base-url: the frozen
// base URL of the first base element with an href attribute, else the document's address.
const weburl::Url* HTMLDocument::BaseUrl() const {
  if (!base_url_) {
    std::optional<weburl::Url> address = weburl::Parse(url_);
    std::optional<weburl::Url> base = address;
    bool found = false;
    ForEachElement([&](NodeId node) {
      const Element& element = tree_->element(node);
      if (found || !element.IsHtml(names::kBase)) return;
      const std::optional<std::string_view> href = element.FindAttribute("href");
      if (!href) return;
      found = true;
      if (address) {
        if (auto frozen = weburl::Parse(*href, &*address, query_encoding_.get())) {
          base = std::move(frozen);
        }
      }
    });
    base_url_ = std::move(base);
  }
  return *base_url_ ? &**base_url_ : nullptr;
}

std::vector<std::optional<std::string>> HTMLDocument::resolveURLs(
    const std::vector<std::string>& addresses, linkcollect::AddressOrigin origin) const {
  std::vector<std::optional<std::string>> resolved(addresses.size());
  if (const weburl::Url* base = BaseUrl()) {
    // No encoding: UTF-8.
    const weburl::QueryEncoding* encoding =
        origin == linkcollect::AddressOrigin::markup ? query_encoding_.get() : nullptr;
    for (std::size_t i = 0; i < addresses.size(); ++i) {
      resolved[i] = weburl::Resolve(addresses[i], base, encoding);
    }
  }
  return resolved;
}

void HTMLDocument::designMode(std::string_view value) {
  if (textutil::EqualsIgnoringAsciiCase(value, "on")) design_mode_on_ = true;
  if (textutil::EqualsIgnoringAsciiCase(value, "off")) design_mode_on_ = false;
}

std::unique_ptr<linkcollect::IHTMLElementCollection> HTMLDocument::all() const {
  if (url_.empty())
    return std::make_unique<detail::ElementCollection<detail::ElementAdapter>>(Adapters());
  if (expanding_.empty()) {
    expanding_.reserve(tree_->record_count());
    ForEachElement([this](NodeId node) { expanding_.emplace_back(&tree_->element(node), this); });
  }
  return std::make_unique<detail::ElementCollection<detail::ExpandingAdapter>>(expanding_);
}

}  // namespace htmldoc
