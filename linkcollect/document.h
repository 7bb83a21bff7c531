// The read-only view of an HTML document that the link walk uses. Two engines implement it: the
// off-screen parser in htmldoc/ and the browser snapshot in pagelinks/.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace linkcollect {

// Passed unchanged to getAttribute: 0 asks for values as written, 4 for addresses as the
// document expands them (engines that cannot expand treat both alike).
using AttributeFlags = std::int32_t;

// Where addresses come from, which decides the encoding of their queries: the document's for
// those of its elements' attributes (https://html.spec.whatwg.org/#encoding-parsing-a-url),
// UTF-8 for those of its CSS, which the style sheet resolves
// (https://www.w3.org/TR/css-values-4/#relative-urls).
enum class AddressOrigin : std::uint8_t { markup, css };

// Where a piece of the document's source starts: its line and its column, counted from 1, the
// column in characters (code points).
struct SourcePosition {
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  bool operator==(const SourcePosition&) const = default;
};

// One element. Failures are thrown as exceptions whose what() is the message a user sees.
class IHTMLElement {
 public:
  virtual ~IHTMLElement() = default;

  // The tag name: ASCII capitals for HTML elements ("A", "IMG").
  virtual std::string tagName() const = 0;

  // The attribute's value, the name matched without regard to ASCII case; nullopt when absent.
  virtual std::optional<std::string> getAttribute(std::string_view name,
                                                  AttributeFlags flags) const = 0;

  // The text of the element's text children, in order (a <style> element's style sheet).
  virtual std::string textContent() const = 0;

  // Where the attribute (its name, matched as getAttribute matches it) starts in the page's
  // source; nullopt where the engine does not know.
  virtual std::optional<SourcePosition> attributePosition(std::string_view name) const = 0;
};

// The document's elements in document order.
class IHTMLElementCollection {
 public:
  virtual ~IHTMLElementCollection() = default;

  virtual std::int32_t length() const = 0;

  // The element at a 0-based position; nullptr when the position holds no element. The element
  // belongs to the collection and stays valid while the collection lives.
  virtual const IHTMLElement* item(std::int32_t index) const = 0;
};

class IHTMLDocument2 {
 public:
  virtual ~IHTMLDocument2() = default;

  // Every element of the document, in document order.
  virtual std::unique_ptr<IHTMLElementCollection> all() const = 0;

  // Each address parsed as a URL against the document's base URL (its <base href>, else its
  // address), its query in the encoding of their origin, serialized, as the engine parses them;
  // nullopt where it does not parse, and for every one when the document has no usable address.
  virtual std::vector<std::optional<std::string>> resolveURLs(
      const std::vector<std::string>& addresses, AddressOrigin origin) const = 0;
};

}  // namespace linkcollect
