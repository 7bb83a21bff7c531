// What the html5lib data does not show about the tokenizer: how characters come out as runs,
// carriage returns across the input, very many or very large attributes, and the controls the
// tree builder uses between two tokens.
#include "htmldoc/tokenizer/tokenizer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/real_pages.h"
#include "textutil/utf8.h"

namespace htmldoc {
namespace {

// One token as text: "chars:..", "start:a b=1 /", "end:a", "comment:..", "doctype:html".
std::string Describe(const Token& token) {
  switch (token.type) {
    case TokenType::character:
      return "chars:" + token.data;
    case TokenType::start_tag: {
      std::string text = "start:" + std::string(token.name);
      for (const Attribute& attribute : token.attributes) {
        // The "=" is written even when the value is empty, so <a b> becomes "start:a b=", the same
        // text as <a b="">.
        text += " " + std::string(attribute.name) + "=" + std::string(attribute.value);
      }
      return token.self_closing ? text + " /" : text;
    }
    // Attributes on an end tag are left out of the text: </a z=3> is described as "end:a".
    case TokenType::end_tag:
      return "end:" + std::string(token.name);
    case TokenType::comment:
      return "comment:" + token.data;
    case TokenType::doctype:
      return "doctype:" + std::string(token.name);
    case TokenType::end_of_file:
      return "eof";
  }
  // The switch has no default; this line serves a type value that matches none of the cases.
  return "?";
}

// Every token up to the end of file (not included), described; after each token `control` may
// call the tokenizer's controls, as the tree builder does.
using Control = std::function<void(Tokenizer&, const Token&)>;
// Each token is described into a string of its own before the control runs and before Next is
// called again, so the result holds nothing that belongs to the tokenizer, which ends with this
// function.
std::vector<std::string> Tokens(std::string_view input, const Control& control = {}) {
  Tokenizer tokenizer(input);
  std::vector<std::string> tokens;
  for (const Token* token = &tokenizer.Next(); token->type != TokenType::end_of_file;
       token = &tokenizer.Next()) {
    tokens.push_back(Describe(*token));
    // The default control is empty and has to be skipped, since calling an empty std::function
    // throws std::bad_function_call.
    if (control) control(tokenizer, *token);
  }
  return tokens;
}

// Checks where code points begin and end, which is what a cut in the wrong place breaks. It looks
// at lead and continuation bytes only, not at the value they encode. Empty text passes.
bool IsValidUtf8Run(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xC3 is below 0xE0 and means two bytes, 0xE3 three, 0xF0
    // four. A continuation byte (0x80 to 0xBF) would also count as two here, so the next line has
    // to turn it away.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The length is compared with the end before the loop reads text[i + k]; a lone "\xC3" at the
    // end returns false instead of being read past the view.
    if (textutil::IsUtf8Continuation(text[i]) || i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if (!textutil::IsUtf8Continuation(text[i + k])) return false;
    }
    i += length;
  }
  return true;
}

// One row of a table: the input and the texts that Describe gives for its tokens, without the end
// of file. The name becomes part of the test's name, so it must be unique in its suite and use
// only letters, digits and underscores.
struct TokensCase {
  const char* name;
  std::string input;
  std::vector<std::string> expected;
};

class CarriageReturnTest : public ::testing::TestWithParam<TokensCase> {};

TEST_P(CarriageReturnTest, ReadsAsLineFeed) {
  EXPECT_EQ(Tokens(GetParam().input), GetParam().expected);
}

// A carriage return and a directly following line feed are read as one line feed, and any other
// carriage return as one of its own. So CR CR LF gives two line feeds, and LF CR also gives two.
// Between attributes the break is only white space: "<a\r\nb\rc>" has the attributes b and c.
// Inside quoted values and comments it stays as a line feed.
INSTANTIATE_TEST_SUITE_P(
    Tokenizer, CarriageReturnTest,
    ::testing::Values(
        TokensCase{"crlf_in_text", "a\r\nb", {"chars:a\nb"}},
        TokensCase{"lone_cr_in_text", "a\rb", {"chars:a\nb"}},
        TokensCase{"cr_cr_lf", "\r\r\n", {"chars:\n\n"}},
        TokensCase{"lf_cr", "\n\r", {"chars:\n\n"}}, TokensCase{"cr_at_end", "a\r", {"chars:a\n"}},
        TokensCase{"cr_before_tag", "a\r<b>", {"chars:a\n", "start:b"}},
        TokensCase{"crlf_separates_attributes", "<a\r\nb\rc>", {"start:a b= c="}},
        TokensCase{"crlf_in_quoted_value", "<a b='x\r\ny\rz'>", {"start:a b=x\ny\nz"}},
        TokensCase{"crlf_in_unquoted_value", "<a b=x\r\ny>", {"start:a b=x y="}},
        TokensCase{"crlf_in_comment", "<!--x\r\ny\r-->", {"comment:x\ny\n"}},
        TokensCase{"crlf_in_bogus_comment", "<?x\r\ny>", {"comment:?x\ny"}},
        TokensCase{"cr_after_character_reference", "&amp\r\n", {"chars:&\n"}},
        TokensCase{"crlf_before_doctype_name", "<!DOCTYPE\r\nhtml>", {"doctype:html"}},
        TokensCase{"crlf_ends_rawtext_end_tag",
                   "<style>a\r\n</style\r\n>",
                   {"start:style", "chars:a\n", "end:style"}}),
    [](const auto& info) { return info.param.name; });

// A lone "&" and a "<" followed by a space are ordinary text and must not split the run; only the
// tags do.
TEST(TokenizerRuns, ReturnEachTextAsOneToken) {
  EXPECT_EQ(Tokens("Hello, world & all: 1 < 2; <b>bold</b>!"),
            (std::vector<std::string>{"chars:Hello, world & all: 1 < 2; ", "start:b", "chars:bold",
                                      "end:b", "chars:!"}));
  using std::string_literals::operator""s;
  // The s suffix keeps the NUL and what follows it; as a plain literal the input would end there.
  // Decoded references, the line feed and the NUL all belong to the same run.
  EXPECT_EQ(Tokens("a&amp;b&lt;c&#x41;d\r\ne\0f"s),
            (std::vector<std::string>{"chars:a&b<cAd\ne\0f"s}));
}

TEST(TokenizerRuns, CutLongTextBetweenCodePointsOnly) {
  // 3 MB of two-, three- and four-byte characters: few runs, each of whole code points, that
  // together give the text back.
  std::string text;
  while (text.size() < 3'000'000) text += "\xC3\xA9\xE3\x81\x82\xF0\x9F\x98\x80x";
  // The state is set before the first Next, so the whole text is read in it. The text holds no
  // markup, which is why the same result is expected from all three.
  for (const TokenizerState state :
       {TokenizerState::data, TokenizerState::rawtext, TokenizerState::plaintext}) {
    Tokenizer tokenizer(text);
    tokenizer.SetState(state);
    std::string joined;
    int runs = 0;
    for (const Token* token = &tokenizer.Next(); token->type != TokenType::end_of_file;
         token = &tokenizer.Next()) {
      ASSERT_EQ(token->type, TokenType::character);
      ASSERT_TRUE(IsValidUtf8Run(token->data)) << "run " << runs;
      // Joining the pieces and comparing them with the input shows that no byte was lost or
      // doubled at a cut.
      joined += token->data;
      ++runs;
    }
    EXPECT_EQ(joined, text);
    // The repeated unit is 2 + 3 + 4 + 1 = 10 bytes, so the text is 3,000,000 bytes long, and 100
    // runs at most means 30,000 bytes or more in the average run.
    EXPECT_LE(runs, 100);
  }
}

// Attribute values and comments are scanned 16 bytes at a time: each stop byte is found at every
// offset of the first blocks and of the bytes after the last whole block, and the input may end
// anywhere.
TEST(TokenizerRuns, FindEveryStopAtEveryOffsetOfABlock) {
  using std::string_literals::operator""s;
  struct Stop {
    std::string input;  // what follows the ordinary bytes
    std::string read;   // what it adds to the value or the comment
  };
  // Counted from the start of the value, the stop falls on each offset of three 16-byte blocks (0
  // to 47) and then on 48, 49 and 50.
  for (std::size_t k = 0; k <= 50; ++k) {
    std::string filler;
    // The pattern has 14 characters, which does not divide 16, so the byte at a given place in a
    // block differs from one block to the next: "a" at offset 0, "9" at offset 16.
    for (std::size_t i = 0; i < k; ++i) filler += "aZ9 .,;:bY8_~|"[i % 14];
    // A NUL is read as U+FFFD, which is EF BF BD in UTF-8. The rows with a NUL need the s suffix,
    // or their input would be empty.
    for (const Stop& stop : {Stop{"\"", ""}, Stop{"&amp;\"", "&"}, Stop{"\r\"", "\n"},
                             Stop{"\0\""s, "\xEF\xBF\xBD"}}) {
      EXPECT_EQ(Tokens("<a b=\"" + filler + stop.input + ">"),
                std::vector<std::string>{"start:a b=" + filler + stop.read})
          << k;
    }
    for (const Stop& stop :
         {Stop{"'", ""}, Stop{"&amp;'", "&"}, Stop{"\r'", "\n"}, Stop{"\0'"s, "\xEF\xBF\xBD"}}) {
      EXPECT_EQ(Tokens("<a b='" + filler + stop.input + ">"),
                std::vector<std::string>{"start:a b=" + filler + stop.read})
          << k;
    }
    // Only the last two hyphens belong to the closing "-->", so "--->" adds one hyphen to the
    // comment. The empty stop ends the input inside the comment, which must still come out with
    // what was read.
    for (const Stop& stop : {Stop{"-->", ""}, Stop{"<-->", "<"}, Stop{"--->", "-"},
                             Stop{"\r-->", "\n"}, Stop{"\0-->"s, "\xEF\xBF\xBD"}, Stop{"", ""}}) {
      EXPECT_EQ(Tokens("<!--" + filler + stop.input),
                std::vector<std::string>{"comment:" + filler + stop.read})
          << k;
    }
    // After "<?" a comment runs up to the first ">", or to the end of the input, and the question
    // mark is part of its text.
    for (const Stop& stop :
         {Stop{">", ""}, Stop{"\r>", "\n"}, Stop{"\0>"s, "\xEF\xBF\xBD"}, Stop{"", ""}}) {
      EXPECT_EQ(Tokens("<?" + filler + stop.input),
                std::vector<std::string>{"comment:?" + filler + stop.read})
          << k;
    }
    // Unlike a comment, a tag that the input cuts off inside a value gives no token at all.
    EXPECT_EQ(Tokens("<a b=\"" + filler), std::vector<std::string>{}) << k;
  }
}

TEST(TokenizerRuns, RealPagesNeverGiveTwoRunsInARowBelowTheCut) {
  const std::vector<test_data::RealPage> pages = test_data::RealPages();
  if (pages.empty()) SKIP_FOR_MISSING_DATA(test_data::NoRealPages());
  for (const test_data::RealPage& page : pages) {
    // The tokenizer reads text, as the document gives it: a page in another encoding decoded.
    const std::string text = page.Text();
    Tokenizer tokenizer(text);
    std::size_t previous_run = 0;  // the size of the character run just before, 0 if none
    for (const Token* token = &tokenizer.Next(); token->type != TokenType::end_of_file;
         token = &tokenizer.Next()) {
      if (token->type != TokenType::character) {
        previous_run = 0;
        continue;
      }
      EXPECT_TRUE(previous_run == 0 || previous_run >= 64 * 1024) << page.name;
      EXPECT_TRUE(IsValidUtf8Run(token->data)) << page.name;
      previous_run = token->data.size();
    }
  }
}

TEST(TokenizerAttributes, KeepsOneHundredThousandDistinctOnesInOrder) {
  // With this many distinct names, comparing each new one with all those before it would take
  // about five billion comparisons.
  constexpr int kCount = 100'000;
  std::string input = "<a";
  for (int i = 0; i < kCount; ++i) input += " n" + std::to_string(i) + "=" + std::to_string(i);
  input += ">";
  Tokenizer tokenizer(input);
  const Token& token = tokenizer.Next();
  ASSERT_EQ(token.type, TokenType::start_tag);
  ASSERT_EQ(token.attributes.size(), static_cast<std::size_t>(kCount));
  for (int i = 0; i < kCount; ++i) {
    ASSERT_EQ(token.attributes[i].name, "n" + std::to_string(i));
    ASSERT_EQ(token.attributes[i].value, std::to_string(i));
  }
  // A repeated attribute is a parse error in the HTML standard, so a count of zero also shows that
  // no name was taken for a repeat.
  EXPECT_EQ(tokenizer.error_count(), 0u);
}

class DuplicateAttributeTest : public ::testing::TestWithParam<TokensCase> {};

TEST_P(DuplicateAttributeTest, FirstOneWins) {
  EXPECT_EQ(Tokens(GetParam().input), GetParam().expected);
}

std::string ManyAttributesWithRepeats() {
  // Past the linear check: 40 names, then each of them again with another value, then new ones.
  std::string input = "<a";
  for (int i = 0; i < 40; ++i) input += " n" + std::to_string(i) + "=first";
  // The repeats come in capitals and in reverse order, so each has to be lowered first and then
  // found at a different distance from the end of the list.
  for (int i = 39; i >= 0; --i) input += " N" + std::to_string(i) + "=second";
  // The second z1 checks that names added after the repeats are remembered too.
  input += " z1 z0 z1>";
  return input;
}

// Of the 83 attributes written, 42 remain: n0 to n39 with their first values, then z1 and z0 in
// the order in which they first appear.
std::string ManyAttributesWithRepeatsExpected() {
  std::string expected = "start:a";
  for (int i = 0; i < 40; ++i) expected += " n" + std::to_string(i) + "=first";
  return expected + " z1= z0=";
}

// Names are compared after lowering, so X repeats x, and the first value wins even when it is
// empty. The value of a dropped repeat must still be read to its closing quote: after x='&amp;'
// the tag ends normally and "b" follows as text. Each new tag begins with no names taken.
INSTANTIATE_TEST_SUITE_P(
    Tokenizer, DuplicateAttributeTest,
    ::testing::Values(
        TokensCase{"same_name", "<a x=1 x=2>", {"start:a x=1"}},
        TokensCase{"names_differ_in_case", "<a x=1 X=2 y=3>", {"start:a x=1 y=3"}},
        TokensCase{"repeat_without_value", "<a x x=2 y>", {"start:a x= y="}},
        TokensCase{"repeat_value_with_reference", "<a x=1 x='&amp;'>b", {"start:a x=1", "chars:b"}},
        TokensCase{"next_tag_starts_afresh", "<a x=1><b x=2>", {"start:a x=1", "start:b x=2"}},
        TokensCase{"many_with_repeats",
                   ManyAttributesWithRepeats(),
                   {ManyAttributesWithRepeatsExpected()}}),
    [](const auto& info) { return info.param.name; });

TEST(TokenizerAttributes, HoldsAFiftyMegabyteValue) {
  constexpr std::size_t kSize = 50 * 1024 * 1024;
  std::string input = "<a href=\"";
  // One byte is left for the reference at the end: "&amp;" is five bytes of input but adds a
  // single "&", so the value is exactly kSize, 52,428,800 bytes.
  input.append(kSize - 1, 'v');
  input += "&amp;\">";
  Tokenizer tokenizer(input);
  const Token& token = tokenizer.Next();
  ASSERT_EQ(token.type, TokenType::start_tag);
  ASSERT_EQ(token.attributes.size(), 1u);
  EXPECT_EQ(token.attributes[0].value.size(), kSize);
  EXPECT_EQ(token.attributes[0].value.back(), '&');
  // Next is called again only after the checks that read token, which is a reference to what the
  // earlier call returned.
  EXPECT_EQ(tokenizer.Next().type, TokenType::end_of_file);
}

// The attributes of the first tag must not show up on the last one, with an end tag that has its
// own attribute and a comment in between.
TEST(TokenizerAttributes, LeaveNothingBehindForLaterTokens) {
  EXPECT_EQ(Tokens("<a x=1 y=2></a z=3><!--c--><b>"),
            (std::vector<std::string>{"start:a x=1 y=2", "end:a", "comment:c", "start:b"}));
}

// A tag's name and attributes are views of the input where they are the input as written, and
// copies where they are not; either way they hold the right text, however many are copied.
struct GatheredCase {
  const char* name;
  std::string input;
  std::string expected;
  // For the tag name and then each attribute's name and value: whether it is a view of the input.
  std::vector<bool> in_input;
};

class GatheredTextTest : public ::testing::TestWithParam<GatheredCase> {};

TEST_P(GatheredTextTest, ViewsTheInputUnlessChanged) {
  const GatheredCase& c = GetParam();
  // The tokenizer must read c.input itself, as in_input compares addresses with that buffer; given
  // a copy of the string, it would yield views that all count as outside.
  Tokenizer tokenizer(c.input);
  const Token& token = tokenizer.Next();
  EXPECT_EQ(Describe(token), c.expected);
  // A view is told from a copy by where its bytes lie, not by what they say, since both hold the
  // same text: the first byte and the end must both be within the input.
  const auto in_input = [&c](std::string_view text) {
    return text.data() >= c.input.data() &&
           text.data() + text.size() <= c.input.data() + c.input.size();
  };
  // The order is the tag name, then a name and a value for each attribute, so a tag with two
  // attributes gives five entries.
  std::vector<bool> actual{in_input(token.name)};
  for (const Attribute& attribute : token.attributes) {
    actual.push_back(in_input(attribute.name));
    actual.push_back(in_input(attribute.value));
  }
  EXPECT_EQ(actual, c.in_input);
}

// Builds the input and its expected description from one loop, so that they cannot drift apart:
// for 7 the input has N7='v&amp;7' and the description n7=v&7. The capital and the reference make
// sure that neither name nor value can be a view.
std::string ManyCopiedAttributes(bool expected) {
  std::string text = expected ? "start:a" : "<a";
  for (int i = 0; i < 200; ++i) {
    const std::string n = std::to_string(i);
    text += expected ? " n" + n + "=v&" + n : " N" + n + "='v&amp;" + n + "'";
  }
  return expected ? text : text + ">";
}

INSTANTIATE_TEST_SUITE_P(
    Tokenizer, GatheredTextTest,
    ::testing::Values(
        GatheredCase{"as_written",
                     "<a href=\"/x?a=1&b=2\" id=k>",
                     "start:a href=/x?a=1&b=2 id=k",
                     {true, true, true, true, true}},
        GatheredCase{"capitals_lowered", "<A HREF=x>", "start:a href=x", {false, false, true}},
        GatheredCase{"reference_decoded",
                     "<a title='x&amp;y' b=&lt;>",
                     "start:a title=x&y b=<",
                     {true, true, false, true, false}},
        GatheredCase{
            "carriage_return_read", "<a b=\"x\r\ny\">", "start:a b=x\ny", {true, true, false}},
        GatheredCase{"null_replaced",
                     std::string("<a b\0c=1>", 9),
                     "start:a b\xEF\xBF\xBD"
                     "c=1",
                     {true, false, true}},
        GatheredCase{"copied_repeat_dropped",
                     "<a x=1 X='&amp;' Y=2 z=3>",
                     "start:a x=1 y=2 z=3",
                     {true, true, true, false, true, true, true}},
        GatheredCase{"many_copied", ManyCopiedAttributes(false), ManyCopiedAttributes(true),
                     [] {
                       std::vector<bool> v{true};
                       v.resize(401, false);
                       return v;
                     }()}),
    [](const auto& info) { return info.param.name; });

// The tree builder's answer to a start tag: which state to switch to.
Control SwitchAfter(std::string tag, TokenizerState state) {
  // The tag and the state are captured by copy, because the control is kept in a test row long
  // after this call has returned.
  return [tag, state](Tokenizer& tokenizer, const Token& token) {
    if (token.type == TokenType::start_tag && token.name == tag) tokenizer.SetState(state);
  };
}

// One row for the controls: Tokens calls the control after each token, and an empty control leaves
// the tokenizer to itself.
struct ControlCase {
  const char* name;
  std::string input;
  Control control;
  std::vector<std::string> expected;
};

class ControlTest : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlTest, ChangesHowTheRestIsRead) {
  EXPECT_EQ(Tokens(GetParam().input, GetParam().control), GetParam().expected);
}

