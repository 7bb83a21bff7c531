// The browser adapter over the real WebKit engine, against pages on 127.0.0.1: the states of a
// navigation and the document snapshot.
#include "browser/web_browser.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <optional>
#include <vector>

#include "pagelinks_test_support.h"

namespace browser {
namespace {

using gtk_testing::RunUntil;
using pagelinks_testing::Gate;
using pagelinks_testing::kAnswerLimit;
using pagelinks_testing::PageServer;

TEST(NavigationAddressTest, PutsHttpInFrontOfAnAddressWithoutScheme) {
  struct Case {
    const char* typed;
    const char* loaded;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"http://127.0.0.1/a", "http://127.0.0.1/a"},
           {"HTTPS://example.org/", "HTTPS://example.org/"},
           {"about:blank", "about:blank"},
           {"mailto:someone@example.org", "mailto:someone@example.org"},
           {"127.0.0.1:8080/page.html", "http://127.0.0.1:8080/page.html"},
           {"localhost:8080", "http://localhost:8080"},
           {"localhost:8080?q", "http://localhost:8080?q"},
           {"example.org/a:b", "http://example.org/a:b"},
           {"  http://127.0.0.1/a \n", "http://127.0.0.1/a"},
           {"", "http://"},
       }) {
    EXPECT_EQ(NavigationAddress(c.typed), c.loaded) << c.typed;
  }
}

// The view's own load events, seen after the adapter has handled each.
struct LoadEvents {
  WebBrowser* browser;
  std::vector<std::string> started;  // the view's address at each start
  std::vector<int> states_at_commit;

  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, LoadEvents* self) {
    if (event == WEBKIT_LOAD_STARTED) self->started.emplace_back(webkit_web_view_get_uri(view));
    if (event == WEBKIT_LOAD_COMMITTED)
      self->states_at_commit.push_back(self->browser->ReadyState());
  }
};

class WebBrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_.set_child(browser_);
    window_.set_default_size(320, 200);
    window_.present();
    g_signal_connect(browser_.view(), "load-changed", G_CALLBACK(&LoadEvents::OnLoadChanged),
                     &events_);
  }

  std::string Url(const std::string& path) { return server_.Url(path); }
  // Navigates and waits until the load has ended.
  void Load(const std::string& address) {
    browser_.Navigate(address);
    // Navigate has set the state to kLoading by the time it returns, so the kComplete of an
    // earlier page cannot end this wait.
    RunUntil([&] { return browser_.ReadyState() == WebBrowser::kComplete; });
  }
  std::unique_ptr<linkcollect::IHTMLElementCollection> Snapshot() {
    auto document = browser_.Document(kAnswerLimit);
    // An ASSERT_ macro needs a function returning void; the exception fails the test instead. The
    // collection is returned after its document is gone, so it has to stand on its own.
    if (!document) throw std::runtime_error("no document");
    return document->all();
  }
  // The hrefs of the snapshot's anchors, as written.
  std::vector<std::string> Hrefs() {
    auto all = Snapshot();
    std::vector<std::string> hrefs;
    for (std::int32_t i = 0; i < all->length(); ++i) {
      // Taking the value needs one to be there: each anchor on a page read through Hrefs must have
      // an href.
      if (all->item(i)->tagName() == "A") hrefs.push_back(*all->item(i)->getAttribute("href", 0));
    }
    return hrefs;
  }
  bool StartedAt(const std::string& address) {
    return std::find(events_.started.begin(), events_.started.end(), address) !=
           events_.started.end();
  }

  // Destruction runs from the bottom up: the browser and window go first, then the gates open, and
  // the server, whose stop waits for its handlers, goes last.
  PageServer server_;
  Gate gate_;  // opens before the server stops
  Gate second_gate_;
  Gtk::Window window_;
  WebBrowser browser_;
  LoadEvents events_{&browser_, {}, {}};
};

