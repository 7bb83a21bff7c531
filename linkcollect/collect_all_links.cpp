/*
 * Lists a document's addresses in three steps built around one vector of Found records.
 * FindAddresses fills it element by element, ResolveAll puts the gathered texts to the document in
 * batches, and a last loop turns each record into its final text, filters it and reports it. Index
 * i means the same address in found and in resolved, so neither may be reordered or filtered
 * between the steps. Nothing reaches the list or the observer until the walk has ended.
 */
#include "linkcollect/collect_all_links.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "linkcollect/absolute_url.h"
#include "linkcollect/css_urls.h"
#include "linkcollect/refresh_url.h"
#include "linkcollect/srcset.h"
#include "textutil/ascii.h"
#include "weburl/url.h"

namespace linkcollect {
namespace {

// An address as the document writes it, with where it was found.
struct Found {
  // Not owned, and dereferenced again in the last loop, so the element must stay alive until then.
  const IHTMLElement* element;
  std::string_view attribute;
  LinkKind kind;
  std::string written;
  AddressOrigin origin;
};

// Appends the addresses of one element to found, in the order they are listed.
void FindAddresses(const IHTMLElement& element, std::vector<Found>& found) {
  // Empty addresses are dropped here, so the branches below may pass empty pieces without
  // checking.
  const auto add = [&](std::string_view attribute, LinkKind kind, std::string_view written,
                       AddressOrigin origin = AddressOrigin::markup) {
    if (!written.empty()) {
      found.push_back({&element, attribute, kind, std::string(written), origin});
    }
  };
  const auto add_css = [&](std::string_view attribute, std::string_view css) {
    for (const std::string& url : CssUrls(css)) {
      add(attribute, LinkKind::style, url, AddressOrigin::css);
    }
  };
  const std::string tag_name = element.tagName();
  // The loop goes on after a match, because one tag may have several rows; the tag name is
  // compared with case.
  for (const LinkKindRule& rule : kAllLinkKindRules) {
    if (rule.tag_name != tag_name) continue;
    const std::optional<std::string> text = element.getAttribute(rule.attribute, 0);
    if (!text) continue;
    if (rule.image_input_only &&
        !textutil::EqualsIgnoringAsciiCase(element.getAttribute("type", 0).value_or(""), "image")) {
      continue;
    }
    switch (rule.form) {
      case AddressForm::url:
        add(rule.attribute, rule.kind, *text);
        break;
      case AddressForm::urls:
        // Leading whitespace gives an empty first piece: " a b" passes "", which add drops, then
        // "a" and "b".
        for (std::string_view rest = *text; !rest.empty();) {
          std::size_t end = 0;
          while (end < rest.size() && !textutil::IsAsciiWhitespace(rest[end])) ++end;
          add(rule.attribute, rule.kind, rest.substr(0, end));
          rest.remove_prefix(end);
          while (!rest.empty() && textutil::IsAsciiWhitespace(rest.front())) rest.remove_prefix(1);
        }
        break;
      case AddressForm::srcset:
        for (const std::string_view url : SrcsetUrls(*text)) add(rule.attribute, rule.kind, url);
        break;
      case AddressForm::refresh:
        if (textutil::EqualsIgnoringAsciiCase(element.getAttribute("http-equiv", 0).value_or(""),
                                              "refresh")) {
          if (const std::optional<std::string_view> url = RefreshUrl(*text)) {
            add(rule.attribute, rule.kind, *url);
          }
        }
        break;
      case AddressForm::css:
        add_css(rule.attribute, *text);
        break;
    }
  }
  if (const std::optional<std::string> style = element.getAttribute("style", 0)) {
    add_css("style", *style);
  }
  // The empty attribute name marks an address from the element's text, for which no position is
  // asked later.
  if (tag_name == kHtmlStyleTagName || tag_name == kSvgStyleTagName) {
    add_css("", element.textContent());
  }
}

// The URLs the document resolves the addresses to, in one question for each origin: the browser
// answers each for the page.
std::vector<std::optional<std::string>> ResolveAll(const IHTMLDocument2& document,
                                                   const std::vector<Found>& found) {
  std::vector<std::optional<std::string>> resolved(found.size());
  for (const AddressOrigin origin : {AddressOrigin::markup, AddressOrigin::css}) {
    std::vector<std::string> written;
    // Maps each answer back to its index in found: with origins markup, css, markup, the first
    // round has positions 0 and 2, so answers[1] goes to resolved[2].
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < found.size(); ++i) {
      if (found[i].origin != origin) continue;
      written.push_back(found[i].written);
      positions.push_back(i);
    }
    if (written.empty()) continue;
    std::vector<std::optional<std::string>> answers = document.resolveURLs(written, origin);
    // A shorter answer is padded with nullopt, which keeps answers[j] in range below.
    answers.resize(written.size());
    for (std::size_t j = 0; j < positions.size(); ++j) {
      resolved[positions[j]] = std::move(answers[j]);
    }
  }
  return resolved;
}

}  // namespace

LinkList CollectAllLinks(const IHTMLDocument2& document, std::string_view page_address,
                         AttributeFlags flags, const std::function<bool()>& absolute_option,
                         const std::function<void()>& message_pump, const LinkObserver& on_link) {
  const std::unique_ptr<IHTMLElementCollection> all = document.all();
  std::vector<Found> found;
  const std::int32_t length = all->length();
  for (std::int32_t i = 0; i < length; ++i) {
    if (const IHTMLElement* element = all->item(i)) FindAddresses(*element, found);
    message_pump();
  }
  const bool expand = (flags & 4) != 0;
  std::vector<std::optional<std::string>> resolved;
  if (expand || on_link) resolved = ResolveAll(document, found);
  // When nothing was resolved, this fills the vector with nullopt so that resolved[i] is valid for
  // every address.
  resolved.resize(found.size());
  LinkList list;
  for (std::size_t i = 0; i < found.size(); ++i) {
    const Found& address = found[i];
    // Copied, not moved, since on_link still needs resolved[i] below.
    std::string value = expand && resolved[i] ? *resolved[i] : address.written;
    if (absolute_option()) {
      value = GetAbsoluteURL(page_address, value);
      // The output writes links by the URL Standard with the page's encoding for the query: a
      // CSS address's non-ASCII one is written in UTF-8 first, as the style sheet resolves it.
      if (address.origin == AddressOrigin::css &&
          std::any_of(value.begin(), value.end(), [](char c) { return (c & 0x80) != 0; })) {
        // Where Resolve gives no URL, the value stays as it is.
        value = weburl::Resolve(value).value_or(value);
      }
    }
    // The test sees the final text: "#top" is dropped as written, but once flag 4 has expanded it
    // to a full URL it no longer starts with "#" and can be listed.
    if (!IsListedLink(value)) continue;
    list.Append(std::move(value));
    if (on_link) {
      const std::optional<SourcePosition> position =
          address.attribute.empty() ? std::nullopt
                                    : address.element->attributePosition(address.attribute);
      on_link(FoundLink{*address.element, address.attribute, address.kind, address.written,
                        std::move(resolved[i]), position});
    }
  }
  return list;
}

}  // namespace linkcollect
