// The pagelinks window, for real under Xvfb with the real WebKit engine, against servers on
// 127.0.0.1.
#include "pagelinks/form1.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "pagelinks_test_support.h"

namespace pagelinks {
namespace {

using browser::WebBrowser;
namespace detail = browser::detail;

using gtk_testing::Click;
using gtk_testing::DialogAnswerer;
using gtk_testing::InsidePump;
using gtk_testing::RunPending;
using gtk_testing::RunUntil;
using pagelinks_testing::Gate;
using pagelinks_testing::Lines;
using pagelinks_testing::PageServer;

// A page behind a redirect into another folder, with links of every relative kind.
constexpr const char* kRedirectedPage =
    R"(<a href="a.html">a</a> <a href="../b.html">b</a> <img src="/c.png">)"
    R"( <a href="http://other.invalid/x">x</a> <a href="#part">fragment</a>)";
constexpr const char* kBasePage =
    R"(<base href="/elsewhere/dir/"><body background="bg.png"><a href="x.html">x</a>)";

class Form1Test : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.server().set_mount_point("/site", EXAMPLES_SITE);
    server_.server().Get("/r/start", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/dir/page.html");
    });
    server_.Page("/dir/page.html", kRedirectedPage);
    server_.Page("/base.html", kBasePage);
    server_.Page("/a/first.html", R"(<a href="one.html">one</a>)");
    server_.Page("/b/second.html", R"(<a href="two.html">two</a>)");
    server_.Page("/image.svg", R"(<svg xmlns="http://www.w3.org/2000/svg"/>)", "image/svg+xml");
    server_.server().Get("/file.bin", [](const httplib::Request&, httplib::Response& response) {
      response.set_header("Content-Disposition", "attachment; filename=\"file.bin\"");
      response.set_content("not a page", "application/octet-stream");
    });
    server_.Page("/slow-image.html", R"(<a href="x.html">x</a><img src="/held.png">)");
    server_.Held("/held.png", gate_, "", "image/png");
    server_.Held("/held.html", gate_, "<a href=late.html>late</a>", "text/html");
    // Links the page adds after its load, once a fetch has answered.
    server_.server().Get("/fetches.html", [](const httplib::Request&, httplib::Response& r) {
      r.set_header("Content-Security-Policy", "default-src 'self'; script-src 'unsafe-inline'");
      r.set_content(R"(<a href="/static.html">s</a><script>
  addEventListener('load', () => fetch('/data.json').then(r => r.json()).then(d => {
    for (const h of d) document.body.append(Object.assign(document.createElement('a'), {href: h}));
  }));</script>)",
                    "text/html");
    });
    server_.Page("/data.json", R"(["/fetched.html"])", "application/json");
    server_.Start();
    form_.present();
    RunPending();
  }

  std::string Url(const std::string& path) { return server_.Url(path); }
  std::string Memo() { return gtk_testing::MemoText(form_.Memo1); }
  void Run(const std::string& address) {
    form_.Edit1.set_text(address);
    Click(form_.Button1);
  }

  PageServer server_;
  Gate gate_;  // opens before the server stops
  TForm1 form_;
};

TEST_F(Form1Test, StartState) {
  EXPECT_EQ(form_.get_title(), "Form1");
  EXPECT_EQ(form_.Edit1.get_text(), TForm1::kDefaultPageURL);
  EXPECT_EQ(form_.Button1.get_label(), "Button1");
  EXPECT_EQ(form_.CheckBox1.get_label(), "getAttribute : lFlags = 4");
  EXPECT_EQ(form_.CheckBox2.get_label(), "AbsoluteURL");
  EXPECT_FALSE(form_.CheckBox1.get_active());
  EXPECT_FALSE(form_.CheckBox2.get_active());
  EXPECT_EQ(Memo(), "Memo1");
  EXPECT_EQ(form_.WebBrowser1.ReadyState(), WebBrowser::kUninitialized);
  EXPECT_EQ(webkit_web_view_get_uri(form_.WebBrowser1.view()), nullptr);
  // What a screen reader says for each control.
  const std::pair<Gtk::Widget*, const char*> names[] = {
      {&form_.Edit1, "Page address"},
      {&form_.Button1, "List links"},
      {&form_.CheckBox1, "Addresses as the browser expands them"},
      {&form_.CheckBox2, "Absolute addresses"},
      {&form_.Memo1, "Result"},
      {&form_.WebBrowser1, "Page"}};
  for (const auto& [widget, name] : names) {
    EXPECT_EQ(gtk_testing::AccessibleNameProblem(*widget, name), "") << name;
  }
  RunUntil([&] { return form_.Root.get_height() == 437; });
  EXPECT_EQ(form_.Root.get_width(), 384);
  EXPECT_EQ(form_.Root.get_height(), 437);
  EXPECT_EQ(form_.Panel1.get_height(), 70);
  EXPECT_EQ(form_.WebBrowser1.get_height(), 73);
  EXPECT_EQ(form_.Splitter1.get_height(), 3);
  EXPECT_EQ(form_.Memo1Scroller.get_height(), 291);

  TForm1 with_address("http://127.0.0.1:1/x.htm");
  EXPECT_EQ(with_address.Edit1.get_text(), "http://127.0.0.1:1/x.htm");
}

