// The download's request options as the server sees them: one row an option set, against a real
// server on 127.0.0.1 that answers with a page naming what it received.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "run_listlinks.h"
#include "tests/support/loopback_servers.h"
#include "tests/support/read_file.h"

namespace {

using listlinks_testing::Result;

// What the server received of one request.
struct Seen {
  // These fields are filled by position, both in the handler and in the table of the first test,
  // so their order must match there. A header the request lacks is stored as an empty string, so
  // an expected "" also means the header was not sent.
  std::string user_agent;
  std::string accept;
  std::string cookie;
  std::string extra;  // X-Extra
};

// Gives each test a real server with one page and remembers the headers of the latest request for
// it. The handler runs on a thread of the server while the test waits for listlinks, so seen_ is
// touched only with mutex_ held.
class RequestOptionsTest : public listlinks_testing::FolderTest {
 protected:
  // The route is registered before Start(), so the server knows the page from its first request
  // on.
  void SetUp() override {
    FolderTest::SetUp();
    server_.server().Get("/page.htm", [this](const httplib::Request& q, httplib::Response& r) {
      {
        // The inner block ends the lock before the response is built; only the copy into seen_
        // needs it.
        std::lock_guard lock(mutex_);
        seen_ = {q.get_header_value("User-Agent"), q.get_header_value("Accept"),
                 q.get_header_value("Cookie"), q.get_header_value("X-Extra")};
      }
      // Sent with every answer, though only the cookie jar test looks for it. It arrives after the
      // request's own headers were read, so it cannot show up in the seen_ of that same request.
      r.set_header("Set-Cookie", "given=by-server; Path=/");
      r.set_content("<a href=x.htm>", "text/html");
    });
    server_.Start();
  }

  // Takes the options by value, so adding the address at the end leaves the caller's table row as
  // it was.
  Result Run(std::vector<std::string> arguments) {
    arguments.push_back(server_.Url("/page.htm"));
    return listlinks_testing::RunListLinks(arguments, WriteFile("stdin", ""), dir_);
  }

  // Hands out a copy, so a test can compare the fields without holding the lock.
  Seen seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

