// listlinks --render as a user runs it: the document the browser builds, listed from a shell
// without any display (no DISPLAY, no WAYLAND_DISPLAY), with its output streams and exit status.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "run_listlinks.h"
#include "tests/support/loopback_servers.h"
#include "tests/support/settle_pages.h"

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

// Addresses the browser's own URL parser refuses: an invalid Punycode label (which our parser
// lets through as it stands), and an IPv6 host with text after it.
constexpr const char* kRefusedPage = R"(<!DOCTYPE html>
<html><head><title>t</title></head><body>
<a href="http://xn--a/" ping="http://xn--a/p">p</a><a href="http://[::1]x/">i</a>
<a href="ok.html">ok</a>
</body></html>)";

class RenderTest : public listlinks_testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    server_.server().Get("/dir/page.html", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(kScriptPage, "text/html");
    });
    server_.server().Get("/refused.html", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(kRefusedPage, "text/html");
    });
    server_.server().Get("/none.html", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<p>nothing</p><script>document.title = 'x';</script>", "text/html");
    });
    // A server's error pages with links of their own, one of them reached by a redirect.
    server_.server().Get("/gone.html", [](const httplib::Request&, httplib::Response& r) {
      r.status = 404;
      r.set_content("<a href=from-error-page.htm>e</a>", "text/html");
    });
    server_.server().Get("/to-broken", [](const httplib::Request&, httplib::Response& r) {
      r.set_redirect("/broken.txt");
    });
    server_.server().Get("/broken.txt", [](const httplib::Request&, httplib::Response& r) {
      r.status = 500;
      r.set_content("failed", "text/plain");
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
      // The browser's own expansion is what it follows.
      {{"--json"},
       "{\"url\":\"written.html\",\"element\":\"A\",\"attribute\":\"href\",\"kind\":\"hyperlink\","
       "\"value\":"
       "\"written.html\",\"resolved\":\"" +
           base +
           "written.html\",\"line\":null,\"column\":null}\n"
           "{\"url\":\"scripted.html\",\"element\":\"A\",\"attribute\":\"href\",\"kind\":"
           "\"hyperlink\",\"value\":"
           "\"scripted.html\",\"resolved\":\"" +
           base +
           "scripted.html\",\"line\":null,\"column\":null}\n"
           "{\"url\":\"/"
           "top.png\",\"element\":\"IMG\",\"attribute\":\"src\",\"kind\":\"resource\",\"value\":"
           "\"/top.png\",\"resolved\":\"" +
           server_.Url("/top.png") + "\",\"line\":null,\"column\":null}\n"},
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

// --json's resolved is the browser's answer, null where the browser's own parse fails, for the
// seven kinds and for every kind.
TEST_F(RenderTest, ResolvedIsNullWhereTheBrowsersParseFails) {
  const std::string page = server_.Url("/refused.html");
  const auto record = [](std::string_view attribute, std::string_view kind, std::string_view value,
                         std::string_view resolved) {
    return "{\"url\":\"" + std::string(value) + "\",\"element\":\"A\",\"attribute\":\"" +
           std::string(attribute) + "\",\"kind\":\"" + std::string(kind) + "\",\"value\":\"" +
           std::string(value) + "\",\"resolved\":" + std::string(resolved) +
           ",\"line\":null,\"column\":null}\n";
  };
  const std::string ok = "\"" + server_.Url("/ok.html") + "\"";
  struct Row {
    std::vector<std::string> options;
    std::string out;
  };
  const Row rows[] = {
      {{"--json"},
       record("href", "hyperlink", "http://xn--a/", "null") +
           record("href", "hyperlink", "http://[::1]x/", "null") +
           record("href", "hyperlink", "ok.html", ok)},
      {{"--json", "--kinds=all"},
       record("href", "hyperlink", "http://xn--a/", "null") +
           record("ping", "hyperlink", "http://xn--a/p", "null") +
           record("href", "hyperlink", "http://[::1]x/", "null") +
           record("href", "hyperlink", "ok.html", ok)},
  };
  for (const Row& row : rows) {
    std::vector<std::string> arguments = {"--render", "--settle", "0", "--settle-max", "0"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    arguments.push_back(page);
    SCOPED_TRACE(row.options.back());
    const Result r = Run(arguments);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, row.out);
  }
}

// The request options as the server sees the browser's request for the page: a header line,
// cookies and the user agent given, and without them the browser's own; a proxy only when
// asked for, the environment's only with --proxy-from-env.
TEST_F(RenderTest, RequestOptionsReachTheServer) {
  struct Seen {
    std::string user_agent, cookie, extra;
  };
  std::mutex mutex;
  Seen seen;
  testing_servers::HttpServer echo;
  echo.server().Get("/seen.html", [&](const httplib::Request& q, httplib::Response& r) {
    std::lock_guard lock(mutex);
    seen = {q.get_header_value("User-Agent"), q.get_header_value("Cookie"),
            q.get_header_value("X-Extra")};
    r.set_content("<a href=seen.htm>", "text/html");
  });
  echo.Start();
  const struct {
    std::vector<std::string> options;
    std::string agent_part, cookie, extra;
  } rows[] = {
      {{}, "AppleWebKit", "", ""},
      {{"--header", "X-Extra: given", "--cookie", "a=1; b=two", "--user-agent", "Lister/2"},
       "Lister/2",
       "a=1; b=two",
       "given"},
  };
  for (const auto& row : rows) {
    std::vector<std::string> arguments{"--render", "--settle", "0", "--settle-max", "0"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    arguments.push_back(echo.Url("/seen.html"));
    const Result r = Run(arguments);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "seen.htm\n");
    std::lock_guard lock(mutex);
    EXPECT_NE(seen.user_agent.find(row.agent_part), std::string::npos) << seen.user_agent;
    EXPECT_EQ(seen.cookie, row.cookie);
    EXPECT_EQ(seen.extra, row.extra);
  }

  const auto proxy = testing_servers::PageProxy("<a href=proxy.htm>");
  const std::string proxy_address = "http://127.0.0.1:" + std::to_string(proxy->port());
  // A port held by a socket that does not listen, so that nothing else takes it: a connection
  // to it is refused, and only a request through the proxy can succeed.
  const int holder = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in held{};
  held.sin_family = AF_INET;
  held.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof held;
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&held), length), 0);
  ASSERT_EQ(::getsockname(holder, reinterpret_cast<sockaddr*>(&held), &length), 0);
  const std::string page =
      "http://127.0.0.1:" + std::to_string(ntohs(held.sin_port)) + "/through.htm";
  const std::vector<std::string> quick{"--render", "--settle", "0", "--settle-max", "0"};
  const auto with = [&](std::vector<std::string> options) {
    options.insert(options.begin(), quick.begin(), quick.end());
    options.push_back(page);
    return options;
  };
  Result r = Run(with({"--proxy", proxy_address}));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "proxy.htm\n");
  ASSERT_EQ(proxy->requests().size(), 1u);
  EXPECT_EQ(proxy->requests()[0].rfind("GET " + page + " HTTP/1.1\r\n", 0), 0u)
      << proxy->requests()[0];
  const std::vector<std::string> environment{"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                             "http_proxy=" + proxy_address};
  r = listlinks_testing::RunListLinks(with({}), WriteFile("stdin", ""), dir_, std::nullopt,
                                      environment);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(proxy->requests().size(), 1u);
  r = listlinks_testing::RunListLinks(with({"--proxy-from-env"}), WriteFile("stdin", ""), dir_,
                                      std::nullopt, environment);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "proxy.htm\n");
  EXPECT_EQ(proxy->requests().size(), 2u);
  ::close(holder);
}

