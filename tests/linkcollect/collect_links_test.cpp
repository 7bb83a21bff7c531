#include "linkcollect/collect_links.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "memory_document.h"
#include "textutil/ascii.h"

namespace linkcollect {
namespace {

using testing::MemoryDocument;

const std::function<bool()> kNever = [] { return false; };
const std::function<bool()> kAlways = [] { return true; };
const std::function<void()> kNoPump = [] {};

// Asks for "BACKGROUND" where some tests store "background", so those pass only if the lookup
// ignores case. The list is a temporary, so its entries are returned by value.
std::vector<std::string> Collect(const MemoryDocument& document,
                                 const std::function<bool()>& absolute = kNever,
                                 std::string_view body_attribute = "BACKGROUND") {
  return CollectLinks(document, "http://host/a/page.htm", 0, body_attribute, absolute, kNoPump)
      .entries();
}

TEST(CollectLinks, ReadsTheAttributeThatEachTagNames) {
  struct Row {
    std::string tag;
    std::string attribute;  // the one that yields the link
    std::string other;      // present on the element but not read
  };
  // An empty attribute means that the tag must yield nothing. Tag names have to match in full and
  // in capitals: "A" yields a link, while "a", "Img" and "AA" do not.
  const std::vector<Row> rows = {
      {"FRAME", "src", "href"}, {"IFRAME", "src", "href"}, {"BODY", "background", "src"},
      {"LINK", "href", "src"},  {"SCRIPT", "src", "href"}, {"A", "href", "src"},
      {"IMG", "src", "href"},   {"EMBED", "", "src"},      {"AREA", "", "href"},
      {"a", "", "href"},        {"Img", "", "src"},        {"IMAGE", "", "src"},
      {"AA", "", "href"},       {"", "", "href"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tag);
    MemoryDocument document;
    // The attribute that must not be read comes first and has a value of its own, so reading it
    // would show up as other.htm.
    std::vector<std::pair<std::string, std::optional<std::string>>> attributes = {
        {row.other, "other.htm"}};
    if (!row.attribute.empty()) attributes.emplace_back(row.attribute, "link.htm");
    document.Add(row.tag, attributes);
    const auto links = Collect(document);
    if (row.attribute.empty()) {
      EXPECT_TRUE(links.empty());
    } else {
      EXPECT_EQ(links, std::vector<std::string>{"link.htm"});
    }
  }
}

TEST(CollectLinks, PassesFlagsAndTheCallersBodyAttributeName) {
  MemoryDocument document;
  document.Add("BODY", {{"BACKGROUND", "bg.png"}});
  document.Add("A", {{"href", "x.htm"}});
  // The flags must reach each lookup unchanged, and the body must be asked for the name in the
  // spelling given here, although the document stores it in capitals.
  const auto list = CollectLinks(document, "p", 4, "background", kNever, kNoPump);
  const auto& body = document.elements[0];
  const auto& anchor = document.elements[1];
  EXPECT_EQ(list.entries(), (std::vector<std::string>{"bg.png", "x.htm"}));
  // One lookup and no more is allowed on the body; the check also guards the index 0 below.
  ASSERT_EQ(body.asked.size(), 1u);
  EXPECT_EQ(body.asked[0], (std::pair<std::string, AttributeFlags>{"background", 4}));
  EXPECT_EQ(anchor.asked[0], (std::pair<std::string, AttributeFlags>{"href", 4}));
}

TEST(CollectLinks, DropsFragmentsAndCgiAddressesKeepsEmptyResolverResultsOut) {
  struct Row {
    std::string href;
    bool listed;
  };
  // An address is left out when ".cgi" stands anywhere in it, in any case, so even x.cgifile.htm
  // goes. Without the dot, as in /cgi-bin/search.pl, it stays. A "#" drops the link only as its
  // first character.
  const std::vector<Row> rows = {
      {"#top", false},
      {"page.htm#top", true},
      {"/cgi-bin/search.cgi?q=1", false},
      {"count.CGI", false},
      {"run.Cgi", false},
      {"x.cgifile.htm", false},
      {"/cgi-bin/search.pl", true},
      {"cgi.htm", true},
      {"", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.href);
    MemoryDocument document;
    document.Add("A", {{"href", row.href}});
    EXPECT_EQ(Collect(document).size(), row.listed ? 1u : 0u);
  }
}

// The search behind the walk's ".cgi" test: only ASCII letters fold, other bytes compare as they
// are.
TEST(FindIgnoringAsciiCase, FoldsAsciiLettersOnly) {
  constexpr std::size_t kNone = std::string_view::npos;
  struct Row {
    std::string text;
    std::string part;
    std::size_t expected;
  };
  const std::vector<Row> rows = {
      {"a.CGI?x", ".cgi", 1},
      {"x.Cgi", ".cGI", 1},
      {"cgi", ".cgi", kNone},
      {"", ".cgi", kNone},
      {"abc", "", 0},  // as std::string_view::find
      {"ÄBC", "äbc", kNone},
      {"ÄBC", "Äbc", 0},
      {"x.cg", ".cgi", kNone},
      // A near miss before the match, the match at either end, a first letter with case.
      {"a.c.cg.cgI", ".cgi", 6},
      {".cgi", ".cgi", 0},
      {"x.cgx.cg", ".cgi", kNone},
      {"cgcgcgi", "CGI", 4},
      {"cgcgcg", "CGI", kNone},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(textutil::FindIgnoringAsciiCase(row.text, row.part), row.expected)
        << row.text << " " << row.part;
  }
}

TEST(CollectLinks, NullAndMissingAttributesGiveNothing) {
  // Covers both an attribute that is present with a null value and an element without any
  // attribute.
  MemoryDocument document;
  document.Add("A", {{"href", std::nullopt}});
  document.Add("IMG");
  EXPECT_TRUE(Collect(document).empty());
}

TEST(CollectLinks, AbsoluteOptionIsAskedForEveryNonEmptyValueAtThatMoment) {
  MemoryDocument document;
  document.Add("A", {{"href", "one.htm"}});
  document.Add("DIV", {{"href", "ignored.htm"}});
  document.Add("A");
  document.Add("A", {{"href", "two.htm"}});
  document.Add("A", {{"href", "three.htm"}});
  int asked = 0;
  bool ticked = false;
  int pumped = 0;
  // The pump ticks the box after the second element, as a user's click would.
  const auto list = CollectLinks(
      document, "http://host/a/page.htm", 0, "BACKGROUND",
      [&] {
        ++asked;
        return ticked;
      },
      [&] {
        if (++pumped == 2) ticked = true;
      });
  // Five elements but three questions: the DIV is not a link tag, and the A without an href has no
  // value to resolve.
  EXPECT_EQ(asked, 3);
  EXPECT_EQ(pumped, 5);
  EXPECT_EQ(list.entries(), (std::vector<std::string>{"one.htm", "http://host/a/two.htm",
                                                      "http://host/a/three.htm"}));
}

// Resolving gives "#top" back as it is, so the fragment is still recognised and dropped with the
// absolute option on.
TEST(CollectLinks, FragmentIsDroppedAfterResolving) {
  MemoryDocument document;
  document.Add("A", {{"href", "#top"}});
  document.Add("A", {{"href", "x.htm"}});
  EXPECT_EQ(Collect(document, kAlways), std::vector<std::string>{"http://host/a/x.htm"});
}

TEST(CollectLinks, PumpRunsOncePerElementAndNotForAnEmptyDocument) {
  MemoryDocument document;
  int pumped = 0;
  CollectLinks(document, "p", 0, "BACKGROUND", kNever, [&] { ++pumped; });
  EXPECT_EQ(pumped, 0);
  // Odd numbers add an A and even ones a P, so the count of 7 includes elements that cannot yield
  // a link.
  for (int i = 0; i < 7; ++i) document.Add(i % 2 ? "A" : "P", {{"href", "x"}});
  document.missing_position = 3;
  CollectLinks(document, "p", 0, "BACKGROUND", kNever, [&] { ++pumped; });
  EXPECT_EQ(pumped, 7);
}

TEST(CollectLinks, DocumentErrorEndsTheWalkAndPropagates) {
  MemoryDocument document;
  document.Add("A", {{"href", "one.htm"}});
  // Add returns the new element by reference, so it can be marked as failing in the same
  // statement.
  document.Add("A", {{"href", "two.htm"}}).fails = true;
  document.Add("A", {{"href", "three.htm"}});
  int pumped = 0;
  // EXPECT_THROW looks at the type only, so the inner try checks the message and throws the same
  // exception on.
  EXPECT_THROW(
      {
        try {
          CollectLinks(document, "p", 0, "BACKGROUND", kNever, [&] { ++pumped; });
        } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "Unspecified error");
          throw;
        }
      },
      std::runtime_error);
  // Only the first element was finished: the pump comes after an element has been read, and the
  // second one threw before that.
  EXPECT_EQ(pumped, 1);
  EXPECT_TRUE(document.elements[2].asked.empty());
}

