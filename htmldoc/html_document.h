// The off-screen HTML document: parses UTF-8 text with our HTML parser (scripting disabled) and
// serves it through the link walk's document interfaces.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "htmldoc/dom/element.h"
#include "htmldoc/dom/tree.h"
#include "linkcollect/document.h"
#include "weburl/url.h"

namespace htmldoc {

namespace detail {
class ElementAdapter;
class ExpandingAdapter;
}  // namespace detail

// Not final: a test of the fetchlinks window puts a failing document in its place.
class HTMLDocument : public linkcollect::IHTMLDocument2 {
 public:
  HTMLDocument();
  ~HTMLDocument() override;
  HTMLDocument(const HTMLDocument&) = delete;
  HTMLDocument& operator=(const HTMLDocument&) = delete;

  // Parses the whole text as the document, replacing what an earlier call built (as
  // document.open(), write() and close() would).
  void write(std::string_view utf8_text);
  // Parses a page as its server or its file gave it: the bytes decoded to text by the encoding
  // rules (DecodeBody), with the server's Content-Type; a page that names no type is read as
  // HTML, as browsers read it. The expansions then encode a query in the page's encoding, as a
  // browser's document does (write() leaves them in UTF-8).
  void WritePage(std::string_view bytes, std::string_view content_type);
  // The document's address (after redirects; a file's file: address). With it, getAttribute with
  // flag 4 gives the address attribute of each kind the walk reads (a, link: href; img, script,
  // frame, iframe: src; body: background) as a browser expands it: parsed by the URL Standard
  // against the document's base URL (the first <base href>, else this address); the text as it
  // stands where it does not parse. Empty (at first): nothing is expanded.
  void set_url(std::string address);
  // Whether the next write() notes where each attribute starts in the text, so that the
  // elements all() gives with an address (set_url) tell their attributes' positions (off at
  // first: a table beside the tree).
  void set_source_positions(bool keep) { keep_positions_ = keep; }
  // "complete": write() parses synchronously, so loading is never seen.
  std::string readyState() const { return "complete"; }
  // https://html.spec.whatwg.org/multipage/interaction.html#designMode: "on" or "off" (ASCII
  // case-insensitive) are remembered; it changes nothing else here.
  void designMode(std::string_view value);
  std::string designMode() const { return design_mode_on_ ? "on" : "off"; }

  // Every element in tree order, template contents left out. The collection's elements stay
  // valid until the next write().
  std::unique_ptr<linkcollect::IHTMLElementCollection> all() const override;
  // By the URL Standard against the base URL of the expansions (see set_url).
  std::vector<std::optional<std::string>> resolveURLs(
      const std::vector<std::string>& addresses, linkcollect::AddressOrigin origin) const override;

  // The encoding the page's queries are written in (see WritePage); nullptr: UTF-8.
  const weburl::QueryEncoding* query_encoding() const { return query_encoding_.get(); }

  // The same elements, for tests and benchmarks.
  std::size_t element_count() const;
  const Element& element(std::size_t index) const;
  const Tree& tree() const { return *tree_; }

 private:
  // Calls visit with each element in tree order, template contents left out.
  template <typename Visit>
  void ForEachElement(const Visit& visit) const;
  // The elements, listed by the first call after a write().
  const std::vector<detail::ElementAdapter>& Adapters() const;
  // The base URL of the expansions: nullptr without a usable address.
  const weburl::Url* BaseUrl() const;
  // The line and column of a byte offset of the text last written, for an offset that an
  // attribute of the tree starts at (with set_source_positions); nullopt otherwise.
  std::optional<linkcollect::SourcePosition> PositionAt(std::uint32_t offset) const;
  void NotePositions(std::string_view text);
  friend class detail::ExpandingAdapter;

  std::unique_ptr<Tree> tree_;
  bool in_creation_order_ = true;
  // The IHTMLElement faces of the elements, in tree order, listed when first asked for: the
  // list adds a quarter to the tree, which a document only parsed does without.
  mutable std::vector<detail::ElementAdapter> adapters_;
  mutable bool adapters_listed_ = false;
  // With an address (set_url), the adapters all() gives, listed when first asked for.
  mutable std::vector<detail::ExpandingAdapter> expanding_;
  bool design_mode_on_ = false;
  bool keep_positions_ = false;
  // With keep_positions_: the offsets attributes start at, in order, with their positions.
  std::vector<std::pair<std::uint32_t, linkcollect::SourcePosition>> positions_;
  std::string url_;
  mutable std::optional<std::optional<weburl::Url>> base_url_;  // found when first asked for
  // The page's encoding for the queries of the expansions; nullptr: UTF-8.
  std::unique_ptr<weburl::QueryEncoding> query_encoding_;
};

}  // namespace htmldoc