// Rawtext leaves references alone while rcdata decodes them, and both end only at an end tag with
// the name of the start tag, in any case: </Style> ends the style, </titlex> is text. In script
// data "<!--<script>" opens an inner level, so the first </script> closes that and only the second
// ends the element. Plaintext has no end. Without a control even <style> is followed by ordinary
// tags.
INSTANTIATE_TEST_SUITE_P(
    Tokenizer, ControlTest,
    ::testing::Values(
        ControlCase{"rawtext",
                    "<style><b>&amp;</Style>x",
                    SwitchAfter("style", TokenizerState::rawtext),
                    {"start:style", "chars:<b>&amp;", "end:style", "chars:x"}},
        ControlCase{"rcdata",
                    "<title><b>&amp;</titlex></title>",
                    SwitchAfter("title", TokenizerState::rcdata),
                    {"start:title", "chars:<b>&</titlex>", "end:title"}},
        ControlCase{"script_data",
                    "<script><!--<script></script>--></script>",
                    SwitchAfter("script", TokenizerState::script_data),
                    {"start:script", "chars:<!--<script></script>-->", "end:script"}},
        ControlCase{"plaintext",
                    "<plaintext></plaintext>&amp;",
                    SwitchAfter("plaintext", TokenizerState::plaintext),
                    {"start:plaintext", "chars:</plaintext>&amp;"}},
        ControlCase{"no_control_reads_tags",
                    "<style><b></style>",
                    {},
                    {"start:style", "start:b", "end:style"}},
        ControlCase{"cdata_allowed",
                    "<svg><![CDATA[<x>]]>",
                    [](Tokenizer& t, const Token&) { t.SetAllowCdata(true); },
                    {"start:svg", "chars:<x>"}},
        ControlCase{"cdata_not_allowed",
                    "<svg><![CDATA[<x>]]>",
                    {},
                    {"start:svg", "comment:[CDATA[<x", "chars:]]>"}},
        // The characters before "<![CDATA[" come first, so that the answer can depend on them.
        ControlCase{"cdata_decided_after_the_characters_before",
                    "ab<![CDATA[x]]>",
                    [](Tokenizer& t, const Token& token) {
                      // The permission is given only once "ab" has been returned, so the row
                      // passes only if Next hands those characters out before it decides how to
                      // read what follows.
                      if (token.type == TokenType::character && token.data == "ab") {
                        t.SetAllowCdata(true);
                      }
                    },
                    {"chars:ab", "chars:x"}},
        ControlCase{"last_start_tag",
                    "</textarea>a</textarea>",
                    [](Tokenizer& t, const Token& token) {
                      // In the data state an end tag need not match the last start tag, so
                      // </textarea> reads the same before and after the name is set.
                      if (token.type == TokenType::character) t.SetLastStartTag("textarea");
                    },
                    {"end:textarea", "chars:a", "end:textarea"}}),
    [](const auto& info) { return info.param.name; });