TEST_F(WebBrowserTest, ReadsLoadingUntilTheLatestNavigationCommits) {
  server_.Page("/first.html", "<a href=first-link.html>1</a>");
  server_.Held("/superseded.html", gate_, "<a href=superseded-link.html>s</a>", "text/html");
  server_.Held("/latest.html", second_gate_, "<a href=latest-link.html>l</a>", "text/html");
  server_.Start();
  EXPECT_EQ(browser_.ReadyState(), WebBrowser::kUninitialized);
  EXPECT_EQ(browser_.Document(kAnswerLimit), nullptr);
  Load(Url("/first.html"));
  EXPECT_EQ(Hrefs(), std::vector<std::string>{"first-link.html"});

  browser_.Navigate(Url("/superseded.html"));
  EXPECT_EQ(browser_.ReadyState(), WebBrowser::kLoading);
  EXPECT_EQ(browser_.Document(kAnswerLimit), nullptr);
  // Waits for the load to be under way, so that the next Navigate supersedes a running load and
  // not just a request for one.
  RunUntil([&] { return StartedAt(Url("/superseded.html")); });
  // The superseded load fails and ends after this Navigate has returned, before the latest
  // load starts.
  browser_.Navigate(Url("/latest.html"));
  RunUntil([&] { return StartedAt(Url("/latest.html")); });
  // The request has arrived but its answer is held, and RunPending lets the events still queued be
  // handled. Only then does the check show that the end of the superseded load did not pass for
  // the end of the latest one.
  RunUntil([&] { return server_.Asked("/latest.html"); });
  gtk_testing::RunPending();
  EXPECT_EQ(browser_.ReadyState(), WebBrowser::kLoading);
  EXPECT_EQ(browser_.Document(kAnswerLimit), nullptr);

  second_gate_.Open();
  RunUntil([&] { return browser_.ReadyState() == WebBrowser::kComplete; });
  // Two commits, those of first.html and latest.html, with 3 read at each; a commit of the
  // superseded page would add a third entry.
  EXPECT_EQ(events_.states_at_commit, (std::vector<int>{3, 3}));
  EXPECT_EQ(Hrefs(), std::vector<std::string>{"latest-link.html"});
}

TEST_F(WebBrowserTest, NavigationToAFragmentOfThePageKeepsItsDocument) {
  server_.Page("/page.html", "<a href=link.html>1</a><h2 id=part>Part</h2>");
  server_.Start();
  Load(Url("/page.html"));
  browser_.Navigate(Url("/page.html#part"));
  // The document stays, yet the state passes through kLoading as it does for another page; it has
  // to return to kComplete without a new document, or the wait below would not end.
  EXPECT_EQ(browser_.ReadyState(), WebBrowser::kLoading);
  RunUntil([&] { return browser_.ReadyState() == WebBrowser::kComplete; });
  EXPECT_EQ(Hrefs(), std::vector<std::string>{"link.html"});
}

TEST_F(WebBrowserTest, AnAddressThatCannotBeLoadedGivesAPageWithoutLinks) {
  server_.Page("/page.html", "<a href=link.html>1</a>");
  server_.Start();
  Load(Url("/page.html"));
  const testing_servers::RefusingPort refusing;
  Load(refusing.Url("/gone.html"));
  auto all = Snapshot();
  // Without this the loop would also pass on an empty snapshot, having checked nothing.
  EXPECT_GT(all->length(), 0);
  for (std::int32_t i = 0; i < all->length(); ++i) {
    EXPECT_NE(all->item(i)->tagName(), "A");
  }
}

TEST_F(WebBrowserTest, TheEndOfThePageProcessIsAnErrorOfDocument) {
  server_.Held("/held.html", gate_, "<a href=x.html>x</a>", "text/html");
  server_.Start();
  browser_.Navigate(Url("/held.html"));
  // The process is ended while the request is out and the answer held, so the load cannot finish
  // in the ordinary way. The state still reaches kComplete, and a caller waiting for it learns of
  // the end from Document.
  RunUntil([&] { return server_.Asked("/held.html"); });
  webkit_web_view_terminate_web_process(browser_.view());
  RunUntil([&] { return browser_.ReadyState() == WebBrowser::kComplete; });
  try {
    browser_.Document(kAnswerLimit);
    ADD_FAILURE() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "The browser's page process was ended");
  }
}

