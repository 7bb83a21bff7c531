// Pages that work against the lister, in the real window with the real WebKit engine, against
// servers on 127.0.0.1: pages that never answer, dialogs, requests for a password, redirects to
// other schemes, and a page that takes more memory than the page process may have.
#include <gtest/gtest.h>
#include <gtkmm/messagedialog.h>

#include <string>
#include <vector>

#include "pagelinks/form1.h"
#include "pagelinks_test_support.h"

namespace pagelinks {
namespace {

using browser::WebBrowser;
namespace detail = browser::detail;

using gtk_testing::Click;
using gtk_testing::RunUntil;
using pagelinks_testing::Gate;
using pagelinks_testing::kAnswerLimit;
using pagelinks_testing::Lines;
using pagelinks_testing::PageServer;

class HostilePagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Page("/normal.html", R"(<a href="normal-link.html">n</a>)");
    form_.present();
    gtk_testing::RunPending();
  }

  std::string Url(const std::string& path) { return server_.Url(path); }
  std::string Memo() { return gtk_testing::MemoText(form_.Memo1); }
  void Run(const std::string& address) {
    form_.Edit1.set_text(address);
    Click(form_.Button1);
  }
  // A script's value in the page the strip holds.
  std::string InStrip(const char* script) {
    return detail::EvaluateScript(form_.WebBrowser1, script, kAnswerLimit);
  }

  PageServer server_;
  Gate gate_;  // opens before the server stops
  TForm1 form_;
};

// In both cases the link stands before the script, so it is already parsed when the page stops
// answering; the memo must still stay empty. The normal page that follows each case shows that the
// same window can be used again.
TEST_F(HostilePagesTest, APageThatNeverAnswersIsEndedAndTheNextRunWorks) {
  struct Case {
    const char* name;
    const char* page;
  };
  // The first page blocks the parser, so its load never completes; the second is parsed in full
  // and blocks only once its load event fires.
  const Case cases[] = {
      {"busy while parsed", R"(<a href="busy.html">b</a><script>while (true) {}</script>)"},
      {"busy from its load event",
       R"(<a href="busy.html">b</a><script>onload = () => { while (true) {} };</script>)"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    server_.Page("/busy" + std::to_string(i) + ".html", cases[i].page);
  }
  server_.Start();
  // Long enough for the page to come on a loaded machine, so that only its answer reaches it.
  form_.set_wait_limit(std::chrono::seconds(5));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    {
      // Lives only for the busy run, so the normal run after it gets no help with dialogs.
      gtk_testing::DialogAnswerer dialogs;
      Run(Url("/busy" + std::to_string(i) + ".html"));
      EXPECT_EQ(dialogs.answered(), 1);
      EXPECT_EQ(dialogs.text(), "The page did not answer in time.");
      EXPECT_EQ(Memo(), "");
    }
    // A page process still busy would not even send the next request.
    Run(Url("/normal.html"));
    EXPECT_EQ(Memo(), Lines({"normal-link.html"}));
  }
}

TEST_F(HostilePagesTest, ClosingTheWindowDuringABusyPageEndsTheRunAtOnce) {
  server_.Page("/busy.html", R"(<a href="busy.html">b</a><script>while (true) {}</script>)");
  server_.Start();
  // Past the test's own time limit: the run ends through the close or not at all.
  form_.set_wait_limit(kAnswerLimit);
  // Run() below blocks, so the close has to come from the main loop it pumps. Every 5 ms the timer
  // looks whether the document has become interactive; returning true keeps it going, returning
  // false after the close ends it.
  sigc::connection close_when_busy = Glib::signal_timeout().connect(
      [&] {
        if (form_.WebBrowser1.ReadyState() < WebBrowser::kInteractive) return true;
        form_.close();
        return false;
      },
      5);
  Run(Url("/busy.html"));
  // If the run ended before the timer closed the window, the timer would still be connected and
  // would later call into a fixture that is gone.
  close_when_busy.disconnect();
  EXPECT_FALSE(form_.get_visible());
  EXPECT_FALSE(form_.running());
  EXPECT_TRUE(gtk_testing::OtherVisibleWindows(form_).empty());
  EXPECT_EQ(Memo(), "");
}

