// --json as a pipeline reads it: every line one valid JSON object (read back with simdjson), the
// members of each link in the order of the plain output, repeats of a url left out.
#include <gtest/gtest.h>
#include <simdjson.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run_listlinks.h"

namespace {

using listlinks_testing::Result;

struct Link {
  std::string url, element, attribute, kind, value;
  std::optional<std::string> resolved;
  std::optional<std::string> source;
  std::optional<std::int64_t> line, column;
};

// Each line read as a JSON object; a line that is not one fails the test.
std::vector<Link> ReadLines(const std::string& out) {
  std::vector<Link> links;
  simdjson::dom::parser parser;
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    at = end == std::string::npos ? out.size() : end + 1;
    simdjson::dom::object object;
    if (parser.parse(line).get(object) != simdjson::SUCCESS) {
      ADD_FAILURE() << "not a JSON object: " << line;
      continue;
    }
    Link link;
    auto text = [&](const char* key) {
      std::string_view value;
      EXPECT_EQ(object[key].get(value), simdjson::SUCCESS) << key << " in " << line;
      return std::string(value);
    };
    link.url = text("url");
    link.element = text("element");
    // null for a <style> element's text
    if (!object["attribute"].is_null()) link.attribute = text("attribute");
    link.kind = text("kind");
    link.value = text("value");
    if (!object["resolved"].is_null()) link.resolved = text("resolved");
    for (const auto& [key, position] : {std::pair{"line", &link.line}, {"column", &link.column}}) {
      std::int64_t number = 0;
      if (object[key].get(number) == simdjson::SUCCESS) {
        *position = number;
      } else {
        EXPECT_TRUE(object[key].is_null()) << key << " in " << line;
      }
    }
    if (object["source"].error() == simdjson::SUCCESS) link.source = text("source");
    links.push_back(link);
  }
  return links;
}

class JsonOutputTest : public listlinks_testing::FolderTest {};