// The snapshot holds the elements the walk reads, each with the attributes it may ask for.
TEST_F(WebBrowserTest, SnapshotGivesTheWalksElementsAsWrittenOrExpanded) {
  server_.Page("/dir/page.html", R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><base href="/base/"><title>t</title></head>
<body background="bg.png" text="black">
<a HREF="x.html" title="t.html">x</a>
<a href="  spaced.html ">s</a>
<a href="#part">f</a>
<a href="http://[bad/">b</a>
<a href="quote&quot; backslash\ tab&#9;line&#10;日本語 😀">t</a>
<div href="d.html"></div>
<img src="i.png" longdesc="l.html">
<svg><a href="s.html"></a></svg>
<script>
for (const href of ['\uD800', '\uDC00\uD800', '\0\x01\x1f\x7f']) {
  const a = document.createElement('a');
  a.setAttribute('href', href);
  document.currentScript.before(a);
}
// Names the parser would not make: a foreign element named in capitals, an HTML one in
// lower case, and a second href of another case.
const svg = document.createElementNS('http://www.w3.org/2000/svg', 'A');
svg.setAttribute('href', 's.html');
document.currentScript.before(svg);
const img = document.createElementNS('http://www.w3.org/1999/xhtml', 'Img');
img.setAttribute('src', 'lower.png');
document.currentScript.before(img);
const twice = document.createElement('a');
twice.setAttributeNS(null, 'HREF', 'upper.html');
twice.setAttribute('href', 'lower.html');
document.currentScript.before(twice);
document.write('<body \uDC00x=1>');
</script>
</body></html>)");
  // 日本 in Shift_JIS: a URL attribute expands its query in the document's encoding.
  server_.Page("/sjis.html", "<a href=\"?q=\x93\xfa\x96\x7b\">q</a>",
               "text/html; charset=shift_jis");
  server_.Page("/page.xhtml",
               R"(<html xmlns="http://www.w3.org/1999/xhtml"><head><title>x</title></head>)"
               R"(<body><a href="x.html">x</a><Img src="i.png"/></body></html>)",
               "application/xhtml+xml");
  server_.Start();
  const std::string base = Url("/base/");
  struct Page {
    const char* path;
    std::vector<std::string> tag_names;
  };
  // The lists are in document order and leave out what the walk does not read, such as HTML, HEAD,
  // BASE and DIV. The link that the parser puts into the svg is missing because a foreign name
  // keeps its lower case, while the foreign element made as A is there at index 10. The script
  // inserts its elements before itself, so SCRIPT comes last.
  const Page pages[] = {
      {"/dir/page.html",
       {"BODY", "A", "A", "A", "A", "A", "IMG", "A", "A", "A", "A", "IMG", "A", "SCRIPT"}},
      {"/sjis.html", {"BODY", "A"}},
      {"/page.xhtml", {"BODY", "A", "IMG"}},
  };
  struct Row {
    const char* page;
    std::int32_t index;
    const char* attribute;
    linkcollect::AttributeFlags flags;
    std::optional<std::string> value;
  };
  // The body keeps even text, while an A loses title. The second body tag, written by the script,
  // adds its attribute to the existing body, with the lone surrogate read as U+FFFD. An address
  // that cannot be parsed comes back as written with flag 4, as does the href of the foreign A,
  // whose attribute names are matched by case. Of two hrefs the first wins. The control characters
  // need the length 4, or the string would end at its leading NUL. In Shift_JIS 日本 is 93 FA 96 7B,
  // and 7B is the { left unescaped.
  const Row rows[] = {
      {"/dir/page.html", 0, "background", 4, base + "bg.png"},
      {"/dir/page.html", 0, "text", 0, "black"},
      {"/dir/page.html", 0, "\xEF\xBF\xBDx", 0, "1"},
      {"/dir/page.html", 1, "href", 0, "x.html"},
      {"/dir/page.html", 1, "HREF", 4, base + "x.html"},
      {"/dir/page.html", 1, "title", 0, std::nullopt},
      {"/dir/page.html", 2, "href", 0, "  spaced.html "},
      {"/dir/page.html", 2, "href", 4, base + "spaced.html"},
      {"/dir/page.html", 3, "href", 4, base + "#part"},
      {"/dir/page.html", 4, "href", 4, "http://[bad/"},
      {"/dir/page.html", 5, "href", 0, "quote\" backslash\\ tab\tline\n日本語 😀"},
      {"/dir/page.html", 6, "src", 4, base + "i.png"},
      {"/dir/page.html", 6, "longdesc", 0, std::nullopt},
      {"/dir/page.html", 7, "href", 0, "\xEF\xBF\xBD"},
      {"/dir/page.html", 8, "href", 0, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"/dir/page.html", 9, "href", 0, std::string("\0\x01\x1f\x7f", 4)},
      {"/dir/page.html", 10, "href", 4, "s.html"},
      {"/dir/page.html", 10, "HREF", 0, std::nullopt},
      {"/dir/page.html", 11, "src", 0, "lower.png"},
      {"/dir/page.html", 12, "href", 0, "upper.html"},
      {"/sjis.html", 1, "href", 0, "?q=日本"},
      {"/sjis.html", 1, "href", 4, Url("/sjis.html?q=%93%FA%96{")},
      {"/page.xhtml", 1, "HREF", 4, Url("/x.html")},
  };
  for (const Page& page : pages) {
    SCOPED_TRACE(page.path);
    Load(Url(page.path));
    const auto all = Snapshot();
    std::vector<std::string> tag_names;
    for (std::int32_t i = 0; i < all->length(); ++i) tag_names.push_back(all->item(i)->tagName());
    EXPECT_EQ(tag_names, page.tag_names);
    for (const Row& row : rows) {
      if (std::string_view(row.page) != page.path) continue;
      SCOPED_TRACE(std::to_string(row.index) + " " + row.attribute);
      ASSERT_LT(row.index, all->length());
      EXPECT_EQ(all->item(row.index)->getAttribute(row.attribute, row.flags), row.value);
    }
  }
}

