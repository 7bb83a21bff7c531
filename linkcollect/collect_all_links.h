// The walk of --kinds=all: every address of the document that a browser fetches, follows or
// submits to (kAllLinkKindRules, style attributes, <style> elements).
#pragma once

#include <functional>
#include <string_view>

#include "linkcollect/collect_links.h"
#include "linkcollect/document.h"
#include "linkcollect/link_list.h"

namespace linkcollect {

// Walks every element of the document in order and lists, for each, the addresses of its rows of
// kAllLinkKindRules in the table's order (a srcset's candidates, a refresh's URL), then those of
// its style attribute, then, for a <style> element, those of its style sheet. With flag 4 each
// address is the URL the document resolves it to (resolveURLs; the text as it stands where none
// parses), a CSS one's query in UTF-8; then, as CollectLinks does, it is made absolute against
// page_address when absolute_option answers yes (a CSS one with a non-ASCII query then
// serialized by the URL Standard, that query in UTF-8), and listed when IsListedLink. message_pump
// runs once after every element; on_link, when given, is told of each link listed. Errors of the
// document propagate.
LinkList CollectAllLinks(const IHTMLDocument2& document, std::string_view page_address,
                         AttributeFlags flags, const std::function<bool()>& absolute_option,
                         const std::function<void()>& message_pump,
                         const LinkObserver& on_link = {});

}  // namespace linkcollect