TEST_F(JsonOutputTest, OneObjectALinkInThePlainOutputsOrder) {
  const std::string page =
      WriteFile("page.html",
                "<base href='http://h/d/'><body background=bg.png><a href='x y.htm'>x</a>"
                "<a href='x y.htm'>again</a><img src='http://[bad'>"
                "<a href='q\"\\\\\x01\tz'>controls</a><script src=s.js></script><a href='#top'>"
                "<a href=run.cgi><frame src=f.htm><link href='//cdn.example/c.css'>");
  Result r = listlinks_testing::RunListLinks({"--json", page}, "/dev/null", dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Link> links = ReadLines(r.out);
  const Result plain = listlinks_testing::RunListLinks({page}, "/dev/null", dir_);
  std::string urls;
  for (const Link& link : links) urls += link.url + "\n";
  EXPECT_EQ(urls, plain.out);
  ASSERT_EQ(links.size(), 6u);
  EXPECT_EQ(links[0].element, "BODY");
  EXPECT_EQ(links[0].attribute, "background");  // as the document has it, not as the walk asks
  EXPECT_EQ(links[0].resolved, "http://h/d/bg.png");
  EXPECT_EQ(links[0].kind, "resource");
  EXPECT_EQ(links[1].element, "A");
  EXPECT_EQ(links[1].kind, "hyperlink");
  EXPECT_EQ(links[1].attribute, "href");
  EXPECT_EQ(links[1].value, "x y.htm");
  EXPECT_EQ(links[1].resolved, "http://h/d/x%20y.htm");
  EXPECT_EQ(links[2].element, "IMG");
  EXPECT_EQ(links[2].resolved, std::nullopt);   // does not parse
  EXPECT_EQ(links[3].value, "q\"\\\\\x01\tz");  // escaped on the way out, read back whole
  EXPECT_EQ(links[4].element, "SCRIPT");
  EXPECT_EQ(links[4].resolved, "http://h/d/s.js");
  EXPECT_EQ(links[5].element, "LINK");
  EXPECT_EQ(links[5].resolved, "http://cdn.example/c.css");
  EXPECT_FALSE(links[0].source.has_value());

  // With -a the url is the plain output's absolute one; with several sources each has its source.
  const std::string other = WriteFile("other.html", "<a href=o.htm>");
  r = listlinks_testing::RunListLinks({"--json", "-a", page, other}, "/dev/null", dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<Link> both = ReadLines(r.out);
  ASSERT_EQ(both.size(), 7u);
  EXPECT_EQ(both[1].url, "file://" + dir_.string() + "/x%20y.htm");
  EXPECT_EQ(both[0].source, page);
  EXPECT_EQ(both[6].source, other);
  EXPECT_EQ(both[6].value, "o.htm");

  // No links: no lines, exit 1, the message on standard error.
  r = listlinks_testing::RunListLinks({"--json", WriteFile("none.html", "<p>")}, "/dev/null", dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "リンク情報なし\n");
}

// line and column: where the attribute's name starts, counted from 1 in lines (CR LF, CR and LF
// each end one) and characters; an attribute that a second <body> tag adds is where that tag
// wrote it; a <style> element's text has none.
TEST_F(JsonOutputTest, LineAndColumnOfEachAttribute) {
  const std::string page = WriteFile("positions.html",
                                     "<a href=a>\r\n<p>\r  <img\n\tSRC=\"\xC3\xA9.png\" "
                                     "srcset='s 1x'>\n<\xC3\xA9><a   data-x=1 HREF=b>"
                                     "<body><body background=bg.png><style>p{b:url(u)}</style>"
                                     "<svg><a xlink:href=svg></a></svg>");
  const Result r =
      listlinks_testing::RunListLinks({"--json", "--kinds=all", page}, "/dev/null", dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> got;
  for (const Link& link : ReadLines(r.out)) {
    got.push_back(link.url + " " + (link.line ? std::to_string(*link.line) : "null") + ":" +
                  (link.column ? std::to_string(*link.column) : "null"));
  }
  // The body comes first: it is made at the first <a>, whose parent it is.
  EXPECT_EQ(got, (std::vector<std::string>{"bg.png 5:37", "a 1:4", "\xC3\xA9.png 4:2", "s 4:14",
                                           "b 5:18", "u null:null", "svg 5:89"}));
}

// --kinds=all: each link says its element, attribute and kind; the value is the address as the
// attribute or style sheet writes it (one srcset candidate, the refresh's URL, a url()'s text
// with its escapes read), and resolved is it against the document's base URL.
TEST_F(JsonOutputTest, EveryKindSaysWhereItCameFrom) {
  const std::string page = WriteFile(
      "kinds.html",
      "<base href='http://h/d/'><meta http-equiv=refresh content='1; url=\"n.html\"'>"
      "<style>@import 'i.css'; p { background: url(b\\20 g.png) }</style>"
      "<body><img src=a.png srcset='a.png 1x, c.png 2x'><form action=/go></form>"
      "<q cite=why.html></q><iframe src=f.html></iframe><p style='background: url(s.png)'>"
      "<svg><use xlink:href='sprite.svg#i'/></svg>");
  const Result r =
      listlinks_testing::RunListLinks({"--json", "--kinds=all", page}, "/dev/null", dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> got;
  for (const Link& link : ReadLines(r.out)) {
    got.push_back(link.element + " " + link.attribute + " " + link.kind + " " + link.value + " " +
                  link.resolved.value_or("null"));
  }
  EXPECT_EQ(got, (std::vector<std::string>{
                     "META content refresh n.html http://h/d/n.html",
                     "STYLE  style i.css http://h/d/i.css",
                     "STYLE  style b g.png http://h/d/b%20g.png",
                     "IMG src resource a.png http://h/d/a.png",
                     "IMG srcset resource c.png http://h/d/c.png",
                     "FORM action form /go http://h/go",
                     "Q cite citation why.html http://h/d/why.html",
                     "IFRAME src frame f.html http://h/d/f.html",
                     "P style style s.png http://h/d/s.png",
                     "use xlink:href resource sprite.svg#i http://h/d/sprite.svg#i",
                 }));
}

// resolved (and --expand, and -a for links already absolute) write a special URL's query in the
// page's encoding, as a browser sends it: a declared one, a byte order mark's, or the
// bytes-as-code-points of a page that declares none and is not UTF-8; the path and the fragment
// stay UTF-8, and so do ws: and UTF-16.
TEST_F(JsonOutputTest, TheQueryIsInThePagesEncoding) {
  struct Case {
    std::string what, page;
    std::vector<std::string> resolved;
    bool absolute_links = false;  // -a writes the same lines
  };
  // A UTF-16LE page with a byte order mark, of text in ISO-8859-1.
  std::string utf16 = "\xFF\xFE";
  for (const char c : std::string("<a href=http://h/?\xE9>")) utf16 += {c, '\0'};
  const std::vector<Case> cases = {
      {"Shift_JIS",
       "<meta charset=shift_jis><base href='http://h/\x93\xFA/'>"
       "<a href='x?q=\x93\xFA\x96\x7B#\x93\xFA'><a href='?&#9731;&yen;'>",
       {"http://h/%E6%97%A5/x?q=%93%FA%96{#%E6%97%A5", "http://h/%E6%97%A5/?%26%239731%3B\\"}},
      {"EUC-KR, ws: in UTF-8",
       "<meta charset=euc-kr><a href='http://h/?\xB0\xA1'><a href='ws://h/?\xB0\xA1'>",
       {"http://h/?%B0%A1", "ws://h/?%EA%B0%80"},
       true},
      {"windows-1252",
       "<meta charset=windows-1252><a href='http://h/?\x80\xE9'>",
       {"http://h/?%80%E9"},
       true},
      {"undeclared, not UTF-8", "<base href='http://h/'><a href='?\xE9'>", {"http://h/?%E9"}},
      {"UTF-16LE", utf16, {"http://h/?%C3%A9"}},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string page = WriteFile("encoded.html", c.page);
    const Result r = listlinks_testing::RunListLinks({"--json", page}, "/dev/null", dir_);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> got;
    std::string lines;
    for (const Link& link : ReadLines(r.out)) {
      got.push_back(link.resolved.value_or("null"));
      lines += got.back() + "\n";
    }
    EXPECT_EQ(got, c.resolved);
    EXPECT_EQ(listlinks_testing::RunListLinks({"--expand", page}, "/dev/null", dir_).out, lines);
    if (c.absolute_links) {
      EXPECT_EQ(listlinks_testing::RunListLinks({"-a", page}, "/dev/null", dir_).out, lines);
    }
  }
}

}  // namespace