// bg.png is met on the BODY and again on the IMG and keeps its first place. The last entry ends
// with CR LF like the others.
TEST(CollectLinks, DocumentOrderAndOneListingPerAddress) {
  MemoryDocument document;
  document.Add("BODY", {{"background", "bg.png"}});
  document.Add("A", {{"href", "a.htm"}});
  document.Add("IMG", {{"src", "bg.png"}});
  document.Add("A", {{"href", "b.htm"}});
  document.Add("A", {{"href", "a.htm"}});
  auto list = CollectLinks(document, "p", 0, "BACKGROUND", kNever, kNoPump);
  EXPECT_EQ(LinkResultText(list), "bg.png\r\na.htm\r\nb.htm\r\n");
}

// The message means "no link information". It must be the same for a list that was never filled
// and for a walk in which the only link was dropped.
TEST(LinkResultText, MessageForAnEmptyList) {
  LinkList list;
  EXPECT_EQ(LinkResultText(list), "リンク情報なし");
  MemoryDocument document;
  document.Add("A", {{"href", "#only-a-fragment"}});
  document.Add("P");
  auto collected = CollectLinks(document, "p", 0, "BACKGROUND", kNever, kNoPump);
  EXPECT_EQ(LinkResultText(collected), "リンク情報なし");
}

