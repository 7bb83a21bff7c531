// The three forms an attribute or a style sheet names addresses in: srcset candidates, CSS
// url() and @import, and a refresh declaration.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linkcollect/css_urls.h"
#include "linkcollect/refresh_url.h"
#include "linkcollect/srcset.h"

namespace {

using namespace std::literals;

struct SrcsetCase {
  std::string_view srcset;
  std::vector<std::string_view> urls;
};

TEST(SrcsetTest, CandidatesByTheParsingAlgorithm) {
  const SrcsetCase cases[] = {
      {"a.png", {"a.png"}},
      {"a.png 1x, b.png 2x", {"a.png", "b.png"}},
      {"  ,, a.png 100w ,b.png 200w,", {"a.png", "b.png"}},
      // A comma inside a URL is the URL's; trailing ones end it.
      {"a,b.png 1x, c.png,,, d.png", {"a,b.png", "c.png", "d.png"}},
      {"data:image/png;base64,iVBO 1x", {"data:image/png;base64,iVBO"}},
      // Parentheses hold commas and spaces within one descriptor, which then is in error.
      {"a.png (x, y) 1x, b.png", {"b.png"}},
      // Descriptors in error drop their candidate alone.
      {"a.png 0w, b.png -1x, c.png 1.5x, d.png 2q, e.png 1x 2x, f.png 10h, g.png 10w 10h",
       {"c.png", "g.png"}},
      {"a.png 1e1x, b.png .5x, c.png 1.x, d.png 00w", {"a.png", "b.png"}},
      {"a.png -0x", {"a.png"}},
      {"", {}},
      {" , ", {}},
  };
  for (const SrcsetCase& c : cases) {
    SCOPED_TRACE(c.srcset);
    EXPECT_EQ(linkcollect::SrcsetUrls(c.srcset), c.urls);
  }
}

struct CssCase {
  std::string_view css;
  std::vector<std::string> urls;
};

TEST(CssUrlsTest, UrlTokensFunctionStringsAndImports) {
  const CssCase cases[] = {
      {"background: url(a.png)", {"a.png"}},
      {"background: url(  a.png  )", {"a.png"}},
      {"background: URL(\"b c.png\") , url( 'd.png' )", {"b c.png", "d.png"}},
      {"@import 'e.css'; @IMPORT \"f.css\" screen; @import url(g.css);",
       {"e.css", "f.css", "g.css"}},
      // Escapes, in url tokens, strings and the function's name itself.
      {"a{b:url(x\\29 y.png)} c{d:url('q\\'r.png')} e{f:u\\72l(s.png)}",
       {"x)y.png", "q'r.png", "s.png"}},
      {"a{b:url(\\0 .png)}", {"\xEF\xBF\xBD.png"}},
      // Comments and strings name nothing; a comment ends at its close or at the end.
      {"/* url(no.png) */ a{content:\"url(no2.png)\"} b{c:url(yes.png)} /* url(open.png)",
       {"yes.png"}},
      // Bad URLs: a quote, a space inside, an opening parenthesis, a bad escape.
      {"a{b:url(x\"y.png)} c{d:url(x y.png)} e{f:url(x(y.png)} g{h:url(ok.png)}", {"ok.png"}},
      {"a{b:url(x\\\ny.png)} c{d:url(after.png)}", {"after.png"}},
      // url( after an identifier's letters, a number or a hash is another function or token.
      {"a{b:myurl(no.png) c:1url(no2.png) d:#url(no3.png) e:-url(no4.png)}", {}},
      // A string cut by a newline is a bad string; the rest is read on.
      {"a{b:\"broken\n} c{d:url(next.png)}", {"next.png"}},
      // A url token open at the end still counts; so does an open string after url(.
      {"a{b:url(end.png", {"end.png"}},
      {"a{b:url('end.png", {"end.png"}},
      {"@import\n  'after-space.css';", {"after-space.css"}},
      {"@import 12px; @media url(m.png)", {"m.png"}},
      {"a{b:url()}", {""}},
      // NUL is U+FFFD, a letter of identifiers.
      {"\r\n\f\0 url(z.png) \0url(no.png)"sv, {"z.png"}},
  };
  for (const CssCase& c : cases) {
    SCOPED_TRACE(c.css);
    EXPECT_EQ(linkcollect::CssUrls(c.css), c.urls);
  }
}

// image-set()'s string arguments are addresses, its descriptors and type() strings are not;
// only an @import that counts names its sheet, and @namespace none.
TEST(CssUrlsTest, ImageSetsAndTheImportsThatCount) {
  const CssCase cases[] = {
      {"a{b:image-set(\"x.png\" 1x, url(y.png) 2x, 'z.avif' type('image/avif'))}",
       {"x.png", "y.png", "z.avif"}},
      {"a{b:-WEBKIT-image-set('w.png' 1x,\"w2.png\" 2dppx)} c{d:set('no.png')}",
       {"w.png", "w2.png"}},
      {"a{b:image-set(linear-gradient(red, blue) 1x, 'g.png' 2x)}", {"g.png"}},
      // Before any other rule: @charset, @layer statements and @imports let them through.
      {"@charset 'utf-8'; @layer a, b; @import 'i.css'; @import url(j.css) screen;",
       {"i.css", "j.css"}},
      // After a style rule, a @layer block or a @namespace, none counts; their url()s still do.
      {"p{b:url(p.png)} @import 'no.css'; q{c:url(q.png)}", {"p.png", "q.png"}},
      {"@layer x { p { b: url(l.png) } } @import 'no.css';", {"l.png"}},
      {"@namespace svg url(http://www.w3.org/2000/svg); @import 'no.css';", {}},
      {"@namespace 'http://www.w3.org/1999/xhtml'; p{b:url(ok.png)}", {"ok.png"}},
      // Inside any block, with its url() left unfetched; the block's other addresses count.
      {"@media print { @import url(no.css); p { b: url(m.png) } }", {"m.png"}},
      {"@supports (x:y) { @namespace url(n); } @import 'late.css';", {}},
      // A stray token starts a rule's prelude: the @import after it is part of it.
      {"foo; @import 'no.css'; p{}", {}},
      // An @import with a block is none; it, like one without an address, stops no other.
      {"@import 'blk.css' { } @import 'after.css';", {"after.css"}},
      {"@import 12px; @import 'next.css';", {"next.css"}},
      // Only the address right after it; comments and CDO/CDC in between change nothing.
      {"<!-- @import /* c */ 'a.css' supports(x: url(no.png)); -->", {"a.css"}},
      // The end of the text ends an open @import.
      {"@import url('end.css", {"end.css"}},
      // A closing brace of another kind ends no block: the rule goes on.
      {"@media x { ) ] @import 'no.css'; }", {}},
  };
  for (const CssCase& c : cases) {
    SCOPED_TRACE(c.css);
    EXPECT_EQ(linkcollect::CssUrls(c.css), c.urls);
  }
}

struct RefreshCase {
  std::string_view content;
  std::optional<std::string_view> url;
};

TEST(RefreshUrlTest, TheSharedDeclarativeRefreshSteps) {
  const RefreshCase cases[] = {
      {"5; url=next.html", "next.html"},
      {"0;URL='quoted page.html' tail", "quoted page.html"},
      {"0; url=\"dq.html", "dq.html"},
      {"3, next.html", "next.html"},
      {"3 next.html", "next.html"},
      {".5; url = spaced.html", "spaced.html"},
      {"1.5.5;url=x.html", "x.html"},
      // A URL without url= is the rest as it stands; "u" or "ur" alone are the URL's own.
      {"0; urn:x", "urn:x"},
      {"0; uxyz.html", "uxyz.html"},
      {"0; url next.html", "url next.html"},
      // No refresh, or a refresh of the page itself.
      {"", std::nullopt},
      {"5", std::nullopt},
      {"5;  ", std::nullopt},
      {"x; url=a.html", std::nullopt},
      {"5x; url=a.html", std::nullopt},
  };
  for (const RefreshCase& c : cases) {
    SCOPED_TRACE(c.content);
    EXPECT_EQ(linkcollect::RefreshUrl(c.content), c.url);
  }
}

}  // namespace
