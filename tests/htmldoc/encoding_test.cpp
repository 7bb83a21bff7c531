// Character decoding: labels, decoders, the prescan and the order of the encoding decision.
#include "htmldoc/encoding/encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "htmldoc/encoding/detail.h"
#include "tests/support/real_pages.h"
#include "tests/support/test_names.h"

namespace htmldoc {
namespace {

using detail::DecodeToUtf8;
using namespace std::string_literals;

// ---- Labels (https://encoding.spec.whatwg.org/#concept-encoding-get) ----

struct LabelCase {
  std::string label;
  std::optional<std::string_view> name;
};

class LabelTest : public testing::TestWithParam<LabelCase> {};

TEST_P(LabelTest, GivesTheCanonicalName) {
  EXPECT_EQ(EncodingForLabel(GetParam().label), GetParam().name) << "label: " << GetParam().label;
}

INSTANTIATE_TEST_SUITE_P(
    Labels, LabelTest,
    testing::Values(LabelCase{"utf-8", "UTF-8"}, LabelCase{" UTF8\t", "UTF-8"},
                    LabelCase{"\n\f\runicode-1-1-utf-8 ", "UTF-8"},
                    LabelCase{"ISO-8859-1", "windows-1252"}, LabelCase{"latin1", "windows-1252"},
                    LabelCase{"ascii", "windows-1252"}, LabelCase{"US-ASCII", "windows-1252"},
                    LabelCase{"Shift_JIS", "Shift_JIS"}, LabelCase{"sjis", "Shift_JIS"},
                    LabelCase{"MS_Kanji", "Shift_JIS"}, LabelCase{"windows-31j", "Shift_JIS"},
                    LabelCase{"gb2312", "GBK"}, LabelCase{"GBK", "GBK"},
                    LabelCase{"gb18030", "gb18030"}, LabelCase{"big5-hkscs", "Big5"},
                    LabelCase{"ks_c_5601-1987", "EUC-KR"}, LabelCase{"iso8859-2", "ISO-8859-2"},
                    LabelCase{"logical", "ISO-8859-8-I"}, LabelCase{"koi8-ru", "KOI8-U"},
                    LabelCase{"tis-620", "windows-874"}, LabelCase{"iso-8859-9", "windows-1254"},
                    LabelCase{"utf-16", "UTF-16LE"}, LabelCase{"unicodefffe", "UTF-16BE"},
                    LabelCase{"iso-2022-kr", "replacement"}, LabelCase{"hz-gb-2312", "replacement"},
                    LabelCase{"x-user-defined", "x-user-defined"},
                    LabelCase{"cseucpkdfmtjapanese", "EUC-JP"},
                    // Not labels: unknown names, inner or non-ASCII-whitespace padding, our own
                    // pseudo-encoding.
                    LabelCase{"bogus", std::nullopt}, LabelCase{"", std::nullopt},
                    LabelCase{"utf-7", std::nullopt}, LabelCase{"utf 8", std::nullopt},
                    LabelCase{"\vutf-8", std::nullopt}, LabelCase{"utf-8\xC2\xA0", std::nullopt},
                    LabelCase{std::string(kBytesAsCodePoints), std::nullopt}),
    [](const auto& info) { return test_names::CaseName(info.index, {info.param.label}); });

// ---- Decoders ----

struct DecodeCase {
  std::string_view encoding;
  std::string bytes;
  std::string utf8;
};

class DecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesTheStandardsText) {
  const DecodeCase& c = GetParam();
  EXPECT_EQ(DecodeToUtf8(c.bytes, c.encoding), c.utf8) << c.encoding;
}

const std::string kFffd = "\xEF\xBF\xBD";

std::string DecodeCaseName(const testing::TestParamInfo<DecodeCase>& info) {
  return test_names::CaseName(info.index, {info.param.encoding, info.param.bytes});
}

INSTANTIATE_TEST_SUITE_P(
    SingleByte, DecodeTest,
    testing::Values(
        // 0x80 is the euro sign; the five bytes CP1252 leaves undefined are C1 controls.
        DecodeCase{"windows-1252", "\x80", "\xE2\x82\xAC"},
        DecodeCase{"windows-1252", "\x81\x8D\x8F\x90\x9D",
                   "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        DecodeCase{"windows-1252", "caf\xE9 \x9F", "caf\xC3\xA9 \xC5\xB8"},
        DecodeCase{"latin1", "\xE9", "\xC3\xA9"},  // a label names the same decoder
        DecodeCase{"ISO-8859-2", "\xA1", "\xC4\x84"},
        DecodeCase{"windows-1253", "\xAA", kFffd},  // no character there
        DecodeCase{"windows-1258", "\x83", "\xC6\x92"},
        DecodeCase{"windows-1255", "\xCA", "\xD6\xBA"},
        DecodeCase{"KOI8-U", "\xAE\xBE", "\xD1\x9E\xD0\x8E"},
        DecodeCase{"macintosh", "\xF0", "\xEF\xA3\xBF"},
        DecodeCase{"x-mac-cyrillic", "\xFF", "\xE2\x82\xAC"},
        // https://encoding.spec.whatwg.org/#x-user-defined-decoder
        DecodeCase{"x-user-defined", "A\x80\xFF", "A\xEF\x9E\x80\xEF\x9F\xBF"},
        // Each byte is its own code point, not windows-1252.
        DecodeCase{std::string_view(kBytesAsCodePoints), "\x80\xE9", "\xC2\x80\xC3\xA9"},
        DecodeCase{"replacement", "<p>abc", kFffd}, DecodeCase{"replacement", "", ""}),
    DecodeCaseName);

INSTANTIATE_TEST_SUITE_P(
    MultiByte, DecodeTest,
    testing::Values(
        DecodeCase{"Shift_JIS", "\x82\xA0\x83\x41", "\xE3\x81\x82\xE3\x82\xA2"},  // あア
        // Windows-31J mappings: WAVE DASH as FULLWIDTH TILDE, NEC row 13, IBM extensions.
        DecodeCase{"Shift_JIS", "\x81\x60\x87\x40\xFA\x40", "\xEF\xBD\x9E\xE2\x91\xA0\xE2\x85\xB0"},
        DecodeCase{"Shift_JIS", "\xB1\x5C\x7E\x80", "\xEF\xBD\xB1\\~\xC2\x80"},
        // An invalid trail byte that is ASCII is read again; one that is not goes with the error.
        DecodeCase{"Shift_JIS", "\x82\x41", kFffd + "A"},
        DecodeCase{"Shift_JIS", "\x85\x80x", kFffd + "x"},
        DecodeCase{"Shift_JIS", "\xA0\xFD\x82", kFffd + kFffd + kFffd},
        DecodeCase{"EUC-KR", "\xB0\xA1\x81\x41", "\xEA\xB0\x80\xEA\xB0\x82"},  // 가갂
        DecodeCase{"EUC-KR", "\x80\xC9\xA1", kFffd + kFffd},
        // ㉾ (0xA2 0xE8, added to KS X 1001 in 2002) is not in the index; a lead cut by the end.
        DecodeCase{"EUC-KR",
                   "\xA2\xE8\xB0\xA1"
                   "a\xB0\xA2\xE8",
                   kFffd + "\xEA\xB0\x80" + "a\xEA\xB0\x81" + kFffd},
        DecodeCase{"GBK", "\xC4\xE3\xBA\xC3\x80", "\xE4\xBD\xA0\xE5\xA5\xBD\xE2\x82\xAC"},
        // gb18030's four-byte forms; GBK labels share its decoder.
        DecodeCase{"gb18030", "\x81\x30\x81\x30\x94\x39\xFC\x36", "\xC2\x80\xF0\x9F\x98\x80"},
        DecodeCase{"GBK", "\x94\x39\xFC\x36", "\xF0\x9F\x98\x80"},
        DecodeCase{"gb18030", "\x81\x30\x41", kFffd + "0A"},
        DecodeCase{"Big5", "\xA4\x40\xA3\xE1", "\xE4\xB8\x80\xE2\x82\xAC"},  // 一€
        DecodeCase{"Big5", "\x88\x62", "\xC3\x8A\xCC\x84"},                  // two code points
        DecodeCase{"Big5", "\x80\xFF", kFffd + kFffd},
        // The Standard's index where other tables differ: Big5 A2 44, A1 C2, A1 45, A2 CC;
        // JIS X 0212's broken bar; gb18030's ideographic space and GB18030-2022's four-byte
        // forms of U+FE10 and U+9FB4.
        DecodeCase{"Big5", "\xA2\x44\xA1\xC2\xA1\x45\xA2\xCC",
                   "\xEF\xBF\xA5\xC2\xAF\xE2\x80\xA7\xE5\x8D\x81"},
        DecodeCase{"EUC-JP", "\x8F\xA2\xC3", "\xC2\xA6"},
        DecodeCase{"gb18030", "\xA3\xA0\x84\x31\x82\x36\x82\x35\x90\x37",
                   "\xE3\x80\x80\xEF\xB8\x90\xE9\xBE\xB4"},
        DecodeCase{"EUC-JP", "\xA4\xA2\xA1\xC1\x8E\xB1\x8F\xA2\xAF\xF9\xA1",
                   "\xE3\x81\x82\xEF\xBD\x9E\xEF\xBD\xB1\xCB\x98\xE7\xBA\x8A"},
        DecodeCase{"EUC-JP",
                   "\x8F\xA2"
                   "A\xA4",
                   kFffd + "A" + kFffd},
        DecodeCase{"ISO-2022-JP", "a\x1B$B\x24\x22\x2D\x21\x1B(J\\\x1B(I\x31",
                   "a\xE3\x81\x82\xE2\x91\xA0\xC2\xA5\xEF\xBD\xB1"},
        // Two escape sequences in a row, a lone escape, a pair cut by the end.
        DecodeCase{"ISO-2022-JP", "\x1B$B\x1B(BA", kFffd + "A"},
        DecodeCase{"ISO-2022-JP", "a\x1B$", "a" + kFffd + "$"},
        DecodeCase{"ISO-2022-JP", "\x1B$B\x24", kFffd}),
    DecodeCaseName);

INSTANTIATE_TEST_SUITE_P(
    Utf16, DecodeTest,
    testing::Values(
        // A byte order mark of the same encoding is dropped; a surrogate pair is one character.
        DecodeCase{"UTF-16LE",
                   "\xFF\xFE"
                   "A\0\x3D\xD8\x00\xDE"s,
                   "A\xF0\x9F\x98\x80"},
        DecodeCase{"UTF-16BE", "\xFE\xFF\0A\xD8\x3D\xDE\x00"s, "A\xF0\x9F\x98\x80"},
        DecodeCase{"UTF-16LE",
                   "\x00\xD8"
                   "B\0"s,
                   kFffd + "B"},                        // a lead surrogate alone
        DecodeCase{"UTF-16LE", "\x00\xDC"s, kFffd},     // a trail surrogate alone
        DecodeCase{"UTF-16BE", "\0AB"s, "A" + kFffd}),  // an odd byte at the end
    DecodeCaseName);

// https://encoding.spec.whatwg.org/#utf-8-decoder: one U+FFFD per maximal subpart.
INSTANTIATE_TEST_SUITE_P(
    Utf8, DecodeTest,
    testing::Values(
        DecodeCase{"UTF-8", "caf\xC3\xA9 \xE3\x81\x82 \xF0\x9F\x98\x80",
                   "caf\xC3\xA9 \xE3\x81\x82 \xF0\x9F\x98\x80"},
        DecodeCase{"UTF-8", "\xEF\xBB\xBFx", "x"},                   // the BOM is dropped
        DecodeCase{"UTF-8", "\xC0\xAF", kFffd + kFffd},              // overlong '/'
        DecodeCase{"UTF-8", "\xE0\x80\xAF", kFffd + kFffd + kFffd},  // overlong, 3 bytes
        DecodeCase{"UTF-8", "\xED\xA0\x80", kFffd + kFffd + kFffd},  // a surrogate
        DecodeCase{"UTF-8", "\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // > U+10FFFF
        DecodeCase{"UTF-8",
                   "\xF0\x9F\x98"
                   "A",
                   kFffd + "A"},                        // cut short
        DecodeCase{"UTF-8", "a\xE3\x81", "a" + kFffd},  // cut by the end
        DecodeCase{"UTF-8", "\xFF\xFE\x80", kFffd + kFffd + kFffd}),
    DecodeCaseName);

TEST(DecodeToUtf8, RejectsAnUnknownEncoding) {
  EXPECT_THROW(DecodeToUtf8("x", "no-such-encoding"), std::invalid_argument);
}

// Every encoding of the Encoding Standard, as it names them.
constexpr std::string_view kAllEncodings[] = {
    "UTF-8",        "IBM866",       "ISO-8859-2",   "ISO-8859-3",     "ISO-8859-4",
    "ISO-8859-5",   "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-8",     "ISO-8859-8-I",
    "ISO-8859-10",  "ISO-8859-13",  "ISO-8859-14",  "ISO-8859-15",    "ISO-8859-16",
    "KOI8-R",       "KOI8-U",       "macintosh",    "windows-874",    "windows-1250",
    "windows-1251", "windows-1252", "windows-1253", "windows-1254",   "windows-1255",
    "windows-1256", "windows-1257", "windows-1258", "x-mac-cyrillic", "GBK",
    "gb18030",      "Big5",         "EUC-JP",       "ISO-2022-JP",    "Shift_JIS",
    "EUC-KR",       "replacement",  "UTF-16BE",     "UTF-16LE",       "x-user-defined"};

// Each name is its own label, each has a decoder, and whatever the
// bytes, the text is valid UTF-8.
TEST(DecodeToUtf8, EveryEncodingGivesValidUtf8) {
  std::string bytes;
  std::uint32_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1103515245 + 12345;
    bytes.push_back(static_cast<char>(state >> 24));
  }
  for (std::string_view encoding : kAllEncodings) {
    EXPECT_EQ(EncodingForLabel(encoding), encoding);
    EXPECT_TRUE(IsValidUtf8(DecodeToUtf8(bytes, encoding))) << encoding;
  }
  EXPECT_TRUE(IsValidUtf8(DecodeToUtf8(bytes, kBytesAsCodePoints)));
}

// ---- The prescan ----

struct PrescanCase {
  std::string bytes;
  std::optional<std::string_view> encoding;
};

class PrescanTest : public testing::TestWithParam<PrescanCase> {};

TEST_P(PrescanTest, FindsTheDeclaration) {
  EXPECT_EQ(PrescanForEncoding(GetParam().bytes), GetParam().encoding) << GetParam().bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Prescan, PrescanTest,
    testing::Values(
        PrescanCase{"<meta charset=koi8-r>", "KOI8-R"},
        PrescanCase{"<META CHARSET='Shift_JIS'>", "Shift_JIS"},
        PrescanCase{"<meta http-equiv=content-type content='text/html;charset=gbk'>", "GBK"},
        // A "charset" without "=" after it is passed over for the next one, in any case.
        PrescanCase{"<meta http-equiv=content-type content='charsetx; CHARSET = gbk'>", "GBK"},
        // Without the pragma, content does not count.
        PrescanCase{"<meta content='text/html;charset=gbk'>", std::nullopt},
        // The first charset attribute wins over content; a bogus label is passed over.
        PrescanCase{"<meta charset=bogus><meta charset=euc-kr>", "EUC-KR"},
        // Inside a comment or an attribute value there is no <meta>.
        PrescanCase{"<!-- <meta charset=big5> --><meta charset=gbk>", "GBK"},
        PrescanCase{"<p title='<meta charset=big5>'>", std::nullopt},
        // A UTF-16 label means UTF-8, x-user-defined means windows-1252.
        PrescanCase{"<meta charset=utf-16be>", "UTF-8"},
        PrescanCase{"<meta charset=x-user-defined>", "windows-1252"},
        // A tag cut by the end of the bytes declares nothing.
        PrescanCase{"<meta charset=koi8-r", std::nullopt},
        PrescanCase{"<?xml version='1.0' encoding='ISO-8859-2'?>", "ISO-8859-2"},
        PrescanCase{"<\0?\0x\0m\0l\0"s, "UTF-16LE"},
        // Only the first 1024 bytes are read.
        PrescanCase{std::string(1024, ' ') + "<meta charset=koi8-r>", std::nullopt}),
    [](const auto& info) { return test_names::CaseName(info.index, {info.param.bytes}); });

TEST(MetaDeclaredEncoding, FindsALateMetaOutsideRawText) {
  const std::string padding = "<!-- " + std::string(2000, 'x') + " -->";
  EXPECT_EQ(MetaDeclaredEncoding(padding + "<meta charset=koi8-r>"), "KOI8-R");
  EXPECT_EQ(MetaDeclaredEncoding(padding + "<script>'<meta charset=koi8-r>'</script>"),
            std::nullopt);
  EXPECT_EQ(MetaDeclaredEncoding(padding + "<title><meta charset=big5></title><meta charset=gbk>"),
            "GBK");
  // The prescan's answer comes first.
  EXPECT_EQ(MetaDeclaredEncoding("<meta charset=euc-kr>" + padding + "<meta charset=gbk>"),
            "EUC-KR");
}

// ---- Content-Type ----

TEST(ContentType, Charset) {
  EXPECT_EQ(ContentTypeCharset("text/html; charset=UTF-8"), "UTF-8");
  EXPECT_EQ(ContentTypeCharset("text/html;charset=\"gbk\";x=y"), "gbk");
  EXPECT_EQ(ContentTypeCharset("text/plain; format=flowed; CHARSET=koi8-r "), "koi8-r");
  EXPECT_EQ(ContentTypeCharset("text/html; charset=utf-8; charset=gbk"), "utf-8");
  EXPECT_EQ(ContentTypeCharset("text/html; charset =utf-8"), "");  // "charset " is no name
  EXPECT_EQ(ContentTypeCharset("text/html"), "");
  EXPECT_EQ(ContentTypeCharset("nonsense; charset=utf-8"), "");  // not a MIME type
}

TEST(ContentType, HtmlTypes) {
  EXPECT_TRUE(IsHtmlMimeType("text/html"));
  EXPECT_TRUE(IsHtmlMimeType(" TEXT/HTML ; charset=utf-8"));
  EXPECT_TRUE(IsHtmlMimeType("text/html-sandboxed"));
  EXPECT_TRUE(IsHtmlMimeType("application/xhtml+xml"));
  EXPECT_FALSE(IsHtmlMimeType("text/plain"));
  EXPECT_FALSE(IsHtmlMimeType("text/htmlx"));
  EXPECT_FALSE(IsHtmlMimeType(""));
}

// ---- The decision ----

struct DetermineCase {
  std::string what;
  std::string body;
  std::string content_type;
  std::string_view encoding;
};

class DetermineTest : public testing::TestWithParam<DetermineCase> {};

TEST_P(DetermineTest, DecidesInOrder) {
  const DetermineCase& c = GetParam();
  EXPECT_EQ(DetermineEncoding(c.body, c.content_type), c.encoding) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Order, DetermineTest,
    testing::Values(DetermineCase{"BOM beats meta", "\xEF\xBB\xBF<meta charset=shift_jis>",
                                  "text/html", "UTF-8"},
                    DetermineCase{"BOM beats header", "\xFF\xFE<\0p\0>\0"s,
                                  "text/html; charset=gbk", "UTF-16LE"},
                    DetermineCase{"meta beats header for HTML", "<meta charset=shift_jis>",
                                  "text/html; charset=euc-kr", "Shift_JIS"},
                    DetermineCase{"no meta for text/plain", "<meta charset=shift_jis>",
                                  "text/plain; charset=euc-kr", "EUC-KR"},
                    DetermineCase{"header beats the UTF-8 check", "caf\xC3\xA9",
                                  "text/html; charset=koi8-r", "KOI8-R"},
                    DetermineCase{"valid UTF-8 without declaration", "caf\xC3\xA9", "text/html",
                                  "UTF-8"},
                    DetermineCase{"invalid UTF-8 without declaration", "caf\xE9", "text/html",
                                  kBytesAsCodePoints},
                    DetermineCase{"unknown labels passed over", "<meta charset=bogus>caf\xC3\xA9",
                                  "text/html; charset=nonsense", "UTF-8"},
                    DetermineCase{"unknown meta label, known header", "<meta charset=bogus>caf\xE9",
                                  "text/html; charset=latin1", "windows-1252"},
                    DetermineCase{"no content type at all", "<meta charset=gbk>caf\xE9", "",
                                  kBytesAsCodePoints}),
    [](const auto& info) { return test_names::CaseName(info.index, {info.param.what}); });

TEST(DecodeBody, DropsTheBomAndDecodes) {
  EXPECT_EQ(DecodeBody("\xEF\xBB\xBF<p>x", "text/html").view(), "<p>x");
  EXPECT_EQ(DecodeBody("\xFE\xFF\0<\0p\0>"s, "text/html").view(), "<p>");
  EXPECT_EQ(DecodeBody("<meta charset=latin1>\x80", "text/html").view(),
            "<meta charset=latin1>\xE2\x82\xAC");
  EXPECT_EQ(DecodeBody("caf\xE9", "text/plain").view(), "caf\xC3\xA9");
}

// The real pages decode to valid UTF-8 in the encoding they declare.
TEST(DecodeBody, RealPages) {
  const std::vector<test_data::RealPage> pages = test_data::RealPages();
  if (pages.empty()) SKIP_FOR_MISSING_DATA(test_data::NoRealPages());
  for (const test_data::RealPage& page : pages) {
    EXPECT_TRUE(IsValidUtf8(page.Text())) << page.name;
    if (page.name == "arabic_newspapers.html") {
      EXPECT_EQ(DetermineEncoding(page.bytes, "text/html"), "windows-1256");
    }
    if (page.name == "wikipedia.html") {
      EXPECT_EQ(DetermineEncoding(page.bytes, "text/html"), "UTF-8");
    }
  }
}

// A body that is already its text is used as it is; any other is decoded, the same text as its
// encoding's decoder gives.
TEST(DecodeBody, ViewsTheBodyOnlyWhenItIsTheText) {
  struct Row {
    std::string body;
    std::string_view type;
    bool viewed;
  };
  const std::vector<Row> rows = {
      {"<a href=x>\xC3\xA9</a>", "text/html", true},
      {"<meta charset=utf-8><p>\xC3\xA9", "text/html", true},
      {"plain \xC3\xA9", "text/plain; charset=utf-8", true},
      {"\xEF\xBB\xBF<p>bom", "text/html", false},
      {"<meta charset=utf-8>\xFF", "text/html", false},
      {"<meta charset=iso-8859-2>\xB1", "text/html", false},
      {"<p>ascii", "text/html; charset=windows-1252", false},
      {"\xE9t\xE9", "", false},
      {"", "text/html", true},
  };
  for (const Row& row : rows) {
    const PageText text = DecodeBody(row.body, row.type);
    EXPECT_EQ(text.view(), DecodeToUtf8(row.body, DetermineEncoding(row.body, row.type)))
        << row.body;
    EXPECT_EQ(text.view().data() == row.body.data(), row.viewed) << row.body;
  }
}

}  // namespace
}  // namespace htmldoc
