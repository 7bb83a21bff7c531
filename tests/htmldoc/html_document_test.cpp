// HTMLDocument through the link walk's interfaces and the read API: names and attributes as the
// DOM gives them, what all() holds, the depth cap, inputs that must not blow up, the small
// document state.
#include "htmldoc/html_document.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/real_pages.h"
#include "tests/support/test_names.h"

namespace {

using htmldoc::HTMLDocument;
using htmldoc::NodeId;
using htmldoc::Tree;

std::string Repeat(std::string_view text, int count) {
  std::string out;
  out.reserve(text.size() * static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

// The tag names of all(), joined by spaces.
std::string TagNames(const HTMLDocument& document) {
  const auto all = document.all();
  std::string names;
  for (std::int32_t i = 0; i < all->length(); ++i) {
    if (i > 0) names += ' ';
    names += all->item(i)->tagName();
  }
  return names;
}

// The first element of all() whose tagName() is tag_name.
const linkcollect::IHTMLElement* FindByTagName(const linkcollect::IHTMLElementCollection& all,
                                               std::string_view tag_name) {
  for (std::int32_t i = 0; i < all.length(); ++i) {
    if (all.item(i)->tagName() == tag_name) return all.item(i);
  }
  return nullptr;
}

// The greatest depth of any node (the document's children are at depth 1), walked without
// recursion.
std::size_t MaxDepth(const Tree& tree) {
  std::size_t deepest = 0;
  std::vector<std::pair<NodeId, std::size_t>> todo;
  for (NodeId n = tree.first_child(Tree::kDocument); n != htmldoc::kNoNode;
       n = tree.next_sibling(n)) {
    todo.emplace_back(n, 1);
  }
  while (!todo.empty()) {
    const auto [node, depth] = todo.back();
    todo.pop_back();
    deepest = std::max(deepest, depth);
    for (NodeId c = tree.first_child(node); c != htmldoc::kNoNode; c = tree.next_sibling(c)) {
      todo.emplace_back(c, depth + 1);
    }
  }
  return deepest;
}

struct TagNamesCase {
  const char* input;
  const char* tag_names;  // of all(), in order
};

class AllTest : public testing::TestWithParam<TagNamesCase> {};

TEST_P(AllTest, HoldsTheElementsInTreeOrderWithTheirDomNames) {
  HTMLDocument document;
  document.write(GetParam().input);
  EXPECT_EQ(TagNames(document), GetParam().tag_names);
  EXPECT_EQ(static_cast<std::size_t>(document.all()->length()), document.element_count());
}

INSTANTIATE_TEST_SUITE_P(
    Names, AllTest,
    testing::Values(
        TagNamesCase{"<p>x", "HTML HEAD BODY P"},
        TagNamesCase{"<my-element></my-element>", "HTML HEAD BODY MY-ELEMENT"},
        TagNamesCase{"<image src=x>", "HTML HEAD BODY IMG"},
        TagNamesCase{"<svg><image/><clippath/><foreignObject><div>",
                     "HTML HEAD BODY svg image clipPath foreignObject DIV"},
        TagNamesCase{"<math><mi></mi><annotation-xml>", "HTML HEAD BODY math mi annotation-xml"},
        // In a MathML text integration point a start tag makes an HTML element.
        TagNamesCase{"<math><mi><b>", "HTML HEAD BODY math mi B"},
        // Template contents are not in all(); the template element is.
        TagNamesCase{"<template><a href=x></a></template><a href=y>", "HTML HEAD TEMPLATE BODY A"},
        TagNamesCase{"<body><template><table><tr><td><img></template><p>",
                     "HTML HEAD BODY TEMPLATE P"},
        // Scripting is disabled: noscript holds markup, in the head and in the body.
        TagNamesCase{"<head><noscript><link href=x></noscript></head>",
                     "HTML HEAD NOSCRIPT LINK BODY"},
        TagNamesCase{"<body><noscript><a href=x>y</a></noscript>", "HTML HEAD BODY NOSCRIPT A"},
        TagNamesCase{"<noscript><a href=x>y</a></noscript>", "HTML HEAD NOSCRIPT BODY A"},
        // Misnested formatting is mended, table content fostered out, as browsers do.
        TagNamesCase{"<b><i></b>x</i>", "HTML HEAD BODY B I I"},
        TagNamesCase{"<table><a href=x>a</a><tr><td>b</table>",
                     "HTML HEAD BODY A TABLE TBODY TR TD"},
        TagNamesCase{"<frameset><frame src=x></frameset>", "HTML HEAD FRAMESET FRAME"},
        // A select's selectedcontent holds copies of the selected option's children, made when
        // the option closes (after elements that come later in the tree) or when the
        // selectedcontent comes after the option.
        TagNamesCase{"<select><button><selectedcontent></selectedcontent></button>"
                     "<option><b>x</b></option><option>y</option></select><p>",
                     "HTML HEAD BODY SELECT BUTTON SELECTEDCONTENT B OPTION B OPTION P"},
        TagNamesCase{"<select><option><b>x</b></option><selectedcontent></selectedcontent>"
                     "</select><p>",
                     "HTML HEAD BODY SELECT OPTION B SELECTEDCONTENT B P"},
        // The copy replaces the selectedcontent's children, here the option itself.
        TagNamesCase{"<select><selectedcontent><option><b>x</b></option></selectedcontent>",
                     "HTML HEAD BODY SELECT SELECTEDCONTENT B"}),
    [](const auto& info) { return test_names::CaseName(info.index, {info.param.input}); });

// The href of each element of all() that has one, joined by spaces.
std::string Hrefs(const HTMLDocument& document) {
  const auto all = document.all();
  std::string hrefs;
  for (std::int32_t i = 0; i < all->length(); ++i) {
    const std::optional<std::string> href = all->item(i)->getAttribute("href", 0);
    if (!href) continue;
    if (!hrefs.empty()) hrefs += ' ';
    hrefs += *href;
  }
  return hrefs;
}

TEST(HTMLDocumentTest, LinksCopiedIntoSelectedcontentComeInTreeOrder) {
  const struct {
    const char* input;
    const char* hrefs;
  } cases[] = {
      // The second option is selected last: its copy replaces the first one's.
      {"<a href=0>0</a><select><button><selectedcontent></selectedcontent></button>"
       "<option><a href=1>1</a></option><option selected><a href=2>2</a></option></select>"
       "<a href=3>3</a>",
       "0 2 1 2 3"},
      // No end tags: the next option's start tag and the end of the file close the options.
      {"<select><selectedcontent></selectedcontent><option selected><a href=1>1</a>"
       "<option><a href=2>2",
       "1 1 2"},
      {"<select><option><a href=1>1</a><option><a href=2>2</a></option>"
       "<selectedcontent></selectedcontent></select><a href=3>",
       "1 2 1 3"},
      // A multiple select has no selectedcontent to fill.
      {"<select multiple><selectedcontent></selectedcontent><option selected><a href=1>1</a>"
       "</select>",
       "1"},
  };
  for (const auto& c : cases) {
    HTMLDocument document;
    document.write(c.input);
    EXPECT_EQ(Hrefs(document), c.hrefs) << c.input;
  }
}

struct AttributeCase {
  const char* input;
  const char* tag_name;  // the first element with this tagName()
  const char* name;      // asked for
  std::optional<const char*> value;
};

class GetAttributeTest : public testing::TestWithParam<AttributeCase> {};

TEST_P(GetAttributeTest, MatchesNamesAsTheDomDoes) {
  HTMLDocument document;
  document.write(GetParam().input);
  const auto all = document.all();
  const linkcollect::IHTMLElement* e = FindByTagName(*all, GetParam().tag_name);
  ASSERT_NE(e, nullptr);
  const std::optional<std::string> value = e->getAttribute(GetParam().name, 0);
  if (GetParam().value) {
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, *GetParam().value);
  } else {
    EXPECT_FALSE(value.has_value()) << *value;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Attributes, GetAttributeTest,
    testing::Values(
        // HTML elements: names without regard to ASCII case.
        AttributeCase{"<a HREF='u'>", "A", "href", "u"},
        AttributeCase{"<a href='u'>", "A", "HREF", "u"},
        AttributeCase{"<a href='u'>", "A", "title", std::nullopt},
        AttributeCase{"<a href='1' HREF='2'>", "A", "href", "1"},  // the first of two wins
        AttributeCase{"<img src='&amp;&lt;'>", "IMG", "src", "&<"},
        AttributeCase{"<a href>", "A", "href", ""},
        // A name longer than the adapter's stack buffer.
        AttributeCase{"<a data-a-name-longer-than-thirty-two-bytes=v>", "A",
                      "DATA-A-NAME-LONGER-THAN-THIRTY-TWO-BYTES", "v"},
        // Foreign elements: the qualified name exactly, after adjustment.
        AttributeCase{"<svg viewbox='0 0 1 1'>", "svg", "viewBox", "0 0 1 1"},
        AttributeCase{"<svg viewbox='0 0 1 1'>", "svg", "viewbox", std::nullopt},
        AttributeCase{"<svg><a xlink:href='u'>", "a", "xlink:href", "u"},
        AttributeCase{"<svg><a xlink:href='u'>", "a", "XLINK:HREF", std::nullopt},
        AttributeCase{"<math definitionurl='d'>", "math", "definitionURL", "d"},
        // Attributes of later html and body tags join the first ones; existing ones stay.
        AttributeCase{"<html lang=en><body><html dir=rtl lang=fr>", "HTML", "dir", "rtl"},
        AttributeCase{"<html lang=en><body><html dir=rtl lang=fr>", "HTML", "lang", "en"},
        AttributeCase{"<body class=a><body class=b id=c>", "BODY", "id", "c"}),
    [](const auto& info) {
      return test_names::CaseName(info.index, {info.param.input, info.param.name});
    });

TEST(HTMLDocumentTest, ReadApiGivesNamespacesAndAdjustedNames) {
  HTMLDocument document;
  document.write("<svg viewbox=v><a xlink:href=u></a></svg><math definitionurl=d></math>");
  std::vector<std::string> seen;
  for (std::size_t i = 0; i < document.element_count(); ++i) {
    const htmldoc::Element& e = document.element(i);
    std::string line = std::to_string(static_cast<int>(e.ns())) + ":" + std::string(e.local_name());
    for (std::size_t k = 0; k < e.attribute_count(); ++k) {
      line += " " + std::string(e.attribute(k).name) + "=" + std::string(e.attribute(k).value);
    }
    seen.push_back(line);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"0:html", "0:head", "0:body", "1:svg viewBox=v",
                                            "1:a xlink:href=u", "2:math definitionURL=d"}));
}

TEST(HTMLDocumentTest, DepthCapKeepsTheTreeShallowAndTheLinkAtTheBottom) {
  constexpr int kDepth = 200000;
  HTMLDocument document;
  document.write(Repeat("<div>", kDepth) + "<a href=deep>x</a>" + Repeat("</div>", kDepth) +
                 "<p id=after>");
  EXPECT_LE(MaxDepth(document.tree()), 512u);
  const auto all = document.all();
  const linkcollect::IHTMLElement* a = FindByTagName(*all, "A");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->getAttribute("href", 0), "deep");
  // The stack of open elements kept all the divs: once they are closed, p is the body's child.
  ASSERT_EQ(document.element_count(), 3u + kDepth + 2u);
  const htmldoc::Element& p = document.element(document.element_count() - 1);
  EXPECT_EQ(p.local_name(), "p");
  EXPECT_EQ(document.tree().element(p.parent()).local_name(), "body");
}