TEST_F(Form1Test, TabVisitsPanel1ThenMemo1ThenTheStrip) {
  Glib::RefPtr<Gtk::EventControllerKey> keys;
  auto controllers = form_.observe_controllers();
  for (guint i = 0; i < controllers->get_n_items(); ++i) {
    auto key = std::dynamic_pointer_cast<Gtk::EventControllerKey>(
        std::dynamic_pointer_cast<Gtk::EventController>(controllers->get_object(i)));
    if (key && key->get_name() == "tab-order") keys = key;
  }
  ASSERT_TRUE(keys);
  auto press = [&](guint key, GdkModifierType state) {
    gboolean handled = FALSE;
    g_signal_emit_by_name(keys->gobj(), "key-pressed", key, 0u, state, &handled);
    EXPECT_TRUE(handled);
  };
  const std::vector<Gtk::Widget*> order = {&form_.Edit1,     &form_.Button1, &form_.CheckBox1,
                                           &form_.CheckBox2, &form_.Memo1,   &form_.WebBrowser1};
  auto focused = [&](Gtk::Widget* widget) {
    Gtk::Widget* focus = form_.get_focus();
    return focus && (focus == widget || focus->is_ancestor(*widget));
  };
  form_.Edit1.grab_focus();
  for (std::size_t i = 1; i <= order.size(); ++i) {
    press(GDK_KEY_Tab, GdkModifierType{});
    EXPECT_TRUE(focused(order[i % order.size()])) << "Tab " << i;
  }
  press(GDK_KEY_ISO_Left_Tab, GDK_SHIFT_MASK);
  EXPECT_TRUE(focused(order.back()));
}

TEST_F(Form1Test, ListsTheSamplePageWithTheLinkItsScriptAdds) {
  Run(Url("/site/index.html"));
  EXPECT_EQ(
      Memo(),
      Lines({"style.css", "script.js", "images/bg.png", "images/logo.png", "about.html",
             "./about.html", "about.html#team", "/frames.html", "empty.html", "news/日本語.html",
             "news/%E6%97%A5%E6%9C%AC%E8%AA%9E.html", "/cgi-bin/report.pl",
             "https://www.debian.org/", "//www.gtk.org/", "mailto:webmaster@example.com",
             "news/../about.html", "frame-inner.html", "added-by-script.html"}));
}

TEST_F(Form1Test, OptionsGiveExpandedAddressesOrAbsoluteOnesAgainstTheTypedAddress) {
  const std::string p = Url("");
  struct Case {
    std::string address;
    bool flags_4;
    bool absolute;
    std::string memo;
  };
  const Case cases[] = {
      {Url("/r/start"), false, false,
       Lines({"a.html", "../b.html", "/c.png", "http://other.invalid/x"})},
      // Expanded by the browser against the address it reached.
      {Url("/r/start"), true, false,
       Lines({p + "/dir/a.html", p + "/b.html", p + "/c.png", "http://other.invalid/x",
              p + "/dir/page.html#part"})},
      // Made absolute against the address as typed.
      {Url("/r/start"), false, true,
       Lines({p + "/r/a.html", p + "/b.html", p + "/c.png", "http://other.invalid/x"})},
      {Url("/r/start"), true, true,
       Lines({p + "/dir/a.html", p + "/b.html", p + "/c.png", "http://other.invalid/x",
              p + "/dir/page.html#part"})},
      {Url("/base.html"), false, false, Lines({"bg.png", "x.html"})},
      {Url("/base.html"), true, false,
       Lines({p + "/elsewhere/dir/bg.png", p + "/elsewhere/dir/x.html"})},
      {Url("/base.html"), false, true, Lines({p + "/bg.png", p + "/x.html"})},
      // The browser is given "http://" in front; the typed address has no scheme, so the links
      // come back as written.
      {"127.0.0.1:" + std::to_string(server_.port()) + "/r/start", false, true,
       Lines({"a.html", "../b.html", "/c.png", "http://other.invalid/x"})},
      {Url("/site/empty.html"), true, true, "リンク情報なし"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address + (c.flags_4 ? " flags 4" : " flags 0") +
                 (c.absolute ? " absolute" : ""));
    form_.CheckBox1.set_active(c.flags_4);
    form_.CheckBox2.set_active(c.absolute);
    Run(c.address);
    EXPECT_EQ(Memo(), c.memo);
    EXPECT_TRUE(gtk_testing::OtherVisibleWindows(form_).empty());
  }
}

