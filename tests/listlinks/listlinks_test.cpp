// listlinks as a user runs it: the built program, its output streams and its exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "run_listlinks.h"
#include "tests/support/loopback_servers.h"
#include "tests/support/read_file.h"

namespace {

using listlinks_testing::Result;

class ListLinksTest : public listlinks_testing::FolderTest {
 protected:
  Result Run(const std::vector<std::string>& arguments, const std::string& input = "") {
    return listlinks_testing::RunListLinks(arguments, WriteFile("stdin", input), dir_);
  }
};

TEST_F(ListLinksTest, DownloadsAndListsWithExitStatus) {
  testing_servers::HttpServer server;
  server.server().Get("/a/page.htm", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("<img src=i.png><a href=x.htm></a><a href=x.htm></a><a href=#f></a>",
                  "text/html");
  });
  server.server().Get("/none", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("<p>nothing", "text/html");
  });
  server.Start();
  const std::string page = server.Url("/a/page.htm");

  Result r = Run({page});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "i.png\nx.htm\n");
  r = Run({"-a", page});
  EXPECT_EQ(r.out, server.Url("/a/i.png") + "\n" + server.Url("/a/x.htm") + "\n");
  r = Run({server.Url("/none")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "リンク情報なし\n");
  r = Run({"--timeout", "5", server.Url("/missing")});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("listlinks: cannot download " + server.Url("/missing") + ": ", 0), 0u)
      << r.err;
}

// An address goes to listlinks-download, installed in ../libexec/listlinks from listlinks' own
// file: a listlinks copied elsewhere alone says so for an address, and still lists files.
TEST_F(ListLinksTest, WithoutItsDownloaderAnAddressFails) {
  const std::filesystem::path alone = dir_ / "bin" / "listlinks";
  std::filesystem::create_directories(alone.parent_path());
  std::filesystem::copy_file(LISTLINKS_PATH, alone);
  const testing_servers::RefusingPort port;
  const std::string stdin_path = WriteFile("stdin", "");
  Result r = listlinks_testing::RunListLinks({port.Url("/")}, stdin_path, dir_, std::nullopt, {},
                                             alone.string());
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "listlinks: cannot download " + port.Url("/") + ": cannot run " +
                       (dir_ / "libexec/listlinks/listlinks-download").string() +
                       ": No such file or directory\n");
  r = listlinks_testing::RunListLinks({WriteFile("page.html", "<a href=x>")}, stdin_path, dir_,
                                      std::nullopt, {}, alone.string());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "x\n");
}

TEST_F(ListLinksTest, FilesStandardInputAndBase) {
  const std::string file = WriteFile("page.html", "<a href='\xC3\xA9.htm'>é</a><a href=x.cgi>");
  Result r = Run({file});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\xC3\xA9.htm\n");
  r = Run({"-"}, "<frame src=../f.htm><body background=bg.png>");
  EXPECT_EQ(r.out, "bg.png\n");  // a frame outside a frameset is dropped by the parser
  r = Run({"--base", "http://host/a/b/", "-a", "-"}, "<a href=../up.htm><a href=/root.htm>");
  EXPECT_EQ(r.out, "http://host/a/up.htm\nhttp://host/root.htm\n");
  // Absolute links are written as URLs: a space as %20, a host lowered; "mailto:" keeps its
  // text; the plain output keeps the attribute's.
  r = Run({"--base", "http://Host/a b/", "-a", "-"},
          "<a href='x y.htm'><a href='http://h/q?a b'><a href='mailto:a b'><a href='x%20y.htm'>");
  EXPECT_EQ(r.out, "http://host/a%20b/x%20y.htm\nhttp://h/q?a%20b\nmailto:a b\n");
  r = Run({"--base", "http://Host/a b/", "-"}, "<a href='x y.htm'>");
  EXPECT_EQ(r.out, "x y.htm\n");
  r = Run({"-a", "-"}, "<a href=rel.htm>");  // no address to resolve against
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("--absolute with standard input needs --base ADDRESS"), std::string::npos);
  r = Run({(dir_ / "absent.html").string()});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("listlinks: cannot read "), std::string::npos);
}

