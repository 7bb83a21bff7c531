// The URL parser and serializer: cases of the URL Standard's own examples and of what browsers
// do with what pages write.
#include "weburl/url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/test_names.h"

namespace weburl {
namespace {

// Table-driven checks of URL resolution: a row holds an input, an optional base and the exact
// serialization expected, and one test body runs every row of the two instantiations below. The
// rows fill the struct by position, and the first three members are all std::string, so swapping
// two of them still compiles and only shows as a failing or misleading case. A new member belongs
// at the end, or every row has to be changed with it.
struct ResolveCase {
  // Becomes the readable half of the test's name: CaseName puts the row's position before it and
  // turns each run of spaces and punctuation into one underscore, so "dot slash" in the second row
  // gives 1_dot_slash. The text is cut at 48 characters; two rows may share a description, since
  // the position still tells them apart.
  std::string what;
  // Passed to Resolve as raw bytes, with nothing trimmed or decoded first. A hexadecimal escape
  // takes in every hex digit that follows it, which is why some literals are split in two: in
  // "\xC3\xBC" "cher" the c would otherwise join the escape. Built from a plain literal, the
  // string also ends at the first NUL byte.
  std::string input;
  // An absolute URL, or empty for no base at all. Empty is thus reserved, and a row cannot ask
  // what an empty string does as a base.
  std::string base;
  std::optional<std::string> expected;  // nullopt: failure
};

// Holds no state; it exists to tie the parameter type to the test. Both instantiations, Cases and
// Hosts, use it, and their prefixes keep apart rows that have the same position and description.
class ResolveTest : public testing::TestWithParam<ResolveCase> {};

TEST_P(ResolveTest, AsTheStandardWritesIt) {
  const ResolveCase& c = GetParam();
  // Declared outside the branch because Resolve gets a pointer into it, so the parsed URL has to
  // live until that call is done. It stays empty for a row without a base.
  std::optional<Url> base;
  // Skips parsing for rows without a base, so that they reach Resolve with a null pointer instead
  // of stopping at the assertion on a base that did not parse.
  if (!c.base.empty()) {
    // The base goes through the parser under test too, so a fault in Parse can show up as a
    // failure of a row that is about relative references.
    base = Parse(c.base);
    // Has to be an ASSERT, which leaves the test here. With an EXPECT the body would go on with an
    // empty base and resolve as if none had been given; "x" against "mailto:a" expects failure,
    // and a relative input without a base fails as well, so the comparison would agree for the
    // wrong reason.
    ASSERT_TRUE(base.has_value()) << c.base;
  }
  // Takes the address of the URL inside the optional, or null when there is none. Both sides are
  // compared as optionals: a row expecting failure passes only if Resolve gives no value, and an
  // empty string would not count as one.
  EXPECT_EQ(Resolve(c.input, base ? &*base : nullptr), c.expected) << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ResolveTest,
    testing::Values(
        // Relative references (RFC 3986 section 5.4's examples hold for special URLs).
        ResolveCase{"sibling", "g", "http://a/b/c/d;p?q", "http://a/b/c/g"},
        ResolveCase{"dot slash", "./g", "http://a/b/c/d;p?q", "http://a/b/c/g"},
        ResolveCase{"directory", "g/", "http://a/b/c/d;p?q", "http://a/b/c/g/"},
        ResolveCase{"root", "/g", "http://a/b/c/d;p?q", "http://a/g"},
        ResolveCase{"network path", "//g", "http://a/b/c/d;p?q", "http://g/"},
        ResolveCase{"query only", "?y", "http://a/b/c/d;p?q", "http://a/b/c/d;p?y"},
        ResolveCase{"fragment only", "#s", "http://a/b/c/d;p?q", "http://a/b/c/d;p?q#s"},
        ResolveCase{"empty", "", "http://a/b/c/d;p?q#f", "http://a/b/c/d;p?q"},
        ResolveCase{"dot dot", "../../g", "http://a/b/c/d;p?q", "http://a/g"},
        ResolveCase{"too many dot dots", "../../../../g", "http://a/b/c/d;p?q", "http://a/g"},
        ResolveCase{"encoded dots", "%2e%2E/x/.%2e/y", "http://a/b/c/", "http://a/b/y"},
        ResolveCase{"dot at the end", "g/.", "http://a/b/", "http://a/b/g/"},
        ResolveCase{"backslashes in a special URL", "\\\\h\\p\\q", "http://a/", "http://h/p/q"},
        // Cleaning, encoding.
        ResolveCase{"spaces around, tab and newline inside", " \t/a\nb c\r ", "http://h/",
                    "http://h/ab%20c"},
        ResolveCase{"path bytes encoded", "/\"<>`{}\xC3\xA9", "http://h/",
                    "http://h/%22%3C%3E%60%7B%7D%C3%A9"},
        ResolveCase{"query bytes encoded, apostrophe in a special one", "/p?a b'\"<>\xC3\xA9",
                    "http://h/", "http://h/p?a%20b%27%22%3C%3E%C3%A9"},
        ResolveCase{"query of a URL that is not special", "x:/p?'", "", "x:/p?'"},
        ResolveCase{"fragment bytes encoded", "#a b`\"", "http://h/p", "http://h/p#a%20b%60%22"},
        ResolveCase{"percent signs kept", "/100%/%zz", "http://h/", "http://h/100%/%zz"},
        // Schemes, hosts, ports.
        ResolveCase{"scheme and host lowered", "HTTP://EXAMPLE.com/A", "", "http://example.com/A"},
        ResolveCase{"default port dropped", "https://h:443/", "", "https://h/"},
        ResolveCase{"other port kept", "http://h:8080", "", "http://h:8080/"},
        ResolveCase{"port too large", "http://h:65536/", "", std::nullopt},
        ResolveCase{"port not a number", "http://h:8a/", "", std::nullopt},
        ResolveCase{"credentials", "http://u:p%@h/", "", "http://u:p%@h/"},
        ResolveCase{"at signs in credentials", "http://a@b@h/", "", "http://a%40b@h/"},
        ResolveCase{"empty host", "http:///x", "", "http://x/"},
        ResolveCase{"no host at all", "http://", "", std::nullopt},
        ResolveCase{"forbidden host code point", "http://a<b/", "", std::nullopt},
        ResolveCase{"percent-encoded host", "http://%41b.com/", "", "http://ab.com/"},
        ResolveCase{"IPv4 in hex and octal", "http://0x7f.1/", "", "http://127.0.0.1/"},
        ResolveCase{"IPv4 as one number", "http://2130706433/", "", "http://127.0.0.1/"},
        ResolveCase{"IPv4 with a part too large", "http://1.256.0.0/", "", std::nullopt},
        ResolveCase{"a number-like last label", "http://a.09/", "", std::nullopt},
        ResolveCase{"IPv6 compressed", "http://[0:0:0:0:0:0:0:1]/", "", "http://[::1]/"},
        ResolveCase{"IPv6 with IPv4", "http://[::ffff:127.0.0.1]/", "", "http://[::ffff:7f00:1]/"},
        ResolveCase{"IPv6 unclosed", "http://[::1/", "", std::nullopt},
        ResolveCase{"international host",
                    "http://B\xC3\xBC"
                    "cher.example/",
                    "", "http://xn--bcher-kva.example/"},
        ResolveCase{"ideographic full stop", "http://info\xE3\x80\x82xinhua.org/", "",
                    "http://info.xinhua.org/"},
        ResolveCase{"full-width letters", "http://\xEF\xBD\x85\xEF\xBD\x98.com/", "",
                    "http://ex.com/"},
        ResolveCase{"a capital lowered", "http://\xC3\x9C.de/", "", "http://xn--tda.de/"},
        ResolveCase{"soft hyphen ignored",
                    "http://a\xC2\xAD"
                    "b.com/",
                    "", "http://ab.com/"},
        ResolveCase{"zero-width joiner refused", "http://a.com\xE2\x80\x8D", "", std::nullopt},
        ResolveCase{"opaque host of a URL that is not special", "x://H%20st/", "", "x://H%20st/"},
        // Opaque paths, other schemes.
        ResolveCase{"mailto", "mailto:a@b.c", "http://h/", "mailto:a@b.c"},
        ResolveCase{"javascript", "javascript:void(0)", "http://h/", "javascript:void(0)"},
        ResolveCase{"relative against an opaque path", "x", "mailto:a", std::nullopt},
        ResolveCase{"fragment against an opaque path", "#f", "mailto:a", "mailto:a#f"},
        ResolveCase{"no base", "a/b", "", std::nullopt},
        ResolveCase{"a colon in the first segment is a scheme", "a:b", "http://h/", "a:b"},
        ResolveCase{"same special scheme, relative", "http:g", "http://a/b/c", "http://a/b/g"},
        ResolveCase{"a path that would read as a host", "web+demo:/.//not-a-host/", "",
                    "web+demo:/.//not-a-host/"},
        // file: URLs.
        ResolveCase{"file relative", "b.html", "file:///d/a.html", "file:///d/b.html"},
        ResolveCase{"file localhost", "file://localhost/x", "", "file:///x"},
        ResolveCase{"file drive letter", "file:///C|/x", "", "file:///C:/x"},
        ResolveCase{"drive letter kept by dot dot", "../../..", "file:///C:/a/b", "file:///C:/"},
        ResolveCase{"file host", "//server/share", "file:///x", "file://server/share"}),
    [](const auto& info) { return test_names::CaseName(info.index, {info.param.what}); });

// Host names by UTS #46's whole table and rules, as browsers write them; and the opaque path's
// last space.
INSTANTIATE_TEST_SUITE_P(
    Hosts, ResolveTest,
    testing::Values(
        ResolveCase{"roman numeral mapped", "http://\u2167/", "", "http://viii/"},
        ResolveCase{"ligature", "http://\uFB01/", "", "http://fi/"},
        ResolveCase{"kelvin sign", "http://\u212A/", "", "http://k/"},
        ResolveCase{"capital I with dot", "http://\u0130/", "", "http://xn--i-9bb/"},
        ResolveCase{"title-case digraph", "http://\u01C5/", "", "http://xn--d-toa/"},
        ResolveCase{"micro sign", "http://\u00B5/", "", "http://xn--xxa/"},
        ResolveCase{"long s", "http://\u017F/", "", "http://s/"},
        ResolveCase{"superscript two, then a number", "http://\u00B2/", "", "http://0.0.0.2/"},
        ResolveCase{"circled letter", "http://\u24B6/", "", "http://a/"},
        ResolveCase{"square unit", "http://\u33A1/", "", "http://m2/"},
        ResolveCase{"mathematical bold", "http://\U0001D400b/", "", "http://ab/"},
        ResolveCase{"variation selector ignored", "http://a\U000E0100b/", "", "http://ab/"},
        ResolveCase{"Latin Extended-A capital", "http://\u0100bc/", "", "http://xn--bc-cla/"},
        ResolveCase{"composed by NFC", "http://e\u0301/", "", "http://xn--9ca/"},
        ResolveCase{"file localhost in other letters",
                    "file://loC\U0001D400\U0001D40B\U0001D407\U0001D428\U0001D42C\U0001D42D"
                    "/usr/bin",
                    "", "file:///usr/bin"},
        ResolveCase{"replacement character", "https://\uFFFD/", "", std::nullopt},
        ResolveCase{"noncharacter", "https://a\uFFFF/", "", std::nullopt},
        ResolveCase{"Arabic noncharacter", "https://\uFDD0/", "", std::nullopt},
        ResolveCase{"digit with full stop", "http://\u2488/", "", std::nullopt},
        ResolveCase{"account of, a slash inside", "http://\u2100/", "", std::nullopt},
        ResolveCase{"diaeresis, a space inside", "http://\u00A8/", "", std::nullopt},
        ResolveCase{"next line", "http://a\u0085/", "", std::nullopt},
        ResolveCase{"language tag", "http://a\U000E0001/", "", std::nullopt},
        ResolveCase{"no-break and ideographic spaces", "http://GOO\u00A0\u3000goo.com", "",
                    std::nullopt},
        ResolveCase{"percent-encoded byte that is not UTF-8", "https://example.com%80/", "",
                    std::nullopt},
        ResolveCase{"Bidi rule: left-to-right label with Arabic", "http://p\u0627r/", "",
                    std::nullopt},
        ResolveCase{"Bidi rule: Arabic label", "http://\u0627\u0628/", "", "http://xn--mgbc/"},
        ResolveCase{"Bidi rule: a digit label in a Bidi name", "http://1.\u0627\u0628/", "",
                    std::nullopt},
        ResolveCase{"joiner after a virama", "http://\u0915\u094D\u200D\u0937/", "",
                    "http://xn--11b2ezcw70k/"},
        ResolveCase{"non-joiner between joining letters", "http://\u0628\u200C\u0628/", "",
                    "http://xn--ngba799q/"},
        ResolveCase{"non-joiner between Latin letters", "http://a\u200Cb/", "", std::nullopt},
        ResolveCase{"Punycode label beside Unicode, decoded", "http://xn--zca.\u00DF/", "",
                    "http://xn--zca.xn--zca/"},
        ResolveCase{"bad Punycode beside Unicode", "http://xn--a.\u00DF/", "", std::nullopt},
        ResolveCase{"Punycode of a mark first beside Unicode", "http://xn--ssa.\u00DF/", "",
                    std::nullopt},
        // An ASCII domain is only lowered, even where ToASCII would fail on its xn-- labels.
        ResolveCase{"empty Punycode label", "http://xn--/", "", "http://xn--/"},
        ResolveCase{"bad Punycode", "http://xn--a/", "", "http://xn--a/"},
        ResolveCase{"Punycode of ASCII", "http://xn--ab-/", "", "http://xn--ab-/"},
        ResolveCase{"Punycode in capitals", "http://a.b.c.XN--pokxncvks", "",
                    "http://a.b.c.xn--pokxncvks/"},
        ResolveCase{"opaque path's last space before a query", "non-special:opaque  ?hi", "",
                    "non-special:opaque %20?hi"},
        ResolveCase{"opaque path's last space before a fragment", "non-special:opaque  #hi", "",
                    "non-special:opaque %20#hi"}),
    [](const auto& info) { return test_names::CaseName(info.index, {info.param.what}); });

}  // namespace
}  // namespace weburl
