// The link walk over a document, duplicate removal and the text for the result area.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "linkcollect/document.h"
#include "linkcollect/link_list.h"

namespace linkcollect {

// Shown instead of a list when a page has no link.
inline constexpr std::string_view kNoLinksMessage = "リンク情報なし";

// An element the walk reads: its tag name, matched exactly (case included), and the attribute
// that holds its address (empty: the walk's BODY attribute).
struct LinkElementRule {
  std::string_view tag_name;
  std::string_view attribute;
};

// Searched in this order; the first row whose tag name matches decides.
inline constexpr std::array<LinkElementRule, 7> kLinkElementRules{{
    {"FRAME", "src"},
    {"IFRAME", "src"},
    {"BODY", ""},
    {"LINK", "href"},
    {"SCRIPT", "src"},
    {"A", "href"},
    {"IMG", "src"},
}};

// The attribute the walk reads of an element of this tag name; nullopt for an element it passes.
std::optional<std::string_view> LinkAttribute(std::string_view tag_name,
                                              std::string_view body_attribute_name);

// Told of each link as the walk lists it: the element it came from and the attribute read.
using LinkObserver = std::function<void(const IHTMLElement& element, std::string_view attribute)>;

// Walks every element of the document in order and lists the address that each linking element
// names (FRAME, IFRAME src; BODY body_attribute_name; LINK href; SCRIPT src; A href; IMG src).
// absolute_option is asked for every non-empty value, and when it answers yes the value is made
// absolute against page_address; values starting with "#" or containing ".cgi" in any case are
// dropped. message_pump runs once after every element; on_link, when given, once for each link
// listed, right after it is. Errors of the document propagate.
LinkList CollectLinks(const IHTMLDocument2& document, std::string_view page_address,
                      AttributeFlags flags, std::string_view body_attribute_name,
                      const std::function<bool()>& absolute_option,
                      const std::function<void()>& message_pump, const LinkObserver& on_link = {});

// Removes repeated entries in place, keeping each first occurrence where it stood. The list is
// rebuilt from its text form first, so an entry holding a line break counts as several entries.
void DeleteDuplicates(LinkList& list);

// The text for the result area: kNoLinksMessage for an empty list, else the list's text form
// after DeleteDuplicates (which changes the list).
std::string LinkResultText(LinkList& list);

}  // namespace linkcollect
