// The cookie jar against a real server on 127.0.0.1: never written through a link or over what
// is not a jar, a jar that cannot be written failing the run, and with several sources every
// run's cookies kept, the later source's where two set the same one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "run_listlinks.h"
#include "tests/support/loopback_servers.h"
#include "tests/support/read_file.h"

namespace {

using listlinks_testing::Result;

constexpr int kPages = 8;

class CookieJarTest : public listlinks_testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    // Page N sets the cookie cN, and "shared" to N.
    server_.server().Get(R"(/set/(\d+)\.htm)", [](const httplib::Request& q, httplib::Response& r) {
      const std::string n = q.matches[1];
      r.set_header("Set-Cookie", "c" + n + "=v" + n + "; Path=/");
      r.headers.emplace("Set-Cookie", "shared=" + n + "; Path=/");
      r.set_content("<a href=x.htm>", "text/html");
    });
    server_.Start();
  }

  Result Run(std::vector<std::string> arguments, int pages) {
    for (int n = 1; n <= pages; ++n) arguments.push_back(Page(n));
    return listlinks_testing::RunListLinks(arguments, WriteFile("stdin", ""), dir_);
  }

  std::string Page(int n) { return server_.Url("/set/" + std::to_string(n) + ".htm"); }

  testing_servers::HttpServer server_;
};

// One source and several (--jobs 2): what is not a jar's place fails the run with the reason
// and leaves what is there as it was.
TEST_F(CookieJarTest, AJarThatCannotBeWrittenFailsTheRun) {
  const std::string precious = WriteFile("precious", "data\n");
  const std::filesystem::path link = dir_ / "link";
  std::filesystem::create_symlink(precious, link);
  const std::filesystem::path folder = dir_ / "folder";
  std::filesystem::create_directory(folder);
  const struct {
    const char* what;
    std::string jar;
    std::string reason;
  } rows[] = {
      {"a symbolic link", link.string(), "is a symbolic link"},
      {"a folder", folder.string(), "is not a regular file"},
      {"a missing folder", (dir_ / "none" / "jar").string(),
       "cannot write: No such file or directory"},
      {"a device", "/dev/full", "is not a regular file"},
      {"a file that is not a jar", precious, "is not a cookie file"},
  };
  for (const auto& row : rows) {
    for (const int pages : {1, 2}) {
      SCOPED_TRACE(std::string(row.what) + ", sources: " + std::to_string(pages));
      const Result r = Run({"--jobs", "2", "--cookie-jar", row.jar}, pages);
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find("listlinks: "), std::string::npos) << r.err;
      EXPECT_NE(r.err.find("cookie jar " + row.jar + ": " + row.reason), std::string::npos)
          << r.err;
      EXPECT_EQ(test_files::ReadFile(precious), "data\n");
      EXPECT_TRUE(std::filesystem::is_symlink(link));
      EXPECT_TRUE(std::filesystem::is_directory(folder));
      EXPECT_FALSE(std::filesystem::exists(dir_ / "none"));
    }
  }
  // Nothing is left beside the jars that were refused.
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"err", "folder", "link", "out", "precious", "stdin"}));
}

// Every run's cookies are kept, whichever ends first; the cookie of the jar no run changed
// too, and of the one every run set, the last source's.
TEST_F(CookieJarTest, SeveralSourcesKeepEveryCookie) {
  for (const char* jobs : {"1", "8"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    const std::string jar = WriteFile(
        "jar.txt", "# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\told\tkept\n");
    ::chmod(jar.c_str(), 0640);
    const Result r = Run({"--jobs", jobs, "--cookie-jar", jar}, kPages);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string written = test_files::ReadFile(jar);
    EXPECT_EQ(written.rfind("# Netscape HTTP Cookie File\n", 0), 0u) << written;
    EXPECT_NE(written.find("\told\tkept\n"), std::string::npos) << written;
    for (int n = 1; n <= kPages; ++n) {
      const std::string cookie = "\tc" + std::to_string(n) + "\tv" + std::to_string(n) + "\n";
      EXPECT_NE(written.find(cookie), std::string::npos) << cookie << written;
    }
    EXPECT_NE(written.find("\tshared\t" + std::to_string(kPages) + "\n"), std::string::npos)
        << written;
    EXPECT_EQ(written.find("\tshared\t1\n"), std::string::npos) << written;
    EXPECT_EQ(std::filesystem::status(jar).permissions(), std::filesystem::perms::owner_read |
                                                              std::filesystem::perms::owner_write |
                                                              std::filesystem::perms::group_read);
    // A second run sends them all back: the jar it read is whole.
    const Result again = Run({"--cookie-jar", jar}, 1);
    EXPECT_EQ(again.status, 0) << again.err;
  }
}

}  // namespace
