// html5lib encoding data: "#data" (the document's bytes) then "#encoding" (the encoding a
// browser ends up with when nothing outside the document names one, windows-1252 by default).
// What we compare: the encoding our decision finds declared in the document (byte order mark,
// <meta>), else windows-1252.
#include <fstream>
#include <sstream>
#include <string>

#include "htmldoc/encoding/encoding.h"
#include "runner_common.h"
#include "textutil/ascii.h"

namespace runner {
namespace {

struct EncodingCase {
  std::string data;
  std::string encoding;
};

// The cases of one file; a section's text is its lines without the last newline.
std::vector<EncodingCase> ReadCases(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string text = buffer.str();
  std::vector<EncodingCase> cases;
  constexpr std::string_view kData = "#data\n";
  constexpr std::string_view kEncoding = "\n#encoding\n";
  std::size_t at = text.find(kData);
  while (at != std::string::npos) {
    const std::size_t data_begin = at + kData.size();
    const std::size_t data_end = text.find(kEncoding, data_begin);
    if (data_end == std::string::npos) break;
    const std::size_t name_begin = data_end + kEncoding.size();
    std::size_t name_end = text.find('\n', name_begin);
    if (name_end == std::string::npos) name_end = text.size();
    cases.push_back({text.substr(data_begin, data_end - data_begin),
                     text.substr(name_begin, name_end - name_begin)});
    at = text.find(kData, name_end);
  }
  return cases;
}

}  // namespace

void RunEncodingTests(const std::filesystem::path& folder, Tally& tally) {
  for (const auto& path : DataFiles(folder, ".dat")) {
    const std::string file = path.filename().string();
    const auto cases = ReadCases(path);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const int number = static_cast<int>(i) + 1;
      if (!tally.ShouldRun(file, number)) continue;
      const std::string_view found =
          htmldoc::DeclaredEncoding(cases[i].data, "text/html").value_or("windows-1252");
      // Names compare without regard to case ("Windows-1252", "iso-8859-2").
      const std::string expected = textutil::AsciiLowercase(cases[i].encoding);
      const std::string actual = textutil::AsciiLowercase(found);
      if (expected == actual) {
        tally.Pass();
      } else {
        tally.Fail(file, number, FirstDifference(expected, actual));
      }
    }
  }
}

}  // namespace runner
