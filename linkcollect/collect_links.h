// The link walk over a document, duplicate removal and the text for the result area.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "linkcollect/document.h"
#include "linkcollect/link_kinds.h"
#include "linkcollect/link_list.h"

namespace linkcollect {

// Shown instead of a list when a page has no link.
inline constexpr std::string_view kNoLinksMessage = "リンク情報なし";

// An element the walk reads: its tag name, matched exactly (case included), and the attribute
// that holds its address (empty: the walk's BODY attribute).
struct LinkElementRule {
  std::string_view tag_name;
  std::string_view attribute;
  LinkKind kind;
};

// Searched in this order; the first row whose tag name matches decides.
inline constexpr std::array<LinkElementRule, 7> kLinkElementRules{{
    {"FRAME", "src", LinkKind::frame},
    {"IFRAME", "src", LinkKind::frame},
    {"BODY", "", LinkKind::resource},
    {"LINK", "href", LinkKind::resource},
    {"SCRIPT", "src", LinkKind::resource},
    {"A", "href", LinkKind::hyperlink},
    {"IMG", "src", LinkKind::resource},
}};

// The row of the walk's rules for an element of this tag name; nullptr for an element it passes.
const LinkElementRule* LinkRule(std::string_view tag_name);

// The attribute the walk reads of an element of this tag name; nullopt for an element it passes.
std::optional<std::string_view> LinkAttribute(std::string_view tag_name,
                                              std::string_view body_attribute_name);

// A link as a walk lists it, with where it came from.
struct FoundLink {
  const IHTMLElement& element;
  std::string_view attribute;  // empty: the element's text (a <style> element's)
  LinkKind kind;
  std::string_view written;             // the address as the document writes it
  std::optional<std::string> resolved;  // the URL the document resolves it to; nullopt where none
                                        // parses (the engine's own parse)
  std::optional<SourcePosition> position;  // the attribute's, where the document knows it
};

// Whether a walk lists an address it found (once made absolute, when it is): not one starting with
// "#", nor one containing ".cgi" in any case.
bool IsListedLink(std::string_view value);

// Told of each link right after a walk lists it.
using LinkObserver = std::function<void(const FoundLink& link)>;

// Walks every element of the document in order and lists the address that each linking element
// names (FRAME, IFRAME src; BODY body_attribute_name; LINK href; SCRIPT src; A href; IMG src).
// absolute_option is asked for every non-empty value, and when it answers yes the value is made
// absolute against page_address; values starting with "#" or containing ".cgi" in any case are
// dropped. message_pump runs once after every element; on_link, when given, once for each link
// listed, in order, after the walk, with the value as written (flag 0) and resolved (what the
// document's resolveURLs answers for it, in one question for the page). Errors of the document
// propagate.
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
