// The URL Standard's tests of percent-encoding in a document's encoding
// (url-tests/percent-encoding.json, from web-platform-tests): each input as the query of a
// special URL, parsed with the encoder QueryEncodingFor gives, holds the output of its encoding.
#include <gtest/gtest.h>
#include <simdjson.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "htmldoc/encoding/encoding.h"
#include "tests/support/read_file.h"
#include "weburl/url.h"

namespace htmldoc {
namespace {

struct PercentEncodingCase {
  std::string encoding;  // a label
  std::string input;
  std::string output;
};

std::vector<PercentEncodingCase> ReadCases() {
  const std::string json = test_files::ReadFile(std::string(URL_TESTS) + "/percent-encoding.json");
  simdjson::dom::parser parser;
  simdjson::dom::array tests;
  if (parser.parse(json).get(tests) != simdjson::SUCCESS) {
    throw std::runtime_error("percent-encoding.json is not a JSON array");
  }
  std::vector<PercentEncodingCase> cases;
  for (const simdjson::dom::element test : tests) {
    simdjson::dom::object object;
    if (test.get(object) != simdjson::SUCCESS) continue;  // a comment
    std::string_view input;
    simdjson::dom::object outputs;
    if (object["input"].get(input) != simdjson::SUCCESS ||
        object["output"].get(outputs) != simdjson::SUCCESS) {
      throw std::runtime_error("a test without input and output");
    }
    for (const simdjson::dom::key_value_pair field : outputs) {
      std::string_view output;
      if (field.value.get(output) != simdjson::SUCCESS) throw std::runtime_error("bad output");
      cases.push_back({std::string(field.key), std::string(input), std::string(output)});
    }
  }
  return cases;
}

// As the tests' own page does: the input in the query and the fragment of an anchor's address;
// only the query takes the document's encoding. (One test over the file's rows: the file is read
// when the test runs, not while tests are registered.)
TEST(PercentEncoding, QueryInTheDocumentsEncoding) {
  const std::vector<PercentEncodingCase> cases = ReadCases();
  ASSERT_GT(cases.size(), 10u);
  for (const PercentEncodingCase& c : cases) {
    const std::unique_ptr<weburl::QueryEncoding> encoding = QueryEncodingFor(c.encoding);
    const std::optional<weburl::Url> url = weburl::Parse(
        "https://doesnotmatter.invalid/?" + c.input + "#" + c.input, nullptr, encoding.get());
    ASSERT_TRUE(url.has_value()) << c.input;
    EXPECT_EQ(url->query, c.output) << c.encoding << ": " << c.input;
  }
}

}  // namespace
}  // namespace htmldoc
