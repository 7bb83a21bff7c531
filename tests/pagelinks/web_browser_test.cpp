// The browser adapter over the real WebKit engine, against pages on 127.0.0.1: the states of a
// navigation and the document snapshot.
#include "pagelinks/web_browser.h"

#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <optional>
#include <vector>

#include "pagelinks_test_support.h"

namespace pagelinks {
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
    RunUntil([&] { return browser_.ReadyState() == WebBrowser::kComplete; });
  }
  std::unique_ptr<linkcollect::IHTMLElementCollection> Snapshot() {
    auto document = browser_.Document(kAnswerLimit);
    if (!document) throw std::runtime_error("no document");
    return document->all();
  }
  // The hrefs of the snapshot's anchors, as written.
  std::vector<std::string> Hrefs() {
    auto all = Snapshot();
    std::vector<std::string> hrefs;
    for (std::int32_t i = 0; i < all->length(); ++i) {
      if (all->item(i)->tagName() == "A") hrefs.push_back(*all->item(i)->getAttribute("href", 0));
    }
    return hrefs;
  }
  bool StartedAt(const std::string& address) {
    return std::find(events_.started.begin(), events_.started.end(), address) !=
           events_.started.end();
  }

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
  RunUntil([&] { return StartedAt(Url("/superseded.html")); });
  // The superseded load fails and ends after this Navigate has returned, before the latest
  // load starts.
  browser_.Navigate(Url("/latest.html"));
  RunUntil([&] { return StartedAt(Url("/latest.html")); });
  RunUntil([&] { return server_.Asked("/latest.html"); });
  gtk_testing::RunPending();
  EXPECT_EQ(browser_.ReadyState(), WebBrowser::kLoading);
  EXPECT_EQ(browser_.Document(kAnswerLimit), nullptr);

  second_gate_.Open();
  RunUntil([&] { return browser_.ReadyState() == WebBrowser::kComplete; });
  EXPECT_EQ(events_.states_at_commit, (std::vector<int>{3, 3}));
  EXPECT_EQ(Hrefs(), std::vector<std::string>{"latest-link.html"});
}

TEST_F(WebBrowserTest, NavigationToAFragmentOfThePageKeepsItsDocument) {
  server_.Page("/page.html", "<a href=link.html>1</a><h2 id=part>Part</h2>");
  server_.Start();
  Load(Url("/page.html"));
  browser_.Navigate(Url("/page.html#part"));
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
  EXPECT_GT(all->length(), 0);
  for (std::int32_t i = 0; i < all->length(); ++i) {
    EXPECT_NE(all->item(i)->tagName(), "A");
  }
}

