#include "linkcollect/collect_all_links.h"

#include <optional>
#include <string>
#include <vector>

#include "linkcollect/absolute_url.h"
#include "linkcollect/css_urls.h"
#include "linkcollect/refresh_url.h"
#include "linkcollect/srcset.h"
#include "textutil/ascii.h"

namespace linkcollect {
namespace {

// An address as the document writes it, with where it was found.
struct Found {
  const IHTMLElement* element;
  std::string_view attribute;
  LinkKind kind;
  std::string written;
};

// Appends the addresses of one element to found, in the order they are listed.
void FindAddresses(const IHTMLElement& element, std::vector<Found>& found) {
  const auto add = [&](std::string_view attribute, LinkKind kind, std::string_view written) {
    if (!written.empty()) found.push_back({&element, attribute, kind, std::string(written)});
  };
  const auto add_css = [&](std::string_view attribute, std::string_view css) {
    for (const std::string& url : CssUrls(css)) add(attribute, LinkKind::style, url);
  };
  const std::string tag_name = element.tagName();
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
  if (tag_name == kHtmlStyleTagName || tag_name == kSvgStyleTagName) {
    add_css("", element.textContent());
  }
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
  // The document resolves them all at once: the browser answers one question for the page.
  const bool expand = (flags & 4) != 0;
  std::vector<std::optional<std::string>> resolved;
  if (expand || on_link) {
    std::vector<std::string> written;
    written.reserve(found.size());
    for (const Found& address : found) written.push_back(address.written);
    resolved = document.resolveURLs(written);
  }
  resolved.resize(found.size());
  LinkList list;
  for (std::size_t i = 0; i < found.size(); ++i) {
    const Found& address = found[i];
    std::string value = expand && resolved[i] ? *resolved[i] : address.written;
    if (absolute_option()) value = GetAbsoluteURL(page_address, value);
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
