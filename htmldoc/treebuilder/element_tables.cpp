/*
 * Classifies elements for the stack of open elements by giving each one a set of bits, such as
 * special, scope boundary or foster target, so that a rule can test a mask instead of comparing
 * names. HTML elements are looked up in a table indexed by name, built by OR-ing bits in group by
 * group. MathML and SVG elements have few special cases and go through a function instead.
 */
#include "htmldoc/treebuilder/element_tables.h"

namespace htmldoc::detail {
namespace {

// A scope boundary is also special in both senses, so the three bits are set together and a new
// boundary element needs to be listed only once.
constexpr std::uint16_t kScope = kScopeBoundary | kSpecial | kSpecialButAddressDivP;
constexpr std::uint16_t kPlainSpecial = kSpecial | kSpecialButAddressDivP;

// HTML elements by known name.
constexpr std::array<std::uint16_t, names::kKnownNameCount> HtmlKinds() {
  std::array<std::uint16_t, names::kKnownNameCount> kinds{};
  // These three get kSpecial without the second bit, which is what lets a search for special
  // elements pass over address, div and p when a rule asks for that.
  for (NameId name : {names::kAddress, names::kDiv, names::kP}) {
    kinds[name] |= kSpecial;
  }
  for (NameId name : {names::kArea,       names::kArticle,  names::kAside,      names::kBase,
                      names::kBasefont,   names::kBgsound,  names::kBlockquote, names::kBody,
                      names::kBr,         names::kButton,   names::kCenter,     names::kCol,
                      names::kColgroup,   names::kDd,       names::kDetails,    names::kDir,
                      names::kDl,         names::kDt,       names::kEmbed,      names::kFieldset,
                      names::kFigcaption, names::kFigure,   names::kFooter,     names::kForm,
                      names::kFrame,      names::kFrameset, names::kH1,         names::kH2,
                      names::kH3,         names::kH4,       names::kH5,         names::kH6,
                      names::kHead,       names::kHeader,   names::kHgroup,     names::kHr,
                      names::kIframe,     names::kImg,      names::kInput,      names::kKeygen,
                      names::kLi,         names::kLink,     names::kListing,    names::kMain,
                      names::kMenu,       names::kMeta,     names::kNav,        names::kNoembed,
                      names::kNoframes,   names::kNoscript, names::kOl,         names::kParam,
                      names::kPlaintext,  names::kPre,      names::kScript,     names::kSearch,
                      names::kSection,    names::kSelect,   names::kSource,     names::kStyle,
                      names::kSummary,    names::kTbody,    names::kTextarea,   names::kTfoot,
                      names::kThead,      names::kTitle,    names::kTr,         names::kTrack,
                      names::kUl,         names::kWbr,      names::kXmp}) {
    // Bits are added with |= because an element may be in several groups: button is listed here
    // and gains kButtonBoundary below.
    kinds[name] |= kPlainSpecial;
  }
  // Since select contents are parsed "in body", select ends the default scope too:
  // https://html.spec.whatwg.org/multipage/parsing.html#has-an-element-in-scope
  for (NameId name :
       {names::kApplet, names::kCaption, names::kHtml, names::kTable, names::kTd, names::kTh,
        names::kMarquee, names::kObject, names::kTemplate, names::kSelect}) {
    kinds[name] |= kScope;
  }
  // The list item and button bits mark elements that are not default scope boundaries: ol, ul and
  // button do not have the scope bit.
  kinds[names::kOl] |= kListItemBoundary;
  kinds[names::kUl] |= kListItemBoundary;
  kinds[names::kButton] |= kButtonBoundary;
  for (NameId name : {names::kHtml, names::kTable, names::kTemplate}) kinds[name] |= kTableBoundary;
  for (NameId name :
       {names::kTd, names::kTh, names::kTr, names::kTbody, names::kThead, names::kTfoot,
        names::kCaption, names::kColgroup, names::kTable, names::kTemplate, names::kHead,
        names::kBody, names::kFrameset, names::kHtml}) {
    kinds[name] |= kResetBoundary;
  }
  for (NameId name : {names::kTable, names::kTbody, names::kTfoot, names::kThead, names::kTr}) {
    // A subset of the table elements: td, th and caption are left out, so content inside a cell or
    // caption is not marked for foster parenting.
    kinds[name] |= kFosterTarget;
  }
  kinds[names::kTemplate] |= kTemplateElement;
  kinds[names::kOption] |= kOptionElement;
  // Runs over the whole array, so a known name in none of the groups still has this bit and can be
  // told from a foreign element.
  for (std::uint16_t& k : kinds) k |= kHtmlElement;
  return kinds;
}

}  // namespace

// Indexed directly by NameId, so a name at or above kKnownNameCount must be kept away from it by
// the caller.
const std::array<std::uint16_t, names::kKnownNameCount> kHtmlStackKinds = HtmlKinds();

// Takes a name of any value, since it switches on it and does not index. Results lack
// kHtmlElement, and 0 means an ordinary foreign element.
std::uint16_t ForeignStackKinds(Namespace ns, NameId name) {
  if (ns == Namespace::mathml) {
    switch (name) {
      case names::kMi:
      case names::kMo:
      case names::kMn:
      case names::kMs:
      case names::kMtext:
      case names::kAnnotationXml:
        return kScope;
      default:
        return 0;
    }
  }
  // Any namespace other than MathML ends up here, so HTML elements must not be passed in. The
  // namespace matters: an SVG title bounds a scope, while an HTML title is only special.
  switch (name) {  // SVG
    case names::kForeignObject:
    case names::kDesc:
    case names::kTitle:
      return kScope;
    default:
      return 0;
  }
}

}  // namespace htmldoc::detail