// In rcdata an end tag counts only if it names the last start tag. None has been read here, so the
// name set by hand decides: </textarea> is text and </title> is a tag.
TEST(TokenizerControls, LastStartTagSetBeforeTheFirstToken) {
  Tokenizer tokenizer("x</textarea></title>");
  tokenizer.SetState(TokenizerState::rcdata);
  tokenizer.SetLastStartTag("title");
  EXPECT_EQ(Describe(tokenizer.Next()), "chars:x</textarea>");
  EXPECT_EQ(Describe(tokenizer.Next()), "end:title");
  // The matching end tag takes the tokenizer back to the data state without a call from outside.
  EXPECT_EQ(tokenizer.state(), TokenizerState::data);
}

TEST(TokenizerEnd, ReturnsEndOfFileForever) {
  for (const char* input : {"", "a", "<a", "<!--x", "<!DOCTYPE", "&am", "<a b='"}) {
    Tokenizer tokenizer(input);
    // Turns a tokenizer that never ends into a failure: the tenth token that is not the end of
    // file stops the test.
    int guard = 0;
    while (tokenizer.Next().type != TokenType::end_of_file) ASSERT_LT(++guard, 10) << input;
    // A caller may go on calling Next past the end and gets the same answer each time.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tokenizer.Next().type, TokenType::end_of_file);
  }
}

