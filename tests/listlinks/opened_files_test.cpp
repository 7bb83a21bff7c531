// A page in a legacy encoding is decoded, and its queries encoded, from tables inside listlinks:
// under strace, the program opens no file but the page (no character set converter, no second C
// library), in every encoding with an index of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "run_listlinks.h"
#include "tests/support/read_file.h"

namespace {

using listlinks_testing::Quote;

class OpenedFilesTest : public listlinks_testing::FolderTest {};

// The file names of the open and openat calls of a strace log.
std::vector<std::string> OpenedFiles(const std::string& log) {
  std::vector<std::string> files;
  std::istringstream lines(log);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("open") == std::string::npos) continue;
    const std::size_t quote = line.find('"');
    if (quote == std::string::npos) continue;
    files.push_back(line.substr(quote + 1, line.find('"', quote + 1) - quote - 1));
  }
  return files;
}

TEST_F(OpenedFilesTest, ALegacyPageOpensOnlyItself) {
  if (!LISTLINKS_STATIC) {
    GTEST_SKIP() << "listlinks is linked dynamically in this build (sanitizers), and LeakSanitizer "
                    "does not run under strace";
  }
  const std::string log = (dir_ / "strace.log").string();
  if (std::system(("strace -f -o " + Quote(log) + " true >/dev/null 2>&1").c_str()) != 0) {
    GTEST_SKIP() << "strace cannot trace here (not installed, or ptrace not permitted)";
  }
  constexpr const char* kEncodings[] = {
      "IBM866",       "ISO-8859-2",   "ISO-8859-3",     "ISO-8859-4",     "ISO-8859-5",
      "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-8",     "ISO-8859-8-I",   "ISO-8859-10",
      "ISO-8859-13",  "ISO-8859-14",  "ISO-8859-15",    "ISO-8859-16",    "KOI8-R",
      "KOI8-U",       "macintosh",    "windows-874",    "windows-1250",   "windows-1251",
      "windows-1252", "windows-1253", "windows-1254",   "windows-1255",   "windows-1256",
      "windows-1257", "windows-1258", "x-mac-cyrillic", "x-user-defined", "GBK",
      "gb18030",      "Big5",         "EUC-JP",         "ISO-2022-JP",    "Shift_JIS",
      "EUC-KR"};
  for (const char* encoding : kEncodings) {
    // Text and a query beyond ASCII (ISO-2022-JP's in JIS X 0208), which the encoder writes.
    const std::string page = WriteFile(
        "page.html", std::string("<meta charset=") + encoding +
                         "><a href='x.htm?q=\xA4\xA2\xB0\xA1\xE9\x81\x30\x81\x30\x1B$B$\"\x1B(B'>"
                         "\xA4\xA2\xB0\xA1</a>");
    const int status = std::system(("strace -f -e trace=open,openat -o " + Quote(log) + " " +
                                    Quote(LISTLINKS_PATH) + " " + Quote(page) + " >/dev/null")
                                       .c_str());
    EXPECT_EQ(status, 0) << encoding;
    const std::vector<std::string> files = OpenedFiles(test_files::ReadFile(log));
    EXPECT_EQ(files, std::vector<std::string>{page}) << encoding;
  }
}

}  // namespace
