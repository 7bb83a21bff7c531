// The walk of every link kind: which attributes of which elements, in what order, and how flag 4
// and the absolute option treat what it finds.
#include "linkcollect/collect_all_links.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memory_document.h"

namespace {

using linkcollect::testing::MemoryDocument;

std::vector<std::string> Walk(const MemoryDocument& document, linkcollect::AttributeFlags flags = 0,
                              bool absolute = false,
                              const linkcollect::LinkObserver& on_link = {}) {
  return linkcollect::CollectAllLinks(
             document, "http://page.test/dir/p.html", flags, [&] { return absolute; }, [] {},
             on_link)
      .entries();
}

TEST(CollectAllLinks, EachElementsAddressesInTheTablesOrderThenItsStyle) {
  MemoryDocument document;
  document.Add(
      "IMG",
      {{"style", "background:url(st.png)"}, {"srcset", "a.png 1x, b.png 2x"}, {"src", "i.png"}});
  document.Add("INPUT", {{"type", "IMAGE"}, {"src", "button.png"}, {"formaction", "go"}});
  document.Add("INPUT", {{"type", "text"}, {"src", "not-an-image.png"}});
  document.Add("META", {{"http-equiv", "Refresh"}, {"content", "0; url=next.html"}});
  document.Add("META", {{"name", "refresh"}, {"content", "0; url=not-a-refresh.html"}});
  document.Add("STYLE").text = "@import 'imp.css'; p { background: url(p.png) }";
  document.Add("DIV", {{"href", "divs-have-none"}, {"style", "x: url('d.png')"}});
  // SVG elements by their own names: "a" and "image" read href and xlink:href; an HTML IMAGE
  // is no SVG image.
  document.Add("a", {{"xlink:href", "svg-x.html"}, {"href", "svg.html"}});
  document.Add("IMAGE", {{"href", "html-image.png"}});
  document.Add("BLOCKQUOTE", {{"cite", "quoted.html"}});
  document.Add("A", {{"href", "#top"}});
  document.Add("A", {{"href", "form.CGI"}});
  document.Add("VIDEO", {{"src", ""}, {"poster", "poster.jpg"}});
  // A ping's addresses, split at ASCII whitespace, after the href; SVG's feImage by its name.
  document.Add("A", {{"ping", " p1\t\np2  "}, {"href", "pinged.html"}});
  document.Add("AREA", {{"ping", "p3"}});
  document.Add("feImage", {{"xlink:href", "fe-x.png"}, {"href", "fe.png"}});
  document.Add("FEIMAGE", {{"href", "html-feimage.png"}});
  EXPECT_EQ(
      Walk(document),
      (std::vector<std::string>{
          "i.png",       "a.png", "b.png", "st.png",   "button.png", "go",          "next.html",
          "imp.css",     "p.png", "d.png", "svg.html", "svg-x.html", "quoted.html", "poster.jpg",
          "pinged.html", "p1",    "p2",    "p3",       "fe.png",     "fe-x.png"}));
}

TEST(CollectAllLinks, FlagFourTakesTheDocumentsResolutionThenTheAbsoluteOption) {
  MemoryDocument document;
  document.Add("A", {{"href", "a.html"}});
  document.Add("IMG", {{"srcset", "#frag 1x"}});
  // A fragment is left out as written; resolved, it is an address like any other.
  EXPECT_EQ(Walk(document, 4), (std::vector<std::string>{"a.html"}))
      << "a document without an address resolves nothing";
  document.base = "http://base.test/";
  EXPECT_EQ(Walk(document, 4),
            (std::vector<std::string>{"http://base.test/a.html", "http://base.test/#frag"}));
  EXPECT_EQ(Walk(document, 0, true), (std::vector<std::string>{"http://page.test/dir/a.html"}));
}

// CSS addresses are resolved as such (their queries in UTF-8), each in its place in the list.
TEST(CollectAllLinks, TellsEachLinkWithItsAttributeKindAndResolution) {
  MemoryDocument document;
  document.base = "http://base.test/";
  document.css_base = "http://css.test/";
  document.Add("FORM", {{"action", "send"}});
  document.Add("STYLE").text = "a { b: url(s.png) }";
  document.Add("A", {{"href", "#skipped"}});
  document.Add("A", {{"style", "b: image-set('t.png' 1x)"}, {"ping", "pi"}});
  std::vector<std::string> told;
  Walk(document, 0, false, [&](const linkcollect::FoundLink& link) {
    told.push_back(link.element.tagName() + " " + std::string(link.attribute) + " " +
                   std::string(linkcollect::LinkKindName(link.kind)) + " " +
                   std::string(link.written) + " " + link.resolved.value_or("(none)"));
  });
  EXPECT_EQ(told, (std::vector<std::string>{"FORM action form send http://base.test/send",
                                            "STYLE  style s.png http://css.test/s.png",
                                            "A ping hyperlink pi http://base.test/pi",
                                            "A style style t.png http://css.test/t.png"}));
}

}  // namespace
