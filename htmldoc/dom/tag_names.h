// Names the tree builder knows by number: every element name that the HTML Standard's tree
// construction rules mention
// (https://html.spec.whatwg.org/multipage/parsing.html#tree-construction) and the few attribute
// names they read. Other names get numbers as documents bring them.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>

namespace htmldoc {

// An interned name: a tag's local name or an attribute's qualified name.
using NameId = std::uint32_t;

// X(identifier, text), in any order; the identifiers become names::kIdentifier.
#define HTMLDOC_KNOWN_NAMES(X)                                                   \
  X(kA, "a")                                                                     \
  X(kAddress, "address")                                                         \
  X(kAnnotationXml, "annotation-xml")                                            \
  X(kApplet, "applet")                                                           \
  X(kArea, "area")                                                               \
  X(kArticle, "article")                                                         \
  X(kAside, "aside")                                                             \
  X(kB, "b")                                                                     \
  X(kBase, "base")                                                               \
  X(kBasefont, "basefont")                                                       \
  X(kBgsound, "bgsound")                                                         \
  X(kBig, "big")                                                                 \
  X(kBlockquote, "blockquote")                                                   \
  X(kBody, "body")                                                               \
  X(kBr, "br")                                                                   \
  X(kButton, "button")                                                           \
  X(kCaption, "caption")                                                         \
  X(kCenter, "center")                                                           \
  X(kCode, "code")                                                               \
  X(kCol, "col")                                                                 \
  X(kColgroup, "colgroup")                                                       \
  X(kDd, "dd")                                                                   \
  X(kDesc, "desc")                                                               \
  X(kDetails, "details")                                                         \
  X(kDialog, "dialog")                                                           \
  X(kDir, "dir")                                                                 \
  X(kDiv, "div")                                                                 \
  X(kDl, "dl")                                                                   \
  X(kDt, "dt")                                                                   \
  X(kEm, "em")                                                                   \
  X(kEmbed, "embed")                                                             \
  X(kFieldset, "fieldset")                                                       \
  X(kFigcaption, "figcaption")                                                   \
  X(kFigure, "figure")                                                           \
  X(kFont, "font")                                                               \
  X(kFooter, "footer")                                                           \
  X(kForeignObject, "foreignObject")                                             \
  X(kForm, "form")                                                               \
  X(kFrame, "frame")                                                             \
  X(kFrameset, "frameset")                                                       \
  X(kH1, "h1")                                                                   \
  X(kH2, "h2")                                                                   \
  X(kH3, "h3")                                                                   \
  X(kH4, "h4")                                                                   \
  X(kH5, "h5")                                                                   \
  X(kH6, "h6")                                                                   \
  X(kHead, "head")                                                               \
  X(kHeader, "header")                                                           \
  X(kHgroup, "hgroup")                                                           \
  X(kHr, "hr")                                                                   \
  X(kHtml, "html")                                                               \
  X(kI, "i")                                                                     \
  X(kIframe, "iframe")                                                           \
  X(kImage, "image")                                                             \
  X(kImg, "img")                                                                 \
  X(kInput, "input")                                                             \
  X(kKeygen, "keygen")                                                           \
  X(kLi, "li")                                                                   \
  X(kLink, "link")                                                               \
  X(kListing, "listing")                                                         \
  X(kMain, "main")                                                               \
  X(kMalignmark, "malignmark")                                                   \
  X(kMarquee, "marquee")                                                         \
  X(kMath, "math")                                                               \
  X(kMenu, "menu")                                                               \
  X(kMeta, "meta")                                                               \
  X(kMglyph, "mglyph")                                                           \
  X(kMi, "mi")                                                                   \
  X(kMn, "mn")                                                                   \
  X(kMo, "mo")                                                                   \
  X(kMs, "ms")                                                                   \
  X(kMtext, "mtext")                                                             \
  X(kNav, "nav")                                                                 \
  X(kNobr, "nobr")                                                               \
  X(kNoembed, "noembed")                                                         \
  X(kNoframes, "noframes")                                                       \
  X(kNoscript, "noscript")                                                       \
  X(kObject, "object")                                                           \
  X(kOl, "ol")                                                                   \
  X(kOptgroup, "optgroup")                                                       \
  X(kOption, "option")                                                           \
  X(kP, "p")                                                                     \
  X(kParam, "param")                                                             \
  X(kPlaintext, "plaintext")                                                     \
  X(kPre, "pre")                                                                 \
  X(kRb, "rb")                                                                   \
  X(kRp, "rp")                                                                   \
  X(kRt, "rt")                                                                   \
  X(kRtc, "rtc")                                                                 \
  X(kRuby, "ruby")                                                               \
  X(kS, "s")                                                                     \
  X(kScript, "script")                                                           \
  X(kSearch, "search")                                                           \
  X(kSection, "section")                                                         \
  X(kSelect, "select")                                                           \
  X(kSelectedcontent, "selectedcontent")                                         \
  X(kSmall, "small")                                                             \
  X(kSource, "source")                                                           \
  X(kSpan, "span")                                                               \
  X(kStrike, "strike")                                                           \
  X(kStrong, "strong")                                                           \
  X(kStyle, "style")                                                             \
  X(kSub, "sub")                                                                 \
  X(kSummary, "summary")                                                         \
  X(kSup, "sup")                                                                 \
  X(kSvg, "svg")                                                                 \
  X(kTable, "table")                                                             \
  X(kTbody, "tbody")                                                             \
  X(kTd, "td")                                                                   \
  X(kTemplate, "template")                                                       \
  X(kTextarea, "textarea")                                                       \
  X(kTfoot, "tfoot")                                                             \
  X(kTh, "th")                                                                   \
  X(kThead, "thead")                                                             \
  X(kTitle, "title")                                                             \
  X(kTr, "tr")                                                                   \
  X(kTrack, "track")                                                             \
  X(kTt, "tt")                                                                   \
  X(kU, "u")                                                                     \
  X(kUl, "ul")                                                                   \
  X(kVar, "var")                                                                 \
  X(kWbr, "wbr")                                                                 \
  X(kXmp, "xmp")                                                                 \
  /* other common element names, so that few documents add names of their own */ \
  X(kAbbr, "abbr")                                                               \
  X(kAudio, "audio")                                                             \
  X(kBdi, "bdi")                                                                 \
  X(kBdo, "bdo")                                                                 \
  X(kCanvas, "canvas")                                                           \
  X(kCite, "cite")                                                               \
  X(kData, "data")                                                               \
  X(kDatalist, "datalist")                                                       \
  X(kDel, "del")                                                                 \
  X(kDfn, "dfn")                                                                 \
  X(kIns, "ins")                                                                 \
  X(kKbd, "kbd")                                                                 \
  X(kLabel, "label")                                                             \
  X(kLegend, "legend")                                                           \
  X(kMap, "map")                                                                 \
  X(kMark, "mark")                                                               \
  X(kMeter, "meter")                                                             \
  X(kOutput, "output")                                                           \
  X(kPicture, "picture")                                                         \
  X(kProgress, "progress")                                                       \
  X(kQ, "q")                                                                     \
  X(kSamp, "samp")                                                               \
  X(kSlot, "slot")                                                               \
  X(kTime, "time")                                                               \
  X(kVideo, "video")                                                             \
  X(kCircle, "circle")                                                           \
  X(kDefs, "defs")                                                               \
  X(kEllipse, "ellipse")                                                         \
  X(kG, "g")                                                                     \
  X(kLine, "line")                                                               \
  X(kPath, "path")                                                               \
  X(kPolygon, "polygon")                                                         \
  X(kPolyline, "polyline")                                                       \
  X(kRect, "rect")                                                               \
  X(kStop, "stop")                                                               \
  X(kSymbol, "symbol")                                                           \
  X(kText, "text")                                                               \
  X(kTspan, "tspan")                                                             \
  X(kUse, "use")                                                                 \
  X(kView, "view")                                                               \
  /* attribute names: those the rules read, then common ones */                  \
  X(kColor, "color")                                                             \
  X(kEncoding, "encoding")                                                       \
  X(kFace, "face")                                                               \
  X(kSize, "size")                                                               \
  X(kType, "type")                                                               \
  X(kAccept, "accept")                                                           \
  X(kAccesskey, "accesskey")                                                     \
  X(kAction, "action")                                                           \
  X(kAlign, "align")                                                             \
  X(kAlt, "alt")                                                                 \
  X(kAriaHidden, "aria-hidden")                                                  \
  X(kAriaLabel, "aria-label")                                                    \
  X(kAsync, "async")                                                             \
  X(kAutocomplete, "autocomplete")                                               \
  X(kAutofocus, "autofocus")                                                     \
  X(kBackground, "background")                                                   \
  X(kBgcolor, "bgcolor")                                                         \
  X(kBorder, "border")                                                           \
  X(kCellpadding, "cellpadding")                                                 \
  X(kCellspacing, "cellspacing")                                                 \
  X(kCharset, "charset")                                                         \
  X(kChecked, "checked")                                                         \
  X(kClass, "class")                                                             \
  X(kCols, "cols")                                                               \
  X(kColspan, "colspan")                                                         \
  X(kContent, "content")                                                         \
  X(kControls, "controls")                                                       \
  X(kCoords, "coords")                                                           \
  X(kCrossorigin, "crossorigin")                                                 \
  X(kD, "d")                                                                     \
  X(kDataId, "data-id")                                                          \
  X(kDataSrc, "data-src")                                                        \
  X(kDatetime, "datetime")                                                       \
  X(kDefer, "defer")                                                             \
  X(kDisabled, "disabled")                                                       \
  X(kDownload, "download")                                                       \
  X(kDraggable, "draggable")                                                     \
  X(kEnctype, "enctype")                                                         \
  X(kFill, "fill")                                                               \
  X(kFor, "for")                                                                 \
  X(kFrameborder, "frameborder")                                                 \
  X(kHeaders, "headers")                                                         \
  X(kHeight, "height")                                                           \
  X(kHidden, "hidden")                                                           \
  X(kHref, "href")                                                               \
  X(kHreflang, "hreflang")                                                       \
  X(kHttpEquiv, "http-equiv")                                                    \
  X(kId, "id")                                                                   \
  X(kIntegrity, "integrity")                                                     \
  X(kItemprop, "itemprop")                                                       \
  X(kItemscope, "itemscope")                                                     \
  X(kItemtype, "itemtype")                                                       \
  X(kLang, "lang")                                                               \
  X(kLanguage, "language")                                                       \
  X(kLoading, "loading")                                                         \
  X(kLongdesc, "longdesc")                                                       \
  X(kMax, "max")                                                                 \
  X(kMaxlength, "maxlength")                                                     \
  X(kMedia, "media")                                                             \
  X(kMethod, "method")                                                           \
  X(kMin, "min")                                                                 \
  X(kMultiple, "multiple")                                                       \
  X(kName, "name")                                                               \
  X(kNonce, "nonce")                                                             \
  X(kOnclick, "onclick")                                                         \
  X(kOnload, "onload")                                                           \
  X(kOnmouseover, "onmouseover")                                                 \
  X(kOnsubmit, "onsubmit")                                                       \
  X(kPattern, "pattern")                                                         \
  X(kPlaceholder, "placeholder")                                                 \
  X(kPoster, "poster")                                                           \
  X(kPreload, "preload")                                                         \
  X(kProperty, "property")                                                       \
  X(kReadonly, "readonly")                                                       \
  X(kReferrerpolicy, "referrerpolicy")                                           \
  X(kRel, "rel")                                                                 \
  X(kRequired, "required")                                                       \
  X(kRole, "role")                                                               \
  X(kRows, "rows")                                                               \
  X(kRowspan, "rowspan")                                                         \
  X(kSandbox, "sandbox")                                                         \
  X(kScope, "scope")                                                             \
  X(kScrolling, "scrolling")                                                     \
  X(kSelected, "selected")                                                       \
  X(kShape, "shape")                                                             \
  X(kSizes, "sizes")                                                             \
  X(kSrc, "src")                                                                 \
  X(kSrcdoc, "srcdoc")                                                           \
  X(kSrcset, "srcset")                                                           \
  X(kStart, "start")                                                             \
  X(kStep, "step")                                                               \
  X(kStroke, "stroke")                                                           \
  X(kTabindex, "tabindex")                                                       \
  X(kTarget, "target")                                                           \
  X(kTranslate, "translate")                                                     \
  X(kUsemap, "usemap")                                                           \
  X(kValign, "valign")                                                           \
  X(kValue, "value")                                                             \
  X(kViewBox, "viewBox")                                                         \
  X(kWidth, "width")                                                             \
  X(kXmlns, "xmlns")                                                             \
  X(kXmlnsXlink, "xmlns:xlink")                                                  \
  X(kXlinkHref, "xlink:href")

namespace names {
// Numbers every entry of HTMLDOC_KNOWN_NAMES in list order, starting after kNoName: kA is 1,
// kAddress 2, kAnnotationXml 3. The enum is unscoped, so names::kTemplate converts to NameId
// without a cast and can be compared with a stored number directly. Adding, removing or moving a
// list entry renumbers the entries after it. Code should therefore use the identifiers and keep
// the numbers themselves out of anything that outlives a build.
enum : NameId {
  // Zero has to stay the number that means "no name". Tree fills the empty slots of its hash table
  // with it, and the zeroed entries of its name cache read as unused because their id equals it.
  // FindKnownName also returns it for a text that is not in the list. If a real name took this
  // number, a filled slot would look empty and a successful search would look like a miss.
  kNoName = 0,
// Keeps the identifier of each pair and drops the text. The comma belongs to the macro because the
// list puts nothing between its entries, and it also separates the last entry from kKnownNameCount
// below. The table of texts expands the same list with a macro that keeps the other half, so one
// list entry serves both places. Each helper macro is undefined right after its use, which keeps
// it out of the files that include this header.
#define HTMLDOC_NAME_ENUMERATOR(identifier, text) identifier,
  // Tags and attributes share one series of numbers, so a word that serves as both, such as
  // "title" or "style", is listed once and has one number for both uses. Listing an identifier
  // twice does not compile. Listing one text under two identifiers does compile, but it gives that
  // text two numbers, and code that compares numbers would then treat equal names as different.
  // Check for the text in both the tag part and the attribute part before adding an entry.
  // kKnownNameCount comes last and counts kNoName too, which makes it one more than the number of
  // entries and the first number free for names that a document brings.
  HTMLDOC_KNOWN_NAMES(HTMLDOC_NAME_ENUMERATOR)
#undef HTMLDOC_NAME_ENUMERATOR
      kKnownNameCount
};
}  // namespace names

namespace detail {
// The text of each known name at the index equal to its number. The empty string in front takes
// index 0 for kNoName and shifts the list by one, so that index 1 holds "a" just as kA is 1.
// Without it every lookup would give the text of the following name. The views point at string
// literals, which last as long as the program, so a view taken from here can be kept without
// copying the characters. Being inline, the table is one object shared by all files that include
// the header.
inline constexpr std::string_view kKnownNameTexts[] = {"",
#define HTMLDOC_NAME_TEXT(identifier, text) text,
                                                       HTMLDOC_KNOWN_NAMES(HTMLDOC_NAME_TEXT)
#undef HTMLDOC_NAME_TEXT
};
// Stops the build when the table and the enum differ in length, for instance after an entry was
// written by hand into one of them. With two list entries both sides would be 3: the leading empty
// text plus two, and kNoName plus two. The check compares lengths and not order; the order agrees
// because both are expanded from the same list.
static_assert(std::size(kKnownNameTexts) == names::kKnownNameCount);
}  // namespace detail

// The text of a known name; empty for kNoName and for numbers past the known ones.
inline std::string_view KnownNameText(NameId id) {
  // NameId is unsigned, so this one comparison covers the whole range and the index cannot be
  // negative. The number kKnownNameCount itself already belongs to the first name a document adds,
  // hence "less than" and not "at most". An empty result does not tell kNoName from such an added
  // name; a caller that needs the difference has to look at the number.
  return id < names::kKnownNameCount ? detail::kKnownNameTexts[id] : std::string_view();
}

// The same in ASCII capitals ("A", "ANNOTATION-XML"), for tag names as the DOM gives them.
std::string_view KnownNameUpperText(NameId id);

// The number of a known name, or names::kNoName. Exact comparison (names are case-sensitive).
NameId FindKnownName(std::string_view text);

}  // namespace htmldoc
