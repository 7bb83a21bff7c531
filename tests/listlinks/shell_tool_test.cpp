// listlinks as a shell tool: lost output is an error, sources have a size limit, a file's links
// resolve against its file: address, and a private certificate authority can be trusted.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_listlinks.h"
#include "tests/support/loopback_servers.h"

namespace {

using listlinks_testing::Quote;
using listlinks_testing::Result;
using test_files::ReadFile;

class ShellToolTest : public listlinks_testing::FolderTest {
 protected:
  Result Run(const std::vector<std::string>& arguments,
             const std::vector<std::string>& environment = {}) {
    return listlinks_testing::RunListLinks(arguments, WriteFile("stdin", ""), dir_, 60,
                                           environment);
  }

  // A page whose listing is far larger than a pipe's buffer.
  std::string LargePage() {
    std::string page;
    for (int i = 0; i < 100'000; ++i) page += "<a href=/page/" + std::to_string(i) + ".html>";
    return WriteFile("large.html", page);
  }

  // Runs a shell command line (listlinks is $L); its exit status.
  int Shell(const std::string& line) {
    const std::string command =
        "L=" + Quote(LISTLINKS_PATH) + "; cd " + Quote(dir_.string()) + "; " + line;
    const int raw = std::system(("sh -c " + Quote(command)).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
};

TEST_F(ShellToolTest, LostOutputIsAnError) {
  const std::string page = LargePage();
  EXPECT_EQ(Shell("\"$L\" large.html >/dev/full 2>err; echo $? >status"), 0);
  EXPECT_EQ(ReadFile(dir_ / "status"), "2\n");
  EXPECT_EQ(ReadFile(dir_ / "err"), "listlinks: cannot write output: No space left on device\n");

  // A reader that leaves: with SIGPIPE ignored the write fails and says so...
  EXPECT_EQ(Shell("(trap '' PIPE; \"$L\" large.html 2>err; echo $? >status) | true"), 0);
  EXPECT_EQ(ReadFile(dir_ / "status"), "2\n");
  EXPECT_EQ(ReadFile(dir_ / "err"), "listlinks: cannot write output: Broken pipe\n");
  // ...and with SIGPIPE at its default the program ends quietly, as `| head` expects.
  EXPECT_EQ(Shell("(\"$L\" large.html 2>err; echo $? >status) | true"), 0);
  EXPECT_EQ(ReadFile(dir_ / "status"), std::to_string(128 + SIGPIPE) + "\n");
  EXPECT_EQ(ReadFile(dir_ / "err"), "");

  // The help text is output too.
  EXPECT_EQ(Shell("\"$L\" --help >/dev/full 2>err; echo $? >status"), 0);
  EXPECT_EQ(ReadFile(dir_ / "status"), "2\n");
}

TEST_F(ShellToolTest, SourcesHaveTheDownloadsSizeLimit) {
  const std::string small = WriteFile("small.html", "<a href=x>");  // 10 bytes
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  } rows[] = {
      {{"--max-size", "1K", "/dev/zero"},
       2,
       "listlinks: cannot read /dev/zero: the page is larger than the limit\n"},
      {{"--max-size=9", small},
       2,
       "listlinks: cannot read " + small + ": the page is larger than the limit\n"},
      {{"--max-size", "10", small}, 0, ""},
      {{"--max-size", "0", small}, 2, ""},
      {{"--max-size", "1T", small}, 2, ""},
  };
  for (const auto& row : rows) {
    const Result r = Run(row.arguments);
    EXPECT_EQ(r.status, row.status) << row.arguments[1];
    if (!row.err.empty()) {
      EXPECT_EQ(r.err, row.err);
    }
  }
  // Standard input, endless: the limit ends the reading.
  EXPECT_EQ(Shell("\"$L\" --max-size 64K - </dev/zero 2>err; echo $? >status"), 0);
  EXPECT_EQ(ReadFile(dir_ / "status"), "2\n");
  EXPECT_EQ(ReadFile(dir_ / "err"),
            "listlinks: cannot read -: the page is larger than the limit\n");
}

TEST_F(ShellToolTest, AFilesLinksResolveAgainstItsFileAddress) {
  std::filesystem::create_directories(dir_ / "a dir");
  WriteFile("a dir/page%1.html", "<a href=b/c.html></a><img src=../up.png><a href=http://h/x>");
  const std::string folder = "file://" + dir_.string();
  const std::string expected = folder + "/a%20dir/b/c.html\n" + folder + "/up.png\nhttp://h/x\n";
  // The same from the absolute path and from a relative one.
  EXPECT_EQ(Run({"-a", (dir_ / "a dir/page%1.html").string()}).out, expected);
  EXPECT_EQ(Shell("\"$L\" -a 'a dir/page%1.html' >out"), 0);
  EXPECT_EQ(ReadFile(dir_ / "out"), expected);
  // --base still wins.
  EXPECT_EQ(Run({"-a", "--base", "http://host/", (dir_ / "a dir/page%1.html").string()}).out,
            "http://host/b/c.html\nhttp://host/up.png\nhttp://h/x\n");
}

// A TLS server on 127.0.0.1 with a certificate of its own making, trusted through each way a
// user has of naming it.
TEST_F(ShellToolTest, APrivateCertificateAuthorityCanBeTrusted) {
  const auto certificate = testing_servers::MakeSelfSignedCertificate(dir_);
  ASSERT_TRUE(certificate) << "openssl is absent";
  const std::string& cert = certificate->cert;
  const auto hashed = dir_ / "hashed";
  std::filesystem::create_directories(hashed);
  std::filesystem::copy_file(cert, hashed / "private.pem");
  ASSERT_EQ(std::system(("openssl rehash " + Quote(hashed.string()) + " >/dev/null 2>&1").c_str()),
            0);

  testing_servers::HttpsServer server(cert.c_str(), certificate->key.c_str());
  ASSERT_TRUE(server.server().is_valid());
  server.server().Get("/", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("<a href=trusted.html>", "text/html");
  });
  server.Start();
  const std::string address = server.Url("/");

  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
  } trusted[] = {
      {"--cacert", {"--cacert", cert, address}, {}},
      {"SSL_CERT_FILE", {address}, {"SSL_CERT_FILE=" + cert}},
      {"SSL_CERT_DIR", {address}, {"SSL_CERT_DIR=" + hashed.string()}},
  };
  for (const auto& row : trusted) {
    const Result r = Run(row.arguments, row.environment);
    EXPECT_EQ(r.status, 0) << row.name << ": " << r.err;
    EXPECT_EQ(r.out, "trusted.html\n") << row.name;
  }
  // The system's authorities alone do not know it.
  const Result refused = Run({address});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("certificate"), std::string::npos) << refused.err;
}

}  // namespace