TEST_F(WebBrowserTest, TheEndOfThePageProcessIsAnErrorOfDocument) {
  server_.Held("/held.html", gate_, "<a href=x.html>x</a>", "text/html");
  server_.Start();
  browser_.Navigate(Url("/held.html"));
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

TEST_F(WebBrowserTest, SnapshotGivesTagNamesAndAttributesAsWrittenOrExpanded) {
  server_.Page("/dir/page.html", R"(<!DOCTYPE html>
<html><head><meta charset="utf-8"><base id=base href="/base/"><title>t</title></head>
<body id=body background="bg.png">
<a id=rel HREF="x.html" title="t.html">x</a>
<a id=spaced href="  spaced.html ">s</a>
<a id=fragment href="#part">f</a>
<a id=bad href="http://[bad/">b</a>
<a id=text title="quote&quot; backslash\ tab&#9;line&#10;日本語 😀">t</a>
<div id=div href="d.html"></div>
<img id=img src="i.png">
<svg><a id=svg href="s.html"></a></svg>
<script>
const text = document.getElementById('text');
text.setAttribute('data-lone', '\uD800');
text.setAttribute('data-swapped', '\uDC00\uD800');
text.setAttribute('data-controls', '\0\x01\x1f\x7f');
document.write('<b\uD800 id=written \uDC00x=1>w</b>');
</script>
</body></html>)");
  // 日本 in Shift_JIS: a URL attribute expands its query in the document's encoding.
  server_.Page("/sjis.html", "<a id=query href=\"?q=\x93\xfa\x96\x7b\">q</a>",
               "text/html; charset=shift_jis");
  server_.Page("/page.xhtml",
               R"(<html xmlns="http://www.w3.org/1999/xhtml"><head><title>x</title></head>)"
               R"(<body><a id="x" href="x.html">x</a></body></html>)",
               "application/xhtml+xml");
  server_.Start();
  struct Case {
    const char* page;
    const char* id;
    const char* tag_name;
    const char* attribute;
    linkcollect::AttributeFlags flags;
    std::optional<std::string> value;
  };
  const std::string base = Url("/base/");
  const Case cases[] = {
      {"/dir/page.html", "rel", "A", "href", 0, "x.html"},
      {"/dir/page.html", "rel", "A", "HREF", 4, base + "x.html"},
      {"/dir/page.html", "rel", "A", "title", 4, "t.html"},
      {"/dir/page.html", "rel", "A", "target", 4, std::nullopt},
      {"/dir/page.html", "spaced", "A", "href", 0, "  spaced.html "},
      {"/dir/page.html", "spaced", "A", "href", 4, base + "spaced.html"},
      {"/dir/page.html", "fragment", "A", "href", 4, base + "#part"},
      {"/dir/page.html", "bad", "A", "href", 4, "http://[bad/"},
      {"/dir/page.html", "text", "A", "title", 0, "quote\" backslash\\ tab\tline\n日本語 😀"},
      {"/dir/page.html", "text", "A", "data-lone", 0, "\xEF\xBF\xBD"},
      {"/dir/page.html", "text", "A", "data-swapped", 0, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"/dir/page.html", "text", "A", "data-controls", 0, std::string("\0\x01\x1f\x7f", 4)},
      {"/dir/page.html", "written", "B\xEF\xBF\xBD", "\xEF\xBF\xBDx", 0, "1"},
      {"/dir/page.html", "div", "DIV", "href", 4, "d.html"},
      {"/dir/page.html", "img", "IMG", "src", 4, base + "i.png"},
      {"/dir/page.html", "body", "BODY", "background", 4, base + "bg.png"},
      {"/dir/page.html", "base", "BASE", "href", 4, base},
      {"/dir/page.html", "svg", "a", "href", 4, "s.html"},
      {"/dir/page.html", "svg", "a", "HREF", 0, std::nullopt},
      {"/sjis.html", "query", "A", "href", 0, "?q=日本"},
      {"/sjis.html", "query", "A", "href", 4, Url("/sjis.html?q=%93%FA%96{")},
      {"/page.xhtml", "x", "A", "HREF", 4, Url("/x.html")},
  };
  std::string loaded;
  std::unique_ptr<linkcollect::IHTMLElementCollection> all;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.page) + " #" + c.id + " " + c.attribute);
    if (loaded != c.page) {
      Load(Url(c.page));
      all = Snapshot();
      loaded = c.page;
      EXPECT_EQ(all->item(0)->tagName(), "HTML");
    }
    const linkcollect::IHTMLElement* element = nullptr;
    for (std::int32_t i = 0; i < all->length() && !element; ++i) {
      if (all->item(i)->getAttribute("id", 0) == c.id) element = all->item(i);
    }
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->tagName(), c.tag_name);
    EXPECT_EQ(element->getAttribute(c.attribute, c.flags), c.value);
  }
}

// Tag and attribute names that the members of objects' prototypes hold read as any other names
// (HTML lower-cases them: "constructor", "__proto__" for attributes).
TEST_F(WebBrowserTest, SnapshotReadsNamesThatPrototypesHold) {
  server_.Page("/page.html", R"(<body>
<constructor id=tag x=1></constructor>
<a id=anchor href=a.html constructor=c.html tostring=t.html __proto__=p.html>a</a>
<img id=img src=i.png hasownproperty=h.png valueof=v.png>
</body>)");
  server_.Start();
  Load(Url("/page.html"));
  const auto all = Snapshot();
  const auto find = [&](const char* id) -> const linkcollect::IHTMLElement* {
    for (std::int32_t i = 0; i < all->length(); ++i) {
      if (all->item(i)->getAttribute("id", 0) == id) return all->item(i);
    }
    return nullptr;
  };
  struct Row {
    const char* id;
    const char* tag_name;
    const char* attribute;
    linkcollect::AttributeFlags flags;
    std::optional<std::string> value;
  };
  const Row rows[] = {
      {"tag", "CONSTRUCTOR", "x", 4, "1"},         {"anchor", "A", "href", 4, Url("/a.html")},
      {"anchor", "A", "constructor", 4, "c.html"}, {"anchor", "A", "tostring", 0, "t.html"},
      {"anchor", "A", "__proto__", 4, "p.html"},   {"img", "IMG", "src", 4, Url("/i.png")},
      {"img", "IMG", "valueof", 4, "v.png"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.id) + " " + row.attribute);
    const linkcollect::IHTMLElement* element = find(row.id);
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->tagName(), row.tag_name);
    EXPECT_EQ(element->getAttribute(row.attribute, row.flags), row.value);
  }
}

// A stop before the navigation's load has started, and the next navigation at once: the new
// page loads every time.
TEST_F(WebBrowserTest, ANavigationRightAfterAStopLoads) {
  server_.Page("/first.html", "<a href=first-link.html>1</a>");
  server_.Page("/second.html", "<a href=second-link.html>2</a>");
  server_.Start();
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
}  // namespace pagelinks
