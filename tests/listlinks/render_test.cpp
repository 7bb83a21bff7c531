// listlinks --render as a user runs it: the document the browser builds, listed from a shell
// without any display (no DISPLAY, no WAYLAND_DISPLAY), with its output streams and exit status.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run_listlinks.h"
#include "tests/support/loopback_servers.h"

namespace {

using listlinks_testing::Result;

// The page's links are one written, one a script adds, and one whose address the base changes.
constexpr const char* kScriptPage = R"(<!DOCTYPE html>
<html><head><base href="/base/"><title>t</title></head><body>
<a href="written.html">w</a>
<script>
const a = document.createElement('a');
a.href = 'scripted.html';
document.body.append(a);
document.body.append(Object.assign(document.createElement('img'), {src: '/top.png'}));
</script>
</body></html>)";

class RenderTest : public listlinks_testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    server_.server().Get("/dir/page.html", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(kScriptPage, "text/html");
    });
    server_.server().Get("/none.html", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<p>nothing</p><script>document.title = 'x';</script>", "text/html");
    });
    server_.Start();
  }

  // Runs listlinks with no display variables at all, as over ssh on a server; or in the test's
  // environment, which under xvfb-run has a display.
  Result Run(const std::vector<std::string>& arguments, bool without_display = true) {
    return listlinks_testing::RunListLinks(
        arguments, WriteFile("stdin", ""), dir_, std::nullopt,
        without_display ? std::vector<std::string>{"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY"}
                        : std::vector<std::string>{});
  }

  testing_servers::HttpServer server_;
};

TEST_F(RenderTest, ListsTheLinksAScriptAddsWithoutAnyDisplay) {
  const std::string page = server_.Url("/dir/page.html");
  const std::string base = server_.Url("/base/");
  struct Row {
    std::vector<std::string> options;
    std::string out;
  };
  const Row rows[] = {
      {{}, "written.html\nscripted.html\n/top.png\n"},
      {{"--expand"},
       base + "written.html\n" + base + "scripted.html\n" + server_.Url("/top.png\n")},
      // As the window's AbsoluteURL: against the address as given, not the document's base.
      {{"-a"},
       server_.Url("/dir/written.html\n") + server_.Url("/dir/scripted.html\n") +
           server_.Url("/top.png\n")},
  };
  for (const bool without_display : {true, false}) {
    for (const Row& row : rows) {
      std::vector<std::string> arguments = {"--render"};
      arguments.insert(arguments.end(), row.options.begin(), row.options.end());
      arguments.push_back(page);
      SCOPED_TRACE(arguments[1] + (without_display ? " without a display" : " with one"));
      const Result r = Run(arguments, without_display);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, row.out);
      EXPECT_EQ(r.err, "");
    }
  }
}

TEST_F(RenderTest, FailuresGiveTheReasonAndTheExitStatus) {
  const testing_servers::RefusingPort refusing;
  struct Row {
    std::vector<std::string> arguments;
    int status;
    std::string err_start;
  };
  const Row rows[] = {
      {{"--render", server_.Url("/none.html")}, 1, "リンク情報なし\n"},
      {{"--render", refusing.Url("/")}, 2, "listlinks: cannot load " + refusing.Url("/") + ": "},
      // A port WebKit keeps closed to web pages, without a failure of its own.
      {{"--render", "http://127.0.0.1:1/"},
       2,
       "listlinks: cannot load http://127.0.0.1:1/: WebKit did not load the address: it does "
       "not connect to port 1"},
      {{"--render", "page.html"}, 2, "listlinks: --render needs a page ADDRESS"},
      {{"--render", "--max-size", "1M", server_.Url("/none.html")},
       2,
       "listlinks: --max-size does not apply to --render"},
      {{"--expand", server_.Url("/none.html")}, 2, "listlinks: --expand needs --render"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments.back());
    const Result r = Run(row.arguments);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(row.err_start, 0), 0u) << r.err;
  }
}

}  // namespace