// Each header line either reaches the server on the page's request as given, or is refused
// before any page is asked for: none is replaced or dropped without a word. WebKit writes
// User-Agent and Cookie itself, so those go through its user agent and its cookies.
TEST_F(RenderTest, HeaderLinesReachThePagesRequestOrAreUsageErrors) {
  std::mutex mutex;
  httplib::Headers seen;
  int requests = 0;
  testing_servers::HttpServer echo;
  echo.server().Get("/seen.html", [&](const httplib::Request& q, httplib::Response& r) {
    std::lock_guard lock(mutex);
    seen = q.headers;
    ++requests;
    r.set_content("<a href=seen.htm>", "text/html");
  });
  echo.Start();
  const struct {
    std::vector<std::string> options;
    const char* name;
    std::string value;  // as the server sees it; empty: refused
  } rows[] = {
      {{"--header", "X-Extra: one two"}, "X-Extra", "one two"},
      {{"--header", "accept-language: ja"}, "Accept-Language", "ja"},
      {{"--header", "Referer: http://127.0.0.1/from.html"},
       "Referer",
       "http://127.0.0.1/from.html"},
      // The header line wins over --user-agent, as in the download.
      {{"--user-agent", "Lister/2", "--header", "User-Agent: Lister/3"}, "User-Agent", "Lister/3"},
      {{"--header", "Cookie: a=1; b=two"}, "Cookie", "a=1; b=two"},
      {{"--header", "Accept: text/html"}, "Accept", ""},
      {{"--header", "If-None-Match: \"e\""}, "If-None-Match", ""},
      {{"--header", "If-Modified-Since: Sat, 01 Jan 2000 00:00:00 GMT"}, "If-Modified-Since", ""},
      {{"--header", "If-Match: \"e\""}, "If-Match", ""},
      {{"--header", "If-Range: \"e\""}, "If-Range", ""},
      {{"--header", "If-Unmodified-Since: Sat, 01 Jan 2000 00:00:00 GMT"},
       "If-Unmodified-Since",
       ""},
      {{"--header", "sec-fetch-mode: cors"}, "Sec-Fetch-Mode", ""},
      {{"--header", "Sec-Fetch-Site: cross-site"}, "Sec-Fetch-Site", ""},
      {{"--header", "Sec-Fetch-Dest: iframe"}, "Sec-Fetch-Dest", ""},
      {{"--header", "Upgrade-Insecure-Requests: 0"}, "Upgrade-Insecure-Requests", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.options.back());
    std::vector<std::string> arguments{"--render", "--settle", "0", "--settle-max", "0"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    arguments.push_back(echo.Url("/seen.html"));
    const int requests_before = [&] {
      std::lock_guard lock(mutex);
      return requests;
    }();
    const Result r = Run(arguments);
    std::lock_guard lock(mutex);
    if (row.value.empty()) {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err.rfind("listlinks: --header '" + std::string(row.name) +
                                ": ...' does not apply to --render (the browser writes its own)\n",
                            0),
                0u)
          << r.err;
      EXPECT_EQ(requests, requests_before);
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "seen.htm\n");
    EXPECT_EQ(seen.count(row.name), 1u);
    const auto found = seen.find(row.name);
    EXPECT_EQ(found != seen.end() ? found->second : "", row.value);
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
      // The page's own status, after its redirects, as the download checks it; the page's
      // links are not listed, nor is a page of another kind than HTML an error of its own.
      {{"--render", server_.Url("/gone.html")},
       2,
       "listlinks: cannot load " + server_.Url("/gone.html") +
           ": the server answered with status 404\n"},
      {{"--render", server_.Url("/to-broken")},
       2,
       "listlinks: cannot load " + server_.Url("/to-broken") +
           ": the server answered with status 500\n"},
      {{"--render", "page.html"}, 2, "listlinks: --render needs a page ADDRESS"},
      {{"--render", "--max-size", "1M", server_.Url("/none.html")},
       2,
       "listlinks: --max-size does not apply to --render"},
      {{"--scroll", server_.Url("/none.html")}, 2, "listlinks: --scroll needs --render"},
      {{"--render", "--viewport", "0x900", server_.Url("/none.html")},
       2,
       "listlinks: --viewport needs WIDTHxHEIGHT"},
      {{"--render", "--settle", "-1", server_.Url("/none.html")},
       2,
       "listlinks: --settle needs a whole number of milliseconds"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments.back());
    const Result r = Run(row.arguments);
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind(row.err_start, 0), 0u) << r.err;
  }
}