TEST_F(Form1Test, AnAddressThatCannotBeLoadedListsThePageThatSaysWhy) {
  const testing_servers::RefusingPort refusing;
  Run(refusing.Url("/gone.html"));
  EXPECT_EQ(Memo(), "リンク情報なし");
}

TEST_F(Form1Test, TheFirstWaitEndsAtInteractiveAndTheRunWaitsForComplete) {
  struct {
    bool seen = false;
    int ready_state = -1;
    std::string memo = "not seen";
  } at_release;
  // At a pump call of the wait for the complete document, once the image has been asked for.
  InsidePump release(
      form_.message_pump(),
      [&] {
        return form_.stage() == TForm1::RunStage::waiting_for_document &&
               server_.Asked("/held.png");
      },
      [&] {
        at_release = {true, form_.WebBrowser1.ReadyState(), Memo()};
        gate_.Open();
      });
  Run(Url("/slow-image.html"));
  EXPECT_TRUE(at_release.seen);
  EXPECT_EQ(at_release.ready_state, WebBrowser::kInteractive);
  EXPECT_EQ(at_release.memo, "");
  EXPECT_EQ(Memo(), Lines({"x.html", "/held.png"}));
}

TEST_F(Form1Test, WaitsEndAtTheLimitWithTheNavigationStopped) {
  // No answer at all: no document. The wait reaches its limit once the browser has asked for
  // the page: the engine can lose the next navigation after a stop before a load has started.
  form_.set_wait_limit(std::chrono::milliseconds(300));
  InsidePump asked(form_.message_pump(), 1,
                   [&] { RunUntil([&] { return server_.Asked("/held.html"); }); });
  Run(Url("/held.html"));
  EXPECT_TRUE(asked.ran());
  EXPECT_EQ(Memo(), "");
  EXPECT_TRUE(gtk_testing::OtherVisibleWindows(form_).empty());
  EXPECT_EQ(form_.WebBrowser1.ReadyState(), WebBrowser::kComplete);
  // A page whose image never comes: the document it has is walked. The first wait has no limit
  // to reach (the page becomes interactive however long that takes); the limit is set during it,
  // for the wait for the complete document and for the page's answers, which take far less.
  form_.set_wait_limit(std::chrono::hours(1));
  InsidePump limit(form_.message_pump(), 1, [&] {
    EXPECT_EQ(form_.stage(), TForm1::RunStage::waiting_for_browser);
    form_.set_wait_limit(std::chrono::seconds(5));
  });
  Run(Url("/slow-image.html"));
  EXPECT_TRUE(limit.ran());
  EXPECT_EQ(Memo(), Lines({"x.html", "/held.png"}));
}

TEST_F(Form1Test, ADownloadIsCancelledAndTheRunEndsQuietly) {
  form_.Memo1.get_buffer()->set_text("previous result");
  Run(Url("/file.bin"));
  EXPECT_EQ(Memo(), "");
  EXPECT_TRUE(gtk_testing::OtherVisibleWindows(form_).empty());
  RunUntil([&] { return form_.WebBrowser1.downloads_cancelled() == 1; });
  RunPending();
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(pagelinks_testing::test_home)) {
    EXPECT_EQ(entry.path().filename().string().find("file"), std::string::npos) << entry.path();
  }
}

TEST_F(Form1Test, ADocumentThatIsNotHTMLIsAnErrorShownInTheDialog) {
  form_.Memo1.get_buffer()->set_text("previous result");
  DialogAnswerer answerer;
  Run(Url("/image.svg"));
  EXPECT_EQ(answerer.answered(), 1);
  EXPECT_EQ(answerer.title(), "pagelinks");
  EXPECT_EQ(answerer.text(), "Interface not supported.");
  EXPECT_EQ(Memo(), "");
  EXPECT_FALSE(form_.running());
}

