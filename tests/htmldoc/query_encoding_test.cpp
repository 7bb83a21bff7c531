// The encoders a document's queries are written in: each legacy encoding's bytes for a query, as
// a browser's anchor in a page of that encoding gives them (its `search`), and the URL parser's
// rules on which parts of which URLs take the document's encoding.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "htmldoc/encoding/detail.h"
#include "htmldoc/encoding/encoding.h"
#include "tests/support/test_names.h"
#include "textutil/utf8.h"
#include "weburl/url.h"

namespace htmldoc {
namespace {

// `input` resolved against `base` in a document of `encoding`.
std::optional<std::string> ResolveIn(std::string_view encoding, std::string_view input,
                                     std::string_view base = "http://h/") {
  const std::unique_ptr<weburl::QueryEncoding> query_encoding = QueryEncodingFor(encoding);
  const std::optional<weburl::Url> base_url = weburl::Parse(base);
  return weburl::Resolve(input, &*base_url, query_encoding.get());
}

struct QueryCase {
  std::string_view encoding;
  std::string text;   // UTF-8
  std::string query;  // as the URL holds it, after "?"
};

class QueryEncodingTest : public testing::TestWithParam<QueryCase> {};

TEST_P(QueryEncodingTest, GivesTheBrowsersBytes) {
  const QueryCase& c = GetParam();
  EXPECT_EQ(ResolveIn(c.encoding, "?" + c.text), "http://h/?" + c.query)
      << c.encoding << ": " << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, QueryEncodingTest,
    testing::Values(
        QueryCase{"Shift_JIS", "q=日本", "q=%93%FA%96{"},
        // Yen sign and overline are the bytes of backslash and tilde; minus is the full-width
        // hyphen-minus's pair; half-width katakana are single bytes.
        QueryCase{"Shift_JIS", "¥‾−ｱ", "\\~%81|%B1"},
        // The first pointer of a character twice in the index (row 2, not NEC's row 13); an IBM
        // extension by its own row, not the NEC-selected copy (the encoder passes over those).
        QueryCase{"Shift_JIS", "≒ⅰ", "%81%E0%FA@"}, QueryCase{"Shift_JIS", "☃a", "%26%239731%3Ba"},
        QueryCase{"EUC-JP", "日本ｱ−", "%C6%FC%CB%DC%8E%B1%A1%DD"},
        // The NEC-selected copy is EUC-JP's only way to write it.
        QueryCase{"EUC-JP", "ⅰ", "%FC%F1"},
        // ISO-2022-JP's escapes: Roman for yen and overline, JIS X 0208 for the rest, back to
        // ASCII at the end; its bytes are percent-encoded by the special-query set.
        QueryCase{"ISO-2022-JP", "\u00A5\u203Es\\\uFF90\u4F69", "%1B(J\\~s%1B(B\\%1B$B%_PP%1B(B"},
        QueryCase{"ISO-2022-JP", "\uFF61", "%1B$B!%23%1B(B"},
        QueryCase{"ISO-2022-JP", "\uFF1A", "%1B$B!%27%1B(B"},
        // ESC, SO and SI cannot be written, though ASCII; an error in Roman keeps Roman, one in
        // JIS X 0208 returns to ASCII first.
        QueryCase{"ISO-2022-JP", "\x0E\x0F\x1Bx", "%26%2365533%3B%26%2365533%3B%26%2365533%3Bx"},
        QueryCase{"ISO-2022-JP", "\u203E\uFFFD", "%1B(J~%26%2365533%3B%1B(B"},
        QueryCase{"ISO-2022-JP", "\uFF61\uFFFD", "%1B$B!%23%1B(B%26%2365533%3B"},
        QueryCase{"EUC-KR", "가갂㉾", "%B0%A1%81A%26%2312926%3B"},
        QueryCase{"EUC-KR", "ไ", "%26%233652%3B"},
        // Big5: the last of the two pointers for U+2550; Hong Kong's extensions are not written.
        QueryCase{"Big5", "一€═", "%A4@%A3%E1%F9%F9"}, QueryCase{"Big5", "Ê", "%26%23202%3B"},
        QueryCase{"gb18030", "中€", "%D6%D0%A2%E3"},
        QueryCase{"gb18030", "\uFFFD", "%841%A47"},  // by the ranges, as any other
        QueryCase{"gb18030", "\u0080\U00010000", "%810%810%900%810"},
        QueryCase{"gb18030", "\uE5E5", "%26%2358853%3B"}, QueryCase{"GBK", "中€", "%D6%D0%80"},
        QueryCase{"GBK", "\u0080", "%26%23128%3B"},
        QueryCase{"windows-1252", "é€\u0081", "%E9%80%81"},
        QueryCase{"windows-1252", "☃", "%26%239731%3B"}, QueryCase{"ISO-8859-2", "ł", "%B3"},
        QueryCase{"KOI8-U", "ў", "%AE"}, QueryCase{"x-user-defined", "\uF780é", "%80%26%23233%3B"},
        QueryCase{kBytesAsCodePoints, "é", "%E9"},
        // UTF-16 and replacement documents write their queries in UTF-8.
        QueryCase{"UTF-16LE", "é", "%C3%A9"}, QueryCase{"replacement", "é", "%C3%A9"},
        QueryCase{"UTF-8", "é", "%C3%A9"},
        // ASCII alone: percent-encoded as ever.
        QueryCase{"Shift_JIS", "a b'<", "a%20b%27%3C"}),
    [](const auto& info) {
      return test_names::CaseName(info.index, {std::string(info.param.encoding)});
    });

struct UrlPartCase {
  std::string what;
  std::string input;
  std::string base;
  std::string expected;
};

class DocumentEncodingPartsTest : public testing::TestWithParam<UrlPartCase> {};

// https://url.spec.whatwg.org/#query-state: only a special URL's query, and not ws: or wss:'s.
TEST_P(DocumentEncodingPartsTest, OnlyTheQueryOfASpecialUrl) {
  const UrlPartCase& c = GetParam();
  EXPECT_EQ(ResolveIn("Shift_JIS", c.input, c.base), c.expected) << c.input;
}

INSTANTIATE_TEST_SUITE_P(
    Parts, DocumentEncodingPartsTest,
    testing::Values(UrlPartCase{"path and fragment stay UTF-8", "/日?日#日", "http://h/",
                                "http://h/%E6%97%A5?%93%FA#%E6%97%A5"},
                    UrlPartCase{"file", "file:///p?日", "http://h/", "file:///p?%93%FA"},
                    UrlPartCase{"against another query", "?日", "https://h/p?x",
                                "https://h/p?%93%FA"},
                    UrlPartCase{"not special", "x://h/?日", "http://h/", "x://h/?%E6%97%A5"},
                    UrlPartCase{"ws", "ws://h/?日", "http://h/", "ws://h/?%E6%97%A5"},
                    UrlPartCase{"wss", "wss://h/?日", "http://h/", "wss://h/?%E6%97%A5"}),
    [](const auto& info) { return test_names::CaseName(info.index, {info.param.what}); });

TEST(QueryEncodingFor, RejectsAnUnknownEncoding) {
  EXPECT_THROW(QueryEncodingFor("bogus"), std::invalid_argument);
  EXPECT_NE(QueryEncodingFor("sjis"), nullptr);  // a label names its encoding
}

// Every character a page's decoder reads, written back, reads as itself: the encoders' indexes
// are their decoders'. The Standard's exceptions are the code points an encoder maps by hand.
TEST(QueryEncodingFor, WritesBackWhatTheDecoderReads) {
  for (const std::string_view encoding :
       {"Shift_JIS", "EUC-JP", "EUC-KR", "Big5", "GBK", "gb18030", "windows-1252", "KOI8-U",
        "macintosh", "windows-1255", "x-mac-cyrillic", "x-user-defined"}) {
    const std::unique_ptr<weburl::QueryEncoding> query_encoding = QueryEncodingFor(encoding);
    std::size_t written = 0;
    for (char32_t c = 0x80; c < 0x10400; ++c) {
      if (textutil::IsSurrogate(c)) continue;
      std::string text;
      textutil::AppendUtf8(text, c);
      const weburl::EncodedText encoded = query_encoding->Encode(text);
      if (!encoded.unencodable.empty()) continue;
      ++written;
      const std::vector<char32_t> read =
          textutil::CodePoints(detail::DecodeToUtf8(encoded.bytes, encoding));
      ASSERT_EQ(read.size(), 1u) << encoding << " U+" << std::hex << static_cast<int>(c);
      const bool by_hand = c == 0xA5 || c == 0x203E || c == 0x2212;
      // The private use code points gb18030 had before GB18030-2022 at bytes now read otherwise.
      const bool gb18030_private_use = (c >= 0xE78D && c <= 0xE796) || c == 0xE81E || c == 0xE826 ||
                                       c == 0xE82B || c == 0xE82C || c == 0xE832 || c == 0xE843 ||
                                       c == 0xE854 || c == 0xE864;
      if (!(by_hand && (encoding == "Shift_JIS" || encoding == "EUC-JP")) &&
          !(gb18030_private_use && (encoding == "GBK" || encoding == "gb18030"))) {
        EXPECT_EQ(read[0], c) << encoding << " U+" << std::hex << static_cast<int>(c);
      }
    }
    EXPECT_GT(written, 60u) << encoding;
  }
}

}  // namespace
}  // namespace htmldoc