// A page's own navigation to a scheme that is not followed, while the page is parsed, leaves the
// page whole: the links written after the script are listed too.
TEST_F(RenderTest, APagesNavigationToASchemeNotFollowedLeavesThePageWhole) {
  GTEST_SKIP() << "WebKitGTK 2.50 ends the page's load as soon as a script of the page asks "
                  "for a navigation while the page loads, before it asks whether to follow it "
                  "(and for file: without asking); the rest of the page is never parsed";
  const char* const targets[] = {"file:///etc/passwd", "ftp://127.0.0.1/x.html", "data:text/html,d",
                                 "mailto:someone@example.org"};
  testing_servers::HttpServer pages;
  for (const char* target : targets) {
    pages.server().Get("/leaves-for-" + std::string(target).substr(0, 3) + ".html",
                       [target](const httplib::Request&, httplib::Response& r) {
                         r.set_content(std::string("<a href=before.htm>b</a><script>"
                                                   "location.href = \"") +
                                           target + "\"</script><a href=after.htm>a</a>",
                                       "text/html");
                       });
  }
  pages.Start();
  for (const char* target : targets) {
    SCOPED_TRACE(target);
    const Result r =
        Run({"--render", pages.Url("/leaves-for-" + std::string(target).substr(0, 3) + ".html")});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "before.htm\nafter.htm\n");
  }
}