TEST_F(Form1Test, ASecondClickRunsToItsEndInsideTheFirstWhichThenWritesLast) {
  // Both runs make links absolute; the second one also asks for expanded addresses.
  form_.CheckBox2.set_active(true);
  std::string second_result;
  // Inside the first wait of the first run, before it has seen any event of its navigation.
  InsidePump second_click(form_.message_pump(), 1, [&] {
    EXPECT_EQ(form_.stage(), TForm1::RunStage::waiting_for_browser);
    form_.CheckBox1.set_active(true);
    Run(Url("/b/second.html"));
    second_result = Memo();
  });
  Run(Url("/a/first.html"));
  EXPECT_TRUE(second_click.ran());
  EXPECT_EQ(second_result, Lines({Url("/b/two.html")}));
  // The first run resumes with the page the browser now holds, its own AttributeFlags (0: the
  // link as written) and its own address.
  EXPECT_EQ(Memo(), Lines({Url("/a/two.html")}));
  EXPECT_FALSE(form_.running());
}

TEST_F(Form1Test, ClosingMidRunLetsTheRunFinish) {
  InsidePump close(form_.message_pump(), 1, [&] { form_.close(); });
  Run(Url("/a/first.html"));
  EXPECT_TRUE(close.ran());
  EXPECT_FALSE(form_.get_visible());
  // The run stops at the close, its page process ended: nothing is listed.
  EXPECT_EQ(Memo(), "");
}

TEST_F(Form1Test, CtrlWAndCtrlQDuringAWaitCloseTheWindowAsItsCloseButtonDoes) {
  for (const gtk_testing::CloseWay& way : gtk_testing::kCloseWays) {
    SCOPED_TRACE(way.name);
    TForm1 form;
    form.present();
    RunPending();
    InsidePump close(form.message_pump(), 1, [&] {
      EXPECT_EQ(form.stage(), TForm1::RunStage::waiting_for_browser);
      EXPECT_TRUE(gtk_testing::CloseBy(way, form));
      EXPECT_FALSE(form.get_visible());
    });
    form.Edit1.set_text(Url("/a/first.html"));
    Click(form.Button1);
    EXPECT_TRUE(close.ran());
    EXPECT_FALSE(form.get_visible());
    EXPECT_FALSE(form.running());
    // As with the close button: the run stops at the close, nothing is listed.
    EXPECT_EQ(gtk_testing::MemoText(form.Memo1), "");
  }
}

// The run reads the page once it has settled: links that the page adds after its load, once a
// fetch has answered, are listed.
TEST_F(Form1Test, TheRunReadsThePageOnceItHasSettled) {
  Run(Url("/fetches.html"));
  EXPECT_EQ(Memo(), Lines({"/static.html", "/fetched.html"}));
}

TEST_F(Form1Test, TheSplitterChangesOnlyTheStripAndMemo1) {
  RunUntil([&] { return form_.Root.get_height() == 437; });
  const auto drag = form_.Splitter1.drag();
  // Memo1 keeps at least 30, or more if it needs more.
  int memo_minimum = 0, unused = 0;
  form_.Memo1Scroller.measure(Gtk::Orientation::VERTICAL, -1, memo_minimum, unused, unused, unused);
  const int highest = 437 - 70 - 3 - std::max(30, memo_minimum);
  struct Step {
    double offset;
    int strip;
  };
  for (const Step& step : {Step{50, 123}, Step{-50, 73}, Step{-44, 0}, Step{40, 40}, Step{-11, 0},
                           Step{1000, highest}, Step{30.0 - highest, 30}}) {
    SCOPED_TRACE(step.offset);
    g_signal_emit_by_name(drag->gobj(), "drag-begin", 0.0, 0.0);
    g_signal_emit_by_name(drag->gobj(), "drag-update", 0.0, step.offset);
    g_signal_emit_by_name(drag->gobj(), "drag-end", 0.0, step.offset);
    RunUntil([&] { return form_.WebBrowser1.get_height() == step.strip; });
    RunPending();
    EXPECT_EQ(form_.Panel1.get_height(), 70);
    EXPECT_EQ(form_.Splitter1.get_height(), 3);
    EXPECT_EQ(form_.Memo1Scroller.get_height(), 437 - 70 - 3 - step.strip);
    EXPECT_EQ(form_.Root.get_height(), 437);
  }
}

}  // namespace
}  // namespace pagelinks