// Tag and attribute names that the members of objects' prototypes hold read as any other names
// (HTML lower-cases them: "constructor", "__proto__" for attributes).
TEST_F(WebBrowserTest, SnapshotReadsNamesThatPrototypesHold) {
  server_.Page("/page.html", R"(<body constructor=c.html tostring=t.html __proto__=p.html>
<constructor x=1></constructor>
<a href=a.html constructor=c.html>a</a>
</body>)");
  server_.Start();
  Load(Url("/page.html"));
  const auto all = Snapshot();
  // The body and the A; the element named constructor is not one the walk reads. A lookup of names
  // in a plain JavaScript object would find the inherited member of that name and could let it in.
  ASSERT_EQ(all->length(), 2);
  struct Row {
    std::int32_t index;
    const char* tag_name;
    const char* attribute;
    linkcollect::AttributeFlags flags;
    std::optional<std::string> value;
  };
  // The body keeps attributes of such names, and flag 4 gives them as written, unlike the href of
  // the A; on the A the constructor attribute is left out.
  const Row rows[] = {
      {0, "BODY", "constructor", 4, "c.html"},  {0, "BODY", "tostring", 0, "t.html"},
      {0, "BODY", "__proto__", 4, "p.html"},    {1, "A", "href", 4, Url("/a.html")},
      {1, "A", "constructor", 0, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.index) + " " + row.attribute);
    EXPECT_EQ(all->item(row.index)->tagName(), row.tag_name);
    EXPECT_EQ(all->item(row.index)->getAttribute(row.attribute, row.flags), row.value);
  }
}

// A stop before the navigation's load has started, and the next navigation at once: the new
// page loads every time.
TEST_F(WebBrowserTest, ANavigationRightAfterAStopLoads) {
  server_.Page("/first.html", "<a href=first-link.html>1</a>");
  server_.Page("/second.html", "<a href=second-link.html>2</a>");
  server_.Start();
  // Repeated because the order in which the stop and the two loads are handled can vary from run
  // to run. The number in the query gives a new address each time, from ?0 to ?49, and the server
  // finds the page by the path alone.
  for (int i = 0; i < 50; ++i) {
    SCOPED_TRACE(i);
    browser_.Navigate(Url("/first.html"));
    browser_.Stop();
    Load(Url("/second.html?" + std::to_string(i)));
    EXPECT_EQ(Hrefs(), std::vector<std::string>{"second-link.html"});
  }
}

TEST_F(WebBrowserTest, HTMLDocumentsAreThoseOfTheHtmlKind) {
  server_.Page("/page.html", "<p>p");
  server_.Page("/page.xhtml", R"(<html xmlns="http://www.w3.org/1999/xhtml"><body/></html>)",
               "application/xhtml+xml");
  server_.Page("/notes.txt", "notes", "text/plain");
  server_.Page("/image.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"/>)", "image/svg+xml");
  server_.Page("/data.xml", "<data/>", "application/xml");
  server_.Start();
  // The kind follows the document the engine builds: plain text is shown in an HTML document and
  // the XHTML page counts as HTML, while the SVG image and the plain XML do not.
  for (const auto& [path, html] :
       std::initializer_list<std::pair<const char*, bool>>{{"/page.html", true},
                                                           {"/page.xhtml", true},
                                                           {"/notes.txt", true},
                                                           {"/image.svg", false},
                                                           {"/data.xml", false}}) {
    SCOPED_TRACE(path);
    Load(Url(path));
    auto document = browser_.Document(kAnswerLimit);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->readyState(), "complete");
    EXPECT_EQ(document->IsHTMLDocument(), html);
  }
}

}  // namespace
}  // namespace browser
