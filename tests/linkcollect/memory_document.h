// A small in-memory document for the walk's tests: elements with a tag name and attributes,
// and a position at which the document fails.
#pragma once

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "linkcollect/document.h"
#include "textutil/ascii.h"

namespace linkcollect::testing {

struct MemoryElement : IHTMLElement {
  std::string tag;
  std::vector<std::pair<std::string, std::optional<std::string>>> attributes;
  bool fails = false;  // getAttribute throws
  mutable std::vector<std::pair<std::string, AttributeFlags>> asked;

  MemoryElement(std::string tag_name,
                std::vector<std::pair<std::string, std::optional<std::string>>> attrs = {})
      : tag(std::move(tag_name)), attributes(std::move(attrs)) {}

  std::string tagName() const override { return tag; }

  std::optional<std::string> getAttribute(std::string_view name,
                                          AttributeFlags flags) const override {
    asked.emplace_back(std::string(name), flags);
    if (fails) throw std::runtime_error("Unspecified error");
    for (const auto& [key, value] : attributes) {
      if (textutil::EqualsIgnoringAsciiCase(key, name)) return value;
    }
    return std::nullopt;
  }

  std::string text;
  std::string textContent() const override { return text; }
  std::optional<SourcePosition> attributePosition(std::string_view) const override {
    return std::nullopt;
  }
};

class MemoryDocument : public IHTMLDocument2 {
 public:
  std::vector<MemoryElement> elements;
  std::optional<std::int32_t> missing_position;  // item() yields no element there

  // The reference lasts until the next Add.
  MemoryElement& Add(std::string tag,
                     std::vector<std::pair<std::string, std::optional<std::string>>> attrs = {}) {
    return elements.emplace_back(std::move(tag), std::move(attrs));
  }

  std::unique_ptr<IHTMLElementCollection> all() const override {
    return std::make_unique<Collection>(*this);
  }

  // resolveURLs gives each address after this, a CSS one after css_base when set; none without
  // it.
  std::optional<std::string> base;
  std::optional<std::string> css_base;
  std::vector<std::optional<std::string>> resolveURLs(const std::vector<std::string>& addresses,
                                                      AddressOrigin origin) const override {
    std::vector<std::optional<std::string>> resolved;
    const std::optional<std::string>& prefix =
        origin == AddressOrigin::css && css_base ? css_base : base;
    for (const std::string& address : addresses) {
      resolved.push_back(prefix ? std::optional(*prefix + address) : std::nullopt);
    }
    return resolved;
  }

 private:
  struct Collection : IHTMLElementCollection {
    explicit Collection(const MemoryDocument& d) : document(d) {}
    std::int32_t length() const override {
      return static_cast<std::int32_t>(document.elements.size());
    }
    const IHTMLElement* item(std::int32_t index) const override {
      if (document.missing_position == index) return nullptr;
      return &document.elements.at(static_cast<std::size_t>(index));
    }
    const MemoryDocument& document;
  };
};

}  // namespace linkcollect::testing