  testing_servers::HttpServer server_;
  std::mutex mutex_;
  Seen seen_;
};

TEST_F(RequestOptionsTest, TheServerSeesWhatTheOptionsSay) {
  const std::string default_agent = "Mozilla/3.0 (compatible; Indy Library)";
  const struct {
    const char* what;
    std::vector<std::string> options;
    Seen expected;
  } rows[] = {
      {"no option: the usual request", {}, {default_agent, "text/html, */*", "", ""}},
      {"a header of its own",
       {"--header", "X-Extra: one two"},
       {default_agent, "text/html, */*", "", "one two"}},
      {"a header named as a usual one takes its place",
       {"--header=accept: text/html", "--header", "X-Extra:x"},
       {default_agent, "text/html", "", "x"}},
      {"the user agent", {"--user-agent", "links/1.0"}, {"links/1.0", "text/html, */*", "", ""}},
      {"a User-Agent header", {"--header", "User-Agent: h/2"}, {"h/2", "text/html, */*", "", ""}},
      {"cookies", {"--cookie", "a=1; b=2"}, {default_agent, "text/html, */*", "a=1; b=2", ""}},
      {"a Cookie header",
       {"--header", "Cookie: c=3"},
       {default_agent, "text/html, */*", "c=3", ""}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const Result r = Run(row.options);
    EXPECT_EQ(r.status, 0) << r.err;
    // The page's single link shows that this run was answered; seen_ alone would not, as it keeps
    // the previous row's values until a new request comes.
    EXPECT_EQ(r.out, "x.htm\n");
    const Seen got = seen();
    EXPECT_EQ(got.user_agent, row.expected.user_agent);
    EXPECT_EQ(got.accept, row.expected.accept);
    EXPECT_EQ(got.cookie, row.expected.cookie);
    EXPECT_EQ(got.extra, row.expected.extra);
  }
}

// The jar is read before the download and holds the server's cookie after it.
TEST_F(RequestOptionsTest, ACookieJarIsReadAndWritten) {
  // Tab-separated fields, the last two being the cookie's name and value. The 0 before them is the
  // expiry, which marks a session cookie; it has to survive the rewrite of the jar all the same.
  const std::string jar = WriteFile(
      "jar.txt", "# Netscape HTTP Cookie File\n127.0.0.1\tFALSE\t/\tFALSE\t0\tkept\tfrom-jar\n");
  Result r = Run({"--cookie-jar", jar});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(seen().cookie, "kept=from-jar");
  const std::string written = test_files::ReadFile(jar);
  // Matches just the name and value at the end of a jar line, so the check does not depend on how
  // the fields before them are written.
  EXPECT_NE(written.find("\tkept\tfrom-jar"), std::string::npos) << written;
  EXPECT_NE(written.find("\tgiven\tby-server"), std::string::npos) << written;
  // A jar that does not exist yet is made.
  const std::string fresh = (dir_ / "fresh.txt").string();
  r = Run({"--cookie-jar=" + fresh});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(test_files::ReadFile(fresh).find("\tgiven\tby-server"), std::string::npos);
}

// A proxy gets the request in absolute form; without --proxy the environment's is not used,
// with --proxy-from-env it is.
TEST_F(RequestOptionsTest, AProxyOnlyWhenAskedFor) {
  const auto proxy = testing_servers::PageProxy("<a href=proxy.htm>");
  const std::string proxy_address = "http://127.0.0.1:" + std::to_string(proxy->port());
  // Port 1 refuses: only a request through the proxy can succeed.
  const std::string page = "http://127.0.0.1:1/through.htm";
  // These runs bypass Run(), which would add the address of server_ and passes no environment.
  const std::string stdin_path = WriteFile("stdin", "");
  Result r = listlinks_testing::RunListLinks({"--proxy", proxy_address, page}, stdin_path, dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "proxy.htm\n");
  // An ASSERT, because the next check indexes the first request.
  ASSERT_EQ(proxy->requests().size(), 1u);
  EXPECT_EQ(proxy->requests()[0].rfind("GET " + page + " HTTP/1.1\r\n", 0), 0u)
      << proxy->requests()[0];

  // The environment names the proxy but no option asks for it, so the run must fail and the
  // proxy's count must stay at 1.
  r = listlinks_testing::RunListLinks({"--timeout", "5", page}, stdin_path, dir_, std::nullopt,
                                      {"http_proxy=" + proxy_address});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(proxy->requests().size(), 1u);
  r = listlinks_testing::RunListLinks({"--proxy-from-env", page}, stdin_path, dir_, std::nullopt,
                                      {"http_proxy=" + proxy_address});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "proxy.htm\n");
  EXPECT_EQ(proxy->requests().size(), 2u);
}

TEST_F(RequestOptionsTest, BadRequestOptionsAreUsageErrors) {
  const struct {
    std::vector<std::string> arguments;
    // The text after the "listlinks: " prefix, without its line end; the check below adds both.
    std::string message;
  } rows[] = {
      {{"--header", "no colon"}, "--header needs 'Name: value', not \"no colon\""},
      {{"--header", ": value"}, "--header needs 'Name: value', not \": value\""},
      {{"--header", "Bad Name: v"}, "--header needs 'Name: value', not \"Bad Name: v\""},
      {{"--header", "X: a\r\nInjected: b"}, "--header may not hold a line break"},
      {{"--cookie", "a=1\nX: y"}, "--cookie may not hold a line break"},
      {{"--user-agent", "u\r\n"}, "--user-agent may not hold a line break"},
      {{"--proxy", "http://127.0.0.1:9", "--proxy-from-env"},
       "--proxy and --proxy-from-env exclude each other"},
      {{"--render", "--cookie-jar", "jar.txt"},
       "--cookie-jar does not apply to --render (the browser keeps cookies in memory only); "
       "--cookie gives it cookies"},
      {{"--render", "--header", "X: a\nY: b"}, "--header may not hold a line break"},
      // The cookies come from one place, with or without --render.
      {{"--cookie", "a=1", "--header", "Cookie: b=2"},
       "--cookie and --header 'Cookie: ...' exclude each other (give the cookies with --cookie)"},
      {{"--render", "--header", "cookie: b=2", "--cookie", "a=1"},
       "--cookie and --header 'Cookie: ...' exclude each other (give the cookies with --cookie)"},
      {{"--cookie-jar", "jar.txt", "--header", "Cookie: b=2"},
       "--cookie-jar and --header 'Cookie: ...' exclude each other (give the cookies with "
       "--cookie)"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> arguments = row.arguments;
    // Loading this address would end with status 2 as well, so the status alone does not prove
    // that the options were refused; the message does.
    arguments.push_back("http://127.0.0.1:1/");
    const Result r = listlinks_testing::RunListLinks(arguments, WriteFile("stdin", ""), dir_);
    EXPECT_EQ(r.status, 2) << row.message;
    // The line break after the message makes the whole first line of the error output match, while
    // more lines may follow it.
    EXPECT_EQ(r.err.rfind("listlinks: " + row.message + "\n", 0), 0u) << r.err;
  }
}

}  // namespace
