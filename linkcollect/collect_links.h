// The link walk over a document, duplicate removal and the text for the result area.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "linkcollect/document.h"
#include "linkcollect/link_list.h"

namespace linkcollect {

// Shown instead of a list when a page has no link.
inline constexpr std::string_view kNoLinksMessage = "リンク情報なし";

// Walks every element of the document in order and lists the address that each linking element
// names (FRAME, IFRAME src; BODY body_attribute_name; LINK href; SCRIPT src; A href; IMG src).
// absolute_option is asked for every non-empty value, and when it answers yes the value is made
// absolute against page_address; values starting with "#" or containing ".cgi" in any case are
// dropped. message_pump runs once after every element. Errors of the document propagate.
LinkList CollectLinks(const IHTMLDocument2& document, std::string_view page_address,
                      AttributeFlags flags, std::string_view body_attribute_name,
                      const std::function<bool()>& absolute_option,
                      const std::function<void()>& message_pump);

// Removes repeated entries in place, keeping each first occurrence where it stood. The list is
// rebuilt from its text form first, so an entry holding a line break counts as several entries.
void DeleteDuplicates(LinkList& list);

// The text for the result area: kNoLinksMessage for an empty list, else the list's text form
// after DeleteDuplicates (which changes the list).
std::string LinkResultText(LinkList& list);

}  // namespace linkcollect