// Script-built pages of the kinds that draw their links after the load: after a fetch, after a
// timer, when an image comes into view, inside a shadow root, on reaching the bottom, and one that
// never stops changing.
class SettleTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    const auto page = [this](const std::string& path, std::string body) {
      server_.server().Get(path, [body](const httplib::Request&, httplib::Response& r) {
        r.set_header("Content-Security-Policy",
                     "default-src 'self'; script-src 'unsafe-inline'; style-src 'unsafe-inline'");
        r.set_content(body, "text/html");
      });
    };
    page("/fetch.html", R"(<a href="/static.html">s</a><script>
fetch('/data.json').then(r => r.json()).then(d => {
  for (const h of d) document.body.append(Object.assign(document.createElement('a'), {href: h}));
});</script>)");
    server_.server().Get("/data.json", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(R"(["/fetched-1.html", "/fetched-2.html"])", "application/json");
    });
    page("/late.html", R"(<a href="/static.html">s</a><script>
setTimeout(() => document.body.append(Object.assign(document.createElement('a'), {href: '/late.html'})), 1500);
</script>)");
    page("/seen.html", R"(<a href="/static.html">s</a><div style="height:200px"></div>
<img data-src="/seen.png" src="/placeholder.png" width=10 height=10><script>
new IntersectionObserver(entries => {
  for (const e of entries) if (e.isIntersecting) e.target.src = e.target.dataset.src;
}).observe(document.querySelector('img'));</script>)");
    page("/shadow.html",
         R"(<a href="/before.html">b</a><nav-bar><a href="/light.html">l</a></nav-bar>
<a href="/after.html">a</a><script>
customElements.define('nav-bar', class extends HTMLElement {
  constructor() {
    super();
    this.attachShadow({mode: 'open'}).innerHTML = '<a href="/in-shadow.html">i</a><slot></slot>';
  }
});</script>)");
    page("/bottom.html", R"(<a href="/static.html">s</a><div style="height:3000px"></div><script>
addEventListener('scroll', () => {
  if (scrollY + innerHeight >= document.documentElement.scrollHeight - 5 &&
      !document.getElementById('more')) {
    document.body.append(Object.assign(document.createElement('a'), {id: 'more', href: '/more.html'}));
  }
});</script>)");
    page("/endless.html", R"(<a href="/static.html">s</a><script>
let n = 0;
setInterval(() => document.body.append(
    Object.assign(document.createElement('a'), {href: '/tick' + n++ + '.html'})), 100);
</script>)");
  }
};

TEST_F(SettleTest, ListsWhatThePageDrawsAfterItsLoadWithTheOptionThatGovernsIt) {
  struct Row {
    std::string page;
    std::vector<std::string> options;
    std::string out;
  };
  const std::vector<std::string> at_load = {"--settle", "0", "--settle-max", "0"};
  const Row rows[] = {
      {"/fetch.html", {}, "/static.html\n/fetched-1.html\n/fetched-2.html\n"},
      {"/fetch.html", at_load, "/static.html\n"},
      // A one-shot timer is waited for, unless the listing reads the page at its load.
      {"/late.html", {}, "/static.html\n/late.html\n"},
      {"/late.html", at_load, "/static.html\n"},
      // 200 px down: in view in a desktop's viewport, not in the strip's.
      {"/seen.html", {}, "/static.html\n/seen.png\n"},
      {"/seen.html", {"--viewport", "384x73"}, "/static.html\n/placeholder.png\n"},
      {"/shadow.html", {}, "/before.html\n/light.html\n/after.html\n"},
      {"/shadow.html",
       {"--shadow-roots"},
       "/before.html\n/in-shadow.html\n/light.html\n/after.html\n"},
      {"/bottom.html", {}, "/static.html\n"},
      {"/bottom.html", {"--scroll"}, "/static.html\n/more.html\n"},
  };
  for (const Row& row : rows) {
    std::vector<std::string> arguments = {"--render"};
    arguments.insert(arguments.end(), row.options.begin(), row.options.end());
    arguments.push_back(server_.Url(row.page));
    SCOPED_TRACE(row.page + (row.options.empty() ? "" : " " + row.options[0]));
    const Result r = Run(arguments);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, row.out);
  }
}