// The multi-byte character sets, decoded from the indexes built into listlinks.
TEST_F(ListLinksTest, MultiByteCharacterSets) {
  struct Row {
    const char* name;
    std::string page;
    std::string out;
  };
  const Row rows[] = {
      {"Shift_JIS", "<meta charset=shift_jis><a href='\x83\x8A\x83\x93\x83\x4E.htm'>",
       "\xE3\x83\xAA\xE3\x83\xB3\xE3\x82\xAF.htm\n"},  // リンク
      {"EUC-KR", "<meta charset=euc-kr><a href='\xB0\xA1.htm'>", "\xEA\xB0\x80.htm\n"},  // 가
      {"gb18030", "<meta charset=gb18030><a href='\x81\x30\x81\x30.htm'>",
       "\xC2\x80.htm\n"},  // U+0080
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const Result r = Run({WriteFile("page.html", row.page)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, row.out);
  }
}

// A file large enough for the heap pages to be faulted in on a second thread while it is parsed:
// the listing is the same as ever.
TEST_F(ListLinksTest, LargeFile) {
  std::string page = "<!DOCTYPE html><body>";
  std::string expected;
  for (int i = 0; page.size() < 3 * 1024 * 1024; ++i) {
    const std::string link = "/articles/" + std::to_string(i % 40000) + ".html";
    page +=
        "<div class=item><a href=\"" + link + "\">article " + std::to_string(i) + "</a></div>\n";
    if (i < 40000) expected += link + "\n";
  }
  const Result r = Run({WriteFile("large.html", page)});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out == expected) << r.out.size() << " bytes listed, " << expected.size()
                                 << " expected";
}

TEST_F(ListLinksTest, ArgumentsHelpAndVersion) {
  for (const std::vector<std::string>& bad :
       std::vector<std::vector<std::string>>{{},
                                             {"--bogus", "x"},
                                             {"--timeout", "0", "x"},
                                             {"--timeout", "ten", "x"},
                                             {"--max-time", "0", "x"},
                                             {"--max-time=1.5", "x"},
                                             {"--max-time"},
                                             {"--base"},
                                             {"--base", "", "-"},
                                             {"--base=", "-"},
                                             {"--base", "host/dir/", "-"},
                                             {"--base", "http:", "-"},
                                             {"--kinds=some", "x"},
                                             {"--kinds"}}) {
    const Result r = Run(bad);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("usage: listlinks"), std::string::npos) << r.err;
  }
  Result r = Run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("usage: listlinks"), std::string::npos);
  // A long address is cut in the message: its first 200 characters, then "…".
  const std::string long_name(249, 'n');  // a file name, at most 255 bytes
  r = Run({"--base", "http://h/", "\xC3\xA9" + long_name});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "listlinks: cannot read \xC3\xA9" + long_name.substr(0, 199) +
                       "…: No such file or directory\n");
  r = Run({"--version"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("listlinks ", 0), 0u);
}

// The options that --help explains are the ones the man page's OPTIONS section has an entry for.
TEST_F(ListLinksTest, TheHelpAndTheManPageNameTheSameOptions) {
  const Result help = Run({"--help"});
  ASSERT_EQ(help.status, 0);
  const auto options = [](const std::string& text, const std::regex& line) {
    std::set<std::string> names;
    std::istringstream lines(text);
    const std::regex name(R"(--[a-z][a-z-]*)");
    for (std::string entry; std::getline(lines, entry);) {
      if (!std::regex_search(entry, line)) continue;
      for (auto it = std::sregex_iterator(entry.begin(), entry.end(), name);
           it != std::sregex_iterator(); ++it) {
        names.insert(it->str());
      }
    }
    return names;
  };
  std::string page = test_files::ReadFile(LISTLINKS_MAN_PAGE);
  page = page.substr(page.find("\n.SH OPTIONS"));
  page = page.substr(0, page.find("\n.SH ", 1));
  std::string man;
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page.compare(i, 2, "\\-") == 0) continue;  // groff's "\-" is a "-"
    man += page[i];
  }
  EXPECT_EQ(options(help.out, std::regex("^  +-")), options(man, std::regex(R"(^\.(B|BI|BR) )")));
}

}  // namespace