// Each script writes the answer it got into a link's address, so the memo shows what the page was
// told: confirm("c") giving false is listed as confirm-false.html, and prompt gives null, not its
// default "t". No dialog window may appear for any of them.
TEST_F(HostilePagesTest, DialogsAndPasswordRequestsGetTheAnswersOfABrowserWithoutScreen) {
  struct Case {
    const char* name;
    const char* path;
    std::string memo;
  };
  server_.Page(
      "/alert.html",
      R"(<script>alert("a"); document.write('<a href="after-alert.html">a</a>');</script>)");
  server_.Page(
      "/confirm.html",
      R"(<script>document.write('<a href="confirm-' + confirm("c") + '.html">c</a>');</script>)");
  server_.Page(
      "/prompt.html",
      R"(<script>document.write('<a href="prompt-' + prompt("p", "t") + '.html">p</a>');</script>)");
  // The body sent with the 401 is what gets listed, which shows that the request for a password
  // was declined and the response kept as the page.
  server_.server().Get("/password.html", [](const httplib::Request&, httplib::Response& response) {
    response.status = 401;
    response.set_header("WWW-Authenticate", R"(Basic realm="pagelinks")");
    response.set_content(R"(<a href="refused.html">r</a>)", "text/html");
  });
  server_.Start();
  form_.set_wait_limit(kAnswerLimit);
  const Case cases[] = {
      {"alert", "/alert.html", Lines({"after-alert.html"})},
      {"confirm", "/confirm.html", Lines({"confirm-false.html"})},
      {"prompt", "/prompt.html", Lines({"prompt-null.html"})},
      {"401 with WWW-Authenticate", "/password.html", Lines({"refused.html"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gtk_testing::DialogAnswerer dialogs;
    Run(Url(c.path));
    EXPECT_EQ(Memo(), c.memo);
    EXPECT_EQ(dialogs.answered(), 0);
  }
}

TEST_F(HostilePagesTest, APageThatAsksBeforeItIsLeftIsLeft) {
  server_.Page("/leave.html", R"(<a href="leave-link.html">l</a><script>
addEventListener("beforeunload", (event) => { event.preventDefault(); event.returnValue = "stay"; });
</script>)");
  server_.Page("/arrived.html", R"(<a href="arrived-link.html">a</a>)");
  server_.Start();
  Run(Url("/leave.html"));
  ASSERT_EQ(Memo(), Lines({"leave-link.html"}));
  // The page is left as when a link in the strip is followed.
  InStrip("location.href = '/arrived.html'");
  WebKitWebView* view = form_.WebBrowser1.view();
  // Both conditions are needed: the view can report the new address while the page is still
  // loading, when document.links[0] may not exist yet.
  RunUntil([&] {
    return webkit_web_view_get_uri(view) == Url("/arrived.html") &&
           !webkit_web_view_is_loading(view);
  });
  EXPECT_EQ(InStrip("document.links[0].href"), Url("/arrived-link.html"));
}

TEST_F(HostilePagesTest, OnlyHttpAndHttpsAreFollowedAndThePageInTheStripSaysWhy) {
  struct Case {
    const char* name;
    std::string address;
    std::string reason;
  };
  const auto redirect = [this](const char* path, const char* to) {
    server_.server().Get(path, [to](const httplib::Request&, httplib::Response& response) {
      response.set_redirect(to);
    });
  };
  redirect("/to-file", "file:///etc/passwd");
  redirect("/to-data", R"(data:text/html,<a href="from-data.html">d</a>)");
  redirect("/to-javascript", "javascript:'<a href=from-javascript.html>j</a>'");
  redirect("/to-mailto", "mailto:someone@example.org");
  redirect("/to-ftp", "ftp://127.0.0.1/page.html");
  server_.Start();
  const testing_servers::RefusingPort refusing;
  const Case cases[] = {
      {"redirect to file:", Url("/to-file"),
       "The browser's page process ended before the page came (WebKit ends it so when a page "
       "redirects to a file: address, which is not followed)."},
      {"redirect to data:", Url("/to-data"),
       "The page redirected to an address of the data: scheme, which is not followed."},
      {"redirect to javascript:", Url("/to-javascript"),
       "The page redirected to an address of the javascript: scheme, which is not followed."},
      {"redirect to mailto:", Url("/to-mailto"),
       "The page redirected to an address of the mailto: scheme, which is not followed."},
      {"typed file:", "file:///etc/passwd", "Addresses of the file: scheme are not followed."},
      // WebKit's own reason, at the same place.
      {"closed port", refusing.Url("/"), "Could not connect to 127.0.0.1: Connection refused"},
      // Ports WebKit refuses without a word (it connects to neither).
      {"port 1", "http://127.0.0.1:1/",
       "WebKit did not load the address: it does not connect to port 1, which it keeps closed "
       "to web pages."},
      {"port 6000", "http://127.0.0.1:6000/x.html",
       "WebKit did not load the address: it does not connect to port 6000, which it keeps "
       "closed to web pages."},
  };
  form_.set_wait_limit(kAnswerLimit);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    gtk_testing::DialogAnswerer dialogs;
    Run(c.address);
    EXPECT_EQ(Memo(), "リンク情報なし");
    EXPECT_EQ(dialogs.answered(), 0);
    // The reason is the strip's first line, whole within the strip's height.
    RunUntil([&] {
      return InStrip("document.body ? document.body.firstElementChild?.textContent : ''") ==
             c.reason;
    });
    EXPECT_EQ(InStrip("document.body.firstElementChild.getBoundingClientRect().bottom <= 73"),
              "true");
  }
}

// The strip keeps its height whatever its page: WebKit's view asked for 76 px after a redirect
// to mailto: and then one to file:, and the strip took them from Memo1 for good.
TEST_F(HostilePagesTest, TheStripKeepsItsHeightAfterAnyPage) {
  const auto redirect = [this](const char* path, const char* to) {
    server_.server().Get(path, [to](const httplib::Request&, httplib::Response& response) {
      response.set_redirect(to);
    });
  };
  redirect("/to-mailto", "mailto:someone@example.org");
  redirect("/to-file", "file:///etc/passwd");
  std::string large = "<!DOCTYPE html><title>large</title>";
  for (int i = 0; i < 20000; ++i) large += "<p><a href=\"/l" + std::to_string(i) + ".html\">l</a>";
  server_.Page("/large.html", large);
  server_.Start();
  RunUntil([&] { return form_.WebBrowser1.get_height() == 73; });
  for (const char* path : {"/to-mailto", "/to-file", "/large.html", "/to-mailto", "/to-file"}) {
    SCOPED_TRACE(path);
    Run(Url(path));
    gtk_testing::RunPending();
    EXPECT_EQ(form_.WebBrowser1.get_height(), 73);
  }
}

// The window shows and lists the page a server sends with an error status, as a browser shows
// it (listlinks --render fails on it instead, as the download does).
TEST_F(HostilePagesTest, AServersErrorPageIsListedAsTheBrowserShowsIt) {
  server_.server().Get("/gone.html", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content(R"(<a href="from-error-page.html">e</a>)", "text/html");
  });
  server_.Start();
  form_.set_wait_limit(kAnswerLimit);
  gtk_testing::DialogAnswerer dialogs;
  Run(Url("/gone.html"));
  EXPECT_EQ(Memo(), Lines({"from-error-page.html"}));
  EXPECT_EQ(dialogs.answered(), 0);
  EXPECT_EQ(form_.WebBrowser1.page_status(), 404u);
}

// The blob: address is made by the page itself and so shares its origin; the run must still list
// the first page's link, and the strip must stay at that page's address.
TEST_F(HostilePagesTest, APageCannotLeaveForAnotherScheme) {
  server_.Page("/leaves.html", R"(<a href="own-link.html">o</a><script>
location.href = URL.createObjectURL(
    new Blob(['<a href="from-blob.html">b</a>'], {type: "text/html"}));
</script>)");
  server_.Start();
  form_.set_wait_limit(kAnswerLimit);
  Run(Url("/leaves.html"));
  EXPECT_EQ(Memo(), Lines({"own-link.html"}));
  EXPECT_EQ(InStrip("location.href"), Url("/leaves.html"));
}

// Uses WebBrowser directly in a plain window, because the bound is given to its constructor. The
// script keeps 24 arrays of 25 MiB, 600 MiB against a bound of 200, and fills them so that the
// memory is really taken up.
TEST(PageMemoryTest, APageOverTheBoundEndsItsProcessWithTheMemoryError) {
  PageServer server;
  Gate gate;  // opens before the server stops
  // 600 MB kept, three times the bound, while the page goes on loading.
  server.Page("/greedy.html", R"(<a href="kept.html">k</a><img src="/held.png"><script>
const kept = [];
for (let i = 0; i < 24; i++) kept.push(new Uint8Array(25 << 20).fill(1));
</script>)");
  server.Held("/held.png", gate, "", "image/png");
  server.Start();
  Gtk::Window window;
  WebBrowser browser(200);
  window.set_child(browser);
  window.present();
  browser.Navigate(server.Url("/greedy.html"));
  // The held image is not released before the test ends, so the load can't finish by itself; the
  // complete state has to come from the end of the page process.
  RunUntil([&] { return browser.ReadyState() == WebBrowser::kComplete; });
  try {
    // The error surfaces here, when the document is asked for, and not from Navigate() or the
    // wait.
    browser.Document(kAnswerLimit);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "The browser's page process ran out of memory");
  }
}

// WebKit's own monitor measures on the page's main thread, which this page never gives back:
// the browser's watch ends it at the bound all the same.
TEST(PageMemoryTest, APageTooBusyForWebKitsMonitorIsEndedAtTheBound) {
  PageServer server;
  server.Page("/busy.html", R"(<a href="kept.html">k</a><script>
const kept = [];
for (let i = 0; i < 40; i++) kept.push(new Uint8Array(25 << 20).fill(1));
while (true) {}
</script>)");
  server.Start();
  Gtk::Window window;
  WebBrowser browser(400);
  window.set_child(browser);
  window.present();
  browser.Navigate(server.Url("/busy.html"));
  RunUntil([&] { return browser.page_process_ends() > 0; });
  EXPECT_EQ(browser.last_page_process_end(), "The browser's page process ran out of memory");
  EXPECT_EQ(browser.ReadyState(), WebBrowser::kComplete);
}

}  // namespace
}  // namespace pagelinks