TEST(TokenizerErrors, RecordCodeAndOffsetUpToTheLimit) {
  // The length is given because the literal holds a NUL, at offset 1, where a string built from
  // the pointer alone would stop.
  const std::string input("a\0b</x y>", 9);
  Tokenizer tokenizer(input);
  while (tokenizer.Next().type != TokenType::end_of_file) {
  }
  ASSERT_EQ(tokenizer.errors().size(), 2u);
  EXPECT_EQ(tokenizer.errors()[0].code, ParseError::unexpected_null_character);
  EXPECT_EQ(tokenizer.errors()[0].offset, 1u);
  EXPECT_EQ(tokenizer.errors()[1].code, ParseError::end_tag_with_attributes);
  EXPECT_EQ(ParseErrorName(ParseError::end_tag_with_attributes), "end-tag-with-attributes");

  const std::string nuls(1000, '\0');
  Tokenizer many(nuls);
  // The limit applies to the recorded list, not to the count: 1000 NULs are 1000 errors, of which
  // ten are kept. It is set before the first Next, while nothing has been recorded.
  many.SetMaxRecordedErrors(10);
  while (many.Next().type != TokenType::end_of_file) {
  }
  EXPECT_EQ(many.errors().size(), 10u);
  EXPECT_EQ(many.error_count(), 1000u);
}

}  // namespace
}  // namespace htmldoc