TEST(HTMLDocumentTest, DepthCapAppliesUnderTablesAndFosterParenting) {
  HTMLDocument document;
  document.write(Repeat("<div>", 3000) + "<table>" + Repeat("<i>x", 1000) +
                 Repeat("<table><tr><td>", 1000) + "<a href=deep>" + Repeat("<b>x", 1000));
  EXPECT_LE(MaxDepth(document.tree()), 512u);
  EXPECT_NE(FindByTagName(*document.all(), "A"), nullptr);
}

TEST(HTMLDocumentTest, DepthCapAppliesToCopiesIntoSelectedcontent) {
  // The selectedcontent sits 300 levels down; the option's 400 levels, copied into it, would
  // reach past 700.
  HTMLDocument document;
  document.write("<select>" + Repeat("<div>", 300) + "<selectedcontent></selectedcontent>" +
                 Repeat("</div>", 300) + "<option>" + Repeat("<div>", 400) + "<a href=deep>x");
  EXPECT_LE(MaxDepth(document.tree()), 512u);
  int links = 0;
  const auto all = document.all();
  for (std::int32_t i = 0; i < all->length(); ++i) links += all->item(i)->tagName() == "A";
  EXPECT_EQ(links, 2);
}

// A copy into a selectedcontent replaces its children, open elements among them, which leave
// the document with their subtrees; the parser goes on putting nodes into them. Each row puts
// the selectedcontent near the depth cap, so that a depth kept for one of them from before it
// left the tree would send the cap's walk up past the root of its subtree. At the cap the
// option's own content goes next to it, so its copy is empty.
TEST(HTMLDocumentTest, DepthCapHoldsForOpenElementsACopyTakesOutOfTheTree) {
  struct Row {
    const char* name;
    int divs_above;      // the selectedcontent's depth is divs_above + 4
    std::string inside;  // what the selectedcontent holds, still open, when the option ends
    std::vector<std::string> links;
  };
  const Row rows[] = {
      {"a child at the cap", 507, "<div>", {}},
      {"a chain down to the cap", 500, Repeat("<span>", 20), {}},
      {"a table cell at the cap", 504, "<table><tr><td>", {}},
      {"formatting at the cap", 507, "<b><i>", {}},
      {"a child below the cap", 500, "<div>", {"copied"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HTMLDocument document;
    document.write(Repeat("<div>", row.divs_above) + "<select><selectedcontent>" + row.inside +
                   "<option><a href=copied>x</a></option>" + Repeat("<p><a href=lost>y</a>", 600));
    EXPECT_LE(MaxDepth(document.tree()), 512u);
    // What followed the option went into the subtree that the copy replaced.
    std::vector<std::string> links;
    const auto all = document.all();
    for (std::int32_t i = 0; i < all->length(); ++i) {
      if (all->item(i)->tagName() == "A") {
        links.push_back(all->item(i)->getAttribute("href", 0).value_or(""));
      }
    }
    EXPECT_EQ(links, row.links);
  }
}

// The adoption agency moves the furthest block's subtree, with the open elements in it, up or
// down; a chain of elements opened in them afterwards must still end at the depth cap exactly: an
// open element recorded deeper than it is would stop the chain short of the cap, one recorded
// shallower would let it pass. (The adoption agency itself may put its new element one level
// past the cap, as in browsers.)
TEST(HTMLDocumentTest, DepthCapHoldsForOpenElementsTheAdoptionAgencyMoves) {
  struct Row {
    const char* name;
    std::string misnested;
  };
  const Row rows[] = {
      // The end tag's eight rounds move eight of the blocks; the two above them stay open,
      // lifted by one level in the first round.
      {"an inline element taken out of the stack", "<a><span>" + Repeat("<div>", 10) + "<i>x</a>"},
      {"two inline elements taken out", "<a><span><span>" + Repeat("<div>", 10) + "<i>x</a>"},
      {"a formatting element cloned", "<b><i><div><p>x</b>"},
      {"a furthest block deep in the stack", "<a>" + Repeat("<div>", 20) + "<a>"},
  };
  for (const Row& row : rows) {
    for (const int above : {400, 480, 500}) {
      SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(above));
      HTMLDocument document;
      document.write(Repeat("<div>", above) + row.misnested + Repeat("<span>", 200) +
                     "<img src=deep>");
      // The image, at the end of the chain.
      std::size_t last = document.element_count() - 1;
      while (last > 0 && document.element(last).local_name() != "img") --last;
      const htmldoc::Element& img = document.element(last);
      ASSERT_EQ(img.local_name(), "img");
      std::size_t depth = 1;
      for (NodeId n = img.parent(); n != Tree::kDocument; n = document.tree().element(n).parent()) {
        ++depth;
      }
      EXPECT_EQ(depth, 512u);
      EXPECT_LE(MaxDepth(document.tree()), 513u);
      EXPECT_NE(FindByTagName(*document.all(), "IMG"), nullptr);
    }
  }
}

// The nodes of a parsed page.
std::size_t NodeCount(const HTMLDocument& document) {
  return document.tree().record_count() + document.tree().text_count();
}

// Nested selects inside options (in table cells, in templates) make the HTML Standard's copies
// double with each level, and a selected option still open is copied again at each
// selectedcontent inserted into it. All copies together stay within the nodes of the page and
// 65,536 more; the page's own nodes are near those of the same page with the
// selectedcontent elements renamed (not quite: what a copy takes out of the tree changes where
// later nodes go).
TEST(HTMLDocumentTest, CopiesIntoSelectedcontentStayLinearInThePage) {
  const std::string nested =
      "<template><table><tr><td><select><selectedcontent></selectedcontent><option><a "
      "href=a>A</a>";
  const std::string open_option = "<b>x</b><selectedcontent></selectedcontent>";
  const std::string pages[] = {
      Repeat(nested, 40),
      Repeat(nested, 4000),
      "<select><selectedcontent></selectedcontent><option>" + Repeat(open_option, 50000),
  };
  for (const std::string& page : pages) {
    SCOPED_TRACE(page.substr(0, 80));
    HTMLDocument document;
    document.write(page);
    std::string renamed = page;
    for (std::size_t at = 0; (at = renamed.find("selectedcontent", at)) != std::string::npos;) {
      renamed.replace(at, 15, "selectedcontenx");
    }
    HTMLDocument without_copies;
    without_copies.write(renamed);
    const std::size_t page_nodes = NodeCount(without_copies);
    EXPECT_GT(NodeCount(document), page_nodes);  // copies were made
    EXPECT_LE(NodeCount(document), 3 * page_nodes + (1u << 16));
  }
}

TEST(HTMLDocumentTest, ManyFormattingElementsLeftOpenParse) {
  constexpr int kCount = 300000;
  HTMLDocument document;
  document.write(Repeat("<b>", kCount) + "end");
  ASSERT_EQ(document.element_count(), 3u + kCount);
  EXPECT_EQ(document.element(3 + kCount - 1).local_name(), "b");
  EXPECT_LE(MaxDepth(document.tree()), 512u);
}

TEST(HTMLDocumentTest, MisnestedFormattingUnderDeepBlocksParses) {
  // The adoption agency algorithm runs for every </b> with the furthest block deep in the stack.
  constexpr int kCount = 20000;
  HTMLDocument document;
  document.write("<b>" + Repeat("<div>", kCount) + Repeat("</b>", kCount) + "<a href=x>");
  EXPECT_EQ(document.element(3).local_name(), "b");
  EXPECT_NE(FindByTagName(*document.all(), "A"), nullptr);
}

TEST(HTMLDocumentTest, AnAnchorReopenedUnderManyBlocksParses) {
  // A fuzzer's find: the second <a> runs the adoption agency on the first across 150,000 open
  // blocks, which once recomputed every depth it put back.
  constexpr int kCount = 150000;
  HTMLDocument document;
  document.write("<a href=first>" + Repeat("<div>", kCount) + "<a href=second>");
  EXPECT_LE(MaxDepth(document.tree()), 512u);
  const auto all = document.all();
  int anchors = 0;
  for (std::int32_t i = 0; i < all->length(); ++i) {
    if (all->item(i)->tagName() == "A") ++anchors;
  }
  // The first anchor, its clone moved under the furthest block, and the second.
  EXPECT_GE(anchors, 2);
  EXPECT_EQ(document.element(document.element_count() - 1).local_name(), "a");
}

TEST(HTMLDocumentTest, HtmlAttributesPastSixtyFiveThousandAreKept) {
  constexpr int kCount = 66000;  // past the record's short count
  std::string input;
  for (int i = 0; i < kCount; ++i) {
    input += "<html a" + std::to_string(i) + "=" + std::to_string(i) + "><body b" +
             std::to_string(i) + "=x>";
  }
  HTMLDocument document;
  document.write(input);
  const auto all = document.all();
  const linkcollect::IHTMLElement* html = all->item(0);
  const linkcollect::IHTMLElement* body = FindByTagName(*all, "BODY");
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(document.element(0).attribute_count(), static_cast<std::size_t>(kCount));
  EXPECT_EQ(html->getAttribute("a0", 0), "0");
  EXPECT_EQ(html->getAttribute("a65999", 0), "65999");
  EXPECT_EQ(body->getAttribute("b65999", 0), "x");
}

TEST(HTMLDocumentTest, LongTextsGrowIntact) {
  const struct {
    std::string input;
    std::size_t element;  // whose first child is the text
    std::string text;
  } cases[] = {
      // Text fostered out of a table joins the text before the table while cell texts come in
      // between: the text grows in many steps away from the end of the string storage.
      {"<table>" + Repeat("ab<tr><td>c</td></tr>", 100000), 2, Repeat("ab", 100000)},
      // One text of many megabytes, in runs.
      {"<pre>" + std::string(5 << 20, 'y') + "&amp;" + std::string(3 << 20, 'z'), 3,
       std::string(5 << 20, 'y') + "&" + std::string(3 << 20, 'z')},
  };
  for (const auto& c : cases) {
    HTMLDocument document;
    document.write(c.input);
    const Tree& tree = document.tree();
    const NodeId text = document.element(c.element).first_child();
    ASSERT_EQ(tree.kind(text), htmldoc::NodeKind::text);
    EXPECT_TRUE(tree.text(text) == c.text) << "text of " << tree.text(text).size() << " bytes";
  }
}

// The tree's memory is sized from the text's length: strings share chunks, take a chunk or a
// block of their own by size, and a large document's records come several blocks at a time.
// Every element keeps its name, attribute and text whatever it landed in.
TEST(HTMLDocumentTest, StringsOfEverySizeKeepTheirTextInSmallAndLargeDocuments) {
  const struct {
    const char* name;
    int elements;
    std::size_t (*size)(int i);  // of the i-th element's title
  } rows[] = {
      {"small", 16,
       [](int i) {
         constexpr std::size_t kSizes[] = {0, 1, 7, 100, 1100, 3000, 20000, 70000};
         return kSizes[i % 8];
       }},
      {"large", 150000,
       [](int i) -> std::size_t {
         if (i % 1000 == 0) return 70000;
         if (i % 100 == 0) return 3000;
         return i % 10 == 0 ? 100 : i % 3;
       }},
  };
  for (const auto& row : rows) {
    const auto title = [&row](int i) { return std::string(row.size(i), 'a' + i % 26); };
    std::string input;
    for (int i = 0; i < row.elements; ++i) {
      input += "<p title=\"" + title(i) + "\">" + std::to_string(i) + "</p>";
    }
    HTMLDocument document;
    document.write(input);
    ASSERT_EQ(document.element_count(), 3u + static_cast<std::size_t>(row.elements)) << row.name;
    for (int i = 0; i < row.elements; ++i) {
      const htmldoc::Element& p = document.element(3 + static_cast<std::size_t>(i));
      ASSERT_EQ(p.local_name(), "p") << row.name << " " << i;
      ASSERT_TRUE(p.FindAttribute("title") == title(i)) << row.name << " " << i;
      ASSERT_EQ(document.tree().text(p.first_child()), std::to_string(i)) << row.name << " " << i;
    }
  }
}

TEST(HTMLDocumentTest, WriteReplacesTheDocument) {
  HTMLDocument document;
  document.write("<a href=x>");
  document.write("<p>");
  EXPECT_EQ(TagNames(document), "HTML HEAD BODY P");
}

TEST(HTMLDocumentTest, StateIsCompleteAndDesignModeIsRemembered) {
  HTMLDocument document;
  EXPECT_EQ(document.readyState(), "complete");
  EXPECT_EQ(document.designMode(), "off");
  const struct {
    const char* set;
    const char* then;
  } steps[] = {{"on", "on"}, {"bogus", "on"}, {"OFF", "off"}, {"On", "on"}, {"", "on"}};
  for (const auto& step : steps) {
    document.designMode(step.set);
    EXPECT_EQ(document.designMode(), step.then) << "after designMode(\"" << step.set << "\")";
  }
  document.write("<p>");
  EXPECT_EQ(document.readyState(), "complete");
}

TEST(HTMLDocumentTest, RealPagesParse) {
  const std::vector<test_data::RealPage> pages = test_data::RealPages();
  if (pages.empty()) SKIP_FOR_MISSING_DATA(test_data::NoRealPages());
  for (const test_data::RealPage& page : pages) {
    HTMLDocument document;
    document.WritePage(page.bytes, "text/html");
    const auto all = document.all();
    EXPECT_GT(all->length(), 100) << page.name;
    EXPECT_EQ(all->item(0)->tagName(), "HTML") << page.name;
    EXPECT_EQ(all->item(all->length()), nullptr);
  }
}

}  // namespace