// Empty entries count as repeats of each other: the first stays as an empty line, the second goes.
TEST(LinkResultText, UnresolvableLinksLeaveOneEmptyLine) {
  LinkList list;
  for (const char* entry : {"", "x", ""}) list.Append(entry);
  EXPECT_EQ(LinkResultText(list), "\r\nx\r\n");
}

TEST(DeleteDuplicates, KeepsFirstOccurrencesInOrder) {
  struct Row {
    std::vector<std::string> entries;
    std::vector<std::string> expected;
  };
  // Entries are treated as lines of text: CR, LF or CR LF inside one splits it, and the parts are
  // compared like entries of their own. LF CR is two breaks, so "a\n\rb" has an empty line in the
  // middle. A NUL ends the whole list, so "d" after "b\0c" is lost. Case and spaces make entries
  // different.
  std::vector<Row> rows = {
      {{"a", "b", "a", "A"}, {"a", "b", "A"}},
      {{"", "x", "", "x"}, {"", "x"}},
      {{"a\r\nb", "b", "c\nd\re", "a"}, {"a", "b", "c", "d", "e"}},
      {{"a\n\rb"}, {"a", "", "b"}},
      {{"a", std::string("b\0c", 3), "d"}, {"a", "b"}},
      {{"a ", "a", " a"}, {"a ", "a", " a"}},
      {{}, {}},
      // Breaks and NULs inside a whole eight-byte word, one at a word's last byte.
      {{"https://ex\rample.com/", "https://ex"}, {"https://ex", "ample.com/"}},
      {{"0123456789abcdef", std::string("0123456789\0rest of it", 21), "z"},
       {"0123456789abcdef", "0123456789"}},
      {{"0123456\n89abcdef", "0123456"}, {"0123456", "89abcdef"}},
  };
  // Repeats further apart than the entries whose slots are fetched ahead.
  Row far_apart;
  // Each address comes back 11 entries later, so the 40 entries hold 11 distinct ones, and the
  // first 11 are the expected result.
  for (int i = 0; i < 40; ++i) {
    far_apart.entries.push_back("https://example.com/page/" + std::to_string(i % 11));
    if (i < 11) far_apart.expected.push_back(far_apart.entries.back());
  }
  rows.push_back(far_apart);
  for (const Row& row : rows) {
    LinkList list;
    for (const std::string& entry : row.entries) list.Append(entry);
    DeleteDuplicates(list);
    EXPECT_EQ(list.entries(), row.expected);
  }
}

}  // namespace
}  // namespace linkcollect
