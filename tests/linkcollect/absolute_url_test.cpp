#include "linkcollect/absolute_url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace linkcollect {
namespace {

// All three members are strings, so a row with two of them swapped still compiles; the order is
// page, link, expected.
struct Case {
  std::string page;
  std::string link;
  std::string expected;
};

// A failure is reported at the line in this loop, not at the row, so the message has to name the
// page and the link.
void ExpectResolved(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(GetAbsoluteURL(c.page, c.link), c.expected)
        << "page " << c.page << " link " << c.link;
  }
}

// Beyond plain joining, the rows settle that ".." stops at the root, that a link with its own
// scheme comes back unchanged, even with "b/../" in it, and that spaces around a link and tabs and
// line breaks inside it are dropped. In http addresses a backslash counts as a slash, but not
// after the "?". A page without a scheme leaves the link as it is, and an empty page gives empty
// text.
TEST(GetAbsoluteURL, ResolvesAgainstThePageAddress) {
  const std::string page = "http://host/a/page.htm";
  // The last slash of this 312-character address is the one after the host, so the whole long name
  // gives way to x.htm.
  const std::string long_page = "http://host/" + std::string(300, 'p');
  ExpectResolved({
      {page, "./x.htm", "http://host/a/x.htm"},
      {page, "x.htm", "http://host/a/x.htm"},
      {page, "../x.htm", "http://host/x.htm"},
      {page, "../../x.htm", "http://host/x.htm"},
      {page, "../../../../../x.htm", "http://host/x.htm"},
      {page, "a/../x.htm", "http://host/a/x.htm"},
      {page, "//cdn/x.js", "http://cdn/x.js"},
      {page, "/x.htm", "http://host/x.htm"},
      {page, "?q=2", "http://host/a/page.htm?q=2"},
      {page, "http://other/b/../x.htm", "http://other/b/../x.htm"},
      {page, "HTTP://HOST/x.htm", "HTTP://HOST/x.htm"},
      {page, "tel:123", "tel:123"},
      {page, "mailto:", "mailto:"},
      {page, "javascript:void(0)", "javascript:void(0)"},
      {page, "about:blank", "about:blank"},
      {page, "#top", "#top"},
      {page, " x.htm ", "http://host/a/x.htm"},
      {page, "\tx\n.h\rtm\f", "http://host/a/x.htm"},
      {page, " #top", "#top"},
      {page, "x.htm#frag", "http://host/a/x.htm#frag"},
      {page, "a b.htm", "http://host/a/a b.htm"},
      {"http://host:8080/a/page.htm", "/x.htm", "http://host:8080/x.htm"},
      {"http://user:pw@host:8080/a/page.htm", "../x.htm", "http://user:pw@host:8080/x.htm"},
      {"http://host", "x.htm", "http://host/x.htm"},
      {"http://host", "?q", "http://host/?q"},
      {"http://host/a/page.htm?q=x/y", "x.htm", "http://host/a/x.htm"},
      {"http://host/a/page.htm#f/g", "x.htm", "http://host/a/x.htm"},
      {"http://host\\a\\page.htm", "x.htm", "http://host/a/x.htm"},
      {"http://host/a/page.htm?q=\\", "x.htm", "http://host/a/x.htm"},
      {page, "\\\\cdn\\x.js", "http://cdn/x.js"},
      {page, "..\\x.htm", "http://host/x.htm"},
      {page, "x.htm?a\\b", "http://host/a/x.htm?a\\b"},
      {page, "///cdn/x.js", "http://cdn/x.js"},
      {"HTTPS://Host/A/", "b", "HTTPS://Host/A/b"},
      {"http://[::1]:8/a/p", "../x", "http://[::1]:8/x"},
      {"host/a/page.htm", "/x.htm", "/x.htm"},
      {"host/a/page.htm", "x.htm", "x.htm"},
      {long_page, "x.htm", "http://host/x.htm"},
      {"http://host/a|b/page.htm", "x.htm", "http://host/a|b/x.htm"},
      // Non-special schemes keep backslashes and empty paths.
      {"foo://host/a\\b/c", "d", "foo://host/a\\b/d"},
      {"foo://host", "?q", "foo://host?q"},
      {"", "x.htm", ""},
      {page, "", ""},
  });
}

// RFC 3986 section 5.4.
TEST(GetAbsoluteURL, ReferenceResolutionExamples) {
  const std::string base = "http://a/b/c/d;p?q";
  // Dot segments are resolved in the path only: "g;x=1/../y" becomes "y", while "g?y/../x" and
  // "g#s/../x" keep theirs. A link with a scheme stays as written even if it is the page's own
  // scheme, hence "http:g".
  const std::vector<std::pair<std::string, std::string>> examples = {
      // 5.4.1 normal
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g/"},  // browsers give the host a root path
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "#s"},  // fragment links stay as written
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"},
      {"g;x?y#s", "http://a/b/c/g;x?y#s"},
      {"", ""},  // an empty link gives empty text
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
      // 5.4.2 abnormal
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g#s/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"http:g", "http:g"},
  };
  for (const auto& [link, expected] : examples) {
    EXPECT_EQ(GetAbsoluteURL(base, link), expected) << link;
  }
}

TEST(SchemeLength, IsTheLengthBeforeTheFirstColonOfAnRfc3986Scheme) {
  struct Row {
    std::string text;
    std::optional<std::size_t> expected;
  };
  // The length is also the index of the first colon: 6 for "mailto:a:b", whose second colon plays
  // no part. No scheme is nullopt and never 0, so ":a" gives nullopt as well.
  const std::vector<Row> rows = {
      {"http://127.0.0.1/", 4},
      {"HTTPS:", 5},
      {"svn+ssh://h/", 7},
      {"a-b.c:x", 5},
      {"x1:", 2},
      {"mailto:a:b", 6},
      // No letter first, a character outside the scheme's set, no colon at all.
      {"1a:", std::nullopt},
      {":a", std::nullopt},
      {"+a:", std::nullopt},
      {"a_b:", std::nullopt},
      {"a b:", std::nullopt},
      {"\xC3\xA9:", std::nullopt},
      {"localhost", std::nullopt},
      {"./a:b", std::nullopt},
      {"", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(SchemeLength(row.text), row.expected) << row.text;
}

}  // namespace
}  // namespace linkcollect