// A page that never stops adding links is read at the bound, with the links it had by then.
TEST_F(SettleTest, APageThatNeverSettlesIsReadAtTheBound) {
  const Result r = Run({"--render", "--settle-max", "1500", server_.Url("/endless.html")});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out.rfind("/static.html\n/tick0.html\n", 0), 0u) << r.out;
  // Waited for the bound: ticks of 1.5 s and more.
  EXPECT_NE(r.out.find("/tick10.html\n"), std::string::npos);
}

// Pages that change after their load: what the listing reads (links added by one-shot timers, in
// shadow roots, in a box that scrolls), or only what it does not (a clock, a carousel, tickers).
class ChangingPagesTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    for (const auto& [path, body] : {std::pair{"/clock.html", settle_pages::kClock},
                                     std::pair{"/timers.html", settle_pages::kTimers},
                                     std::pair{"/shadow-roots.html", settle_pages::kShadowRoots},
                                     std::pair{"/inner-list.html", settle_pages::kInnerList},
                                     std::pair{"/lazy-images.html", settle_pages::kLazyImages}}) {
      server_.server().Get(path, [body](const httplib::Request&, httplib::Response& r) {
        r.set_header("Content-Security-Policy",
                     "default-src 'self'; script-src 'unsafe-inline'; style-src 'unsafe-inline'");
        r.set_content(body, "text/html");
      });
    }
  }

  struct Row {
    std::string page;
    std::vector<std::string> options;
    std::string out;
  };
  void Check(const std::vector<Row>& rows) {
    for (const Row& row : rows) {
      std::vector<std::string> arguments = {"--render"};
      arguments.insert(arguments.end(), row.options.begin(), row.options.end());
      arguments.push_back(server_.Url(row.page));
      std::string options;
      for (const std::string& option : row.options) options += " " + option;
      SCOPED_TRACE(row.page + options);
      const Result r = Run(arguments);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, row.out);
    }
  }
};

// A page that changes only what the listing does not read is read at the quiet time: were the
// wait held to the bound of ten minutes given here, the test's own time limit would end it.
TEST_F(ChangingPagesTest, AClockACarouselAndTickersDoNotHoldTheSettle) {
  Check({{"/clock.html", {"--settle-max", "600000"}, settle_pages::kClockLinks},
         {"/clock.html", {"--settle-max", "600000", "--kinds=all"}, settle_pages::kClockLinks}});
}

// One-shot timers of up to 5 s hold the settle until they have run; a longer one does not (the
// page's timer of 12 s, within the bound given).
TEST_F(ChangingPagesTest, OneShotTimersAreWaitedFor) {
  Check({{"/timers.html", {}, settle_pages::kTimersSettled},
         {"/timers.html", {"--settle-max", "60000"}, settle_pages::kTimersSettled},
         {"/timers.html", {"--settle", "0", "--settle-max", "0"}, settle_pages::kTimersAtLoad}});
}

// Links added to open shadow roots over 2 s hold the settle of a listing that reads them, however
// each root came to be.
TEST_F(ChangingPagesTest, ChangesInShadowRootsHoldTheSettle) {
  Check({{"/shadow-roots.html",
          {"--shadow-roots", "--settle", "1000"},
          settle_pages::ShadowRootsLinks()},
         {"/shadow-roots.html", {}, settle_pages::kShadowRootsLight}});
}

// --scroll scrolls an inner box as well as the page, each to its end, within its own bound: the
// settle's here would end the scroll of the page's 80 images after its first steps.
TEST_F(ChangingPagesTest, ScrollReachesTheEndOfEveryBox) {
  Check({{"/inner-list.html", {}, settle_pages::InnerListLinks(30)},
         {"/inner-list.html", {"--scroll"}, settle_pages::InnerListLinks(150)},
         {"/lazy-images.html",
          {"--scroll", "--settle-max", "1000"},
          settle_pages::LazyImagesLinks(80)}});
}

}  // namespace