namespace htmldoc {
namespace {

// Character views (the tree builder's setting) give the same runs as the copies in data.
TEST(TokenizerTest, CharacterViewsMatchTheCopiedRuns) {
  // Longer than the 65,536 bytes after which a run may be cut, so the places of the cuts are
  // compared as well.
  const std::string long_text(70000, 'x');
  const std::string inputs[] = {
      "a<b",
      "a < b",
      "x&amp;y z",
      "&lt;a",
      "a\r\nb\rc",
      std::string("a\0b", 3),
      "<p>t</p>",
      "a<!--c-->b",
      "a</ b",
      "a<",
      "\xC3\xA9" + long_text + "\xE2\x82\xAC",
      "a<![CDATA[b]]>c",
      "<textarea>a&amp;b\r\n</textarea>x",
  };
  for (const std::string& input : inputs) {
    const auto runs = [&input](bool views) {
      Tokenizer tokenizer(input);
      tokenizer.SetCharacterViews(views);
      std::vector<std::string> out;
      for (const Token* token = &tokenizer.Next(); token->type != TokenType::end_of_file;
           token = &tokenizer.Next()) {
        if (token->type == TokenType::character) {
          // The text is copied into a string of its own before Next is called again, so the two
          // lists can be compared after both tokenizers are gone.
          out.emplace_back(views ? token->text : token->data);
        } else {
          out.push_back(Describe(*token));
        }
        // Switching to rcdata, as a tree builder does for this tag, has the two settings compared
        // in that state too.
        if (token->type == TokenType::start_tag && token->name == "textarea") {
          tokenizer.SetState(TokenizerState::rcdata);
        }
      }
      return out;
    };
    // Only the first 40 bytes are printed, since one of the inputs is over 70,000 bytes long.
    EXPECT_EQ(runs(true), runs(false)) << input.substr(0, 40);
  }
}

}  // namespace
}  // namespace htmldoc
