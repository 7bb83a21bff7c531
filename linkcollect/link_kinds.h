// Every kind of address a browser fetches, follows or submits to, by element and attribute.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace linkcollect {

// What the browser does with an address.
enum class LinkKind : std::uint8_t {
  hyperlink,  // follows it when the link is activated
  frame,      // loads it into a frame
  resource,   // fetches it for the page: script, style sheet, image, media, plug-in data
  form,       // submits the form to it
  refresh,    // goes to it by itself, after the refresh's time
  citation,   // names the source of a quotation or an edit; fetches nothing
  style,      // fetches it for a style sheet: url() and @import
};

// The kind's name as output writes it ("hyperlink").
std::string_view LinkKindName(LinkKind kind);

// How the attribute's text names its addresses.
enum class AddressForm : std::uint8_t {
  url,      // the text is one address
  urls,     // addresses separated by ASCII whitespace (a ping)
  srcset,   // image candidates (SrcsetUrls)
  refresh,  // a refresh declaration (RefreshUrl), on a <meta http-equiv=refresh> only
  css,      // CSS declarations (CssUrls)
};

// A row of the table: an element's tag name as tagName() gives it (HTML elements in capitals,
// SVG ones as written) and one of its attributes. image_input_only: only where type is "image".
struct LinkKindRule {
  std::string_view tag_name;
  std::string_view attribute;
  LinkKind kind;
  AddressForm form = AddressForm::url;
  bool image_input_only = false;
};

// The table of --kinds=all, an element's rows in the order their addresses are listed; besides
// these, every element's style attribute and the text of <style> elements (CSS).
inline constexpr std::array<LinkKindRule, 42> kAllLinkKindRules{{
    // A link's ping addresses are hyperlink-side: the browser posts to them as it follows it.
    {"A", "href", LinkKind::hyperlink},
    {"A", "ping", LinkKind::hyperlink, AddressForm::urls},
    {"AREA", "href", LinkKind::hyperlink},
    {"AREA", "ping", LinkKind::hyperlink, AddressForm::urls},
    {"LINK", "href", LinkKind::resource},
    {"LINK", "imagesrcset", LinkKind::resource, AddressForm::srcset},
    {"SCRIPT", "src", LinkKind::resource},
    {"IMG", "src", LinkKind::resource},
    {"IMG", "srcset", LinkKind::resource, AddressForm::srcset},
    {"SOURCE", "src", LinkKind::resource},
    {"SOURCE", "srcset", LinkKind::resource, AddressForm::srcset},
    {"VIDEO", "src", LinkKind::resource},
    {"VIDEO", "poster", LinkKind::resource},
    {"AUDIO", "src", LinkKind::resource},
    {"TRACK", "src", LinkKind::resource},
    {"FRAME", "src", LinkKind::frame},
    {"IFRAME", "src", LinkKind::frame},
    {"EMBED", "src", LinkKind::resource},
    {"OBJECT", "data", LinkKind::resource},
    {"INPUT", "src", LinkKind::resource, AddressForm::url, true},
    {"INPUT", "formaction", LinkKind::form},
    {"BUTTON", "formaction", LinkKind::form},
    {"FORM", "action", LinkKind::form},
    {"BODY", "background", LinkKind::resource},
    {"TABLE", "background", LinkKind::resource},
    {"TD", "background", LinkKind::resource},
    {"TH", "background", LinkKind::resource},
    {"BLOCKQUOTE", "cite", LinkKind::citation},
    {"Q", "cite", LinkKind::citation},
    {"DEL", "cite", LinkKind::citation},
    {"INS", "cite", LinkKind::citation},
    {"META", "content", LinkKind::refresh, AddressForm::refresh},
    {"a", "href", LinkKind::hyperlink},
    {"a", "xlink:href", LinkKind::hyperlink},
    {"image", "href", LinkKind::resource},
    {"image", "xlink:href", LinkKind::resource},
    {"feImage", "href", LinkKind::resource},
    {"feImage", "xlink:href", LinkKind::resource},
    {"use", "href", LinkKind::resource},
    {"use", "xlink:href", LinkKind::resource},
    {"script", "href", LinkKind::resource},
    {"script", "xlink:href", LinkKind::resource},
}};

// The element whose text is a style sheet, in HTML and in SVG.
inline constexpr std::string_view kHtmlStyleTagName = "STYLE";
inline constexpr std::string_view kSvgStyleTagName = "style";

}  // namespace linkcollect
