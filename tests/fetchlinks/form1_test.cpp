// The fetchlinks window, for real under Xvfb, against servers on 127.0.0.1.
#include "fetchlinks/form1.h"

#include <glibmm/miscutils.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "form_test_support.h"
#include "tests/support/gtk_test_support.h"
#include "tests/support/loopback_servers.h"

namespace fetchlinks {
namespace {

using gtk_testing::Click;
using gtk_testing::DialogAnswerer;
using gtk_testing::InsidePump;
using gtk_testing::MemoText;
using gtk_testing::RunPending;

// A link longer than Memo1 is wide, which the result area wraps.
const std::string kLongLink =
    "deep/" + std::string(200, 'a') + "/" + std::string(100, 'b') + ".html";

// A window whose documents fail while the walk reads them.
class FailingDocument : public htmldoc::HTMLDocument {
 public:
  std::unique_ptr<linkcollect::IHTMLElementCollection> all() const override {
    throw std::runtime_error("The element collection is not available");
  }
};

class FailingForm : public TForm1 {
 protected:
  std::unique_ptr<htmldoc::HTMLDocument> CreateDocument() override {
    return std::make_unique<FailingDocument>();
  }
};

class Form1Test : public FormTest<Form1Test> {
 public:
  static void AddRoutes(httplib::Server& server) {
    server.set_mount_point("/", EXAMPLES_SITE);
    server.Get("/long.html", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<a href=" + kLongLink + ">long</a>", "text/html");
    });
  }
};

const char* const kIndexLinks[] = {"style.css",
                                   "script.js",
                                   "images/bg.png",
                                   "images/logo.png",
                                   "about.html",
                                   "./about.html",
                                   "about.html#team",
                                   "/frames.html",
                                   "empty.html",
                                   "news/日本語.html",
                                   "news/%E6%97%A5%E6%9C%AC%E8%AA%9E.html",
                                   "/cgi-bin/report.pl",
                                   "https://www.debian.org/",
                                   "//www.gtk.org/",
                                   "mailto:webmaster@example.com",
                                   "news/../about.html",
                                   "frame-inner.html"};

TEST_F(Form1Test, StartState) {
  EXPECT_EQ(form_->get_title(), "Form1");
  EXPECT_EQ(form_->Edit1.get_text(), TForm1::kDefaultPageURL);
  EXPECT_FALSE(form_->CheckBox1.get_active());
  EXPECT_EQ(form_->CheckBox1.get_label(), "AbsoluteURL");
  EXPECT_EQ(form_->Button1.get_label(), "Button1");
  EXPECT_EQ(Memo(), "Memo1");
  // Tab in the result area goes on to the next control instead of typing a tab character.
  EXPECT_FALSE(form_->Memo1.get_accepts_tab());
  // What a screen reader says for each control.
  const std::pair<Gtk::Widget*, const char*> names[] = {{&form_->Edit1, "Page address"},
                                                        {&form_->Button1, "List links"},
                                                        {&form_->CheckBox1, "Absolute addresses"},
                                                        {&form_->Memo1, "Result"}};
  for (const auto& [widget, name] : names) {
    EXPECT_EQ(gtk_testing::AccessibleNameProblem(*widget, name), "") << name;
  }
  TForm1 with_address("http://127.0.0.1:1/x.htm");
  EXPECT_EQ(with_address.Edit1.get_text(), "http://127.0.0.1:1/x.htm");
}

TEST_F(Form1Test, ListsTheSamplePageWithAndWithoutAbsoluteOption) {
  std::string expected;
  for (const char* link : kIndexLinks) expected += std::string(link) + "\r\n";
  Run(Url("/index.html"));
  EXPECT_EQ(Memo(), expected);

  const std::string base = Url("/");
  std::string absolute;
  for (const char* link :
       {"style.css", "script.js", "images/bg.png", "images/logo.png", "about.html",
        "about.html#team", "frames.html", "empty.html", "news/日本語.html",
        "news/%E6%97%A5%E6%9C%AC%E8%AA%9E.html", "cgi-bin/report.pl"}) {
    absolute += base + link + "\r\n";
  }
  absolute += "https://www.debian.org/\r\nhttp://www.gtk.org/\r\nmailto:webmaster@example.com\r\n";
  absolute += base + "frame-inner.html\r\n";
  form_->CheckBox1.set_active(true);
  Run(Url("/index.html"));
  EXPECT_EQ(Memo(), absolute);
}

TEST_F(Form1Test, NoLinksFailedDownloadAndError) {
  Run(Url("/empty.html"));
  EXPECT_EQ(Memo(), "リンク情報なし");

  EXPECT_FALSE(form_->StatusBar1.get_visible());

  // Memo1 stays empty and the line under it says why; the next run clears it.
  const testing_servers::RefusingPort refusing;
  const struct {
    std::string address;
    std::string reason;
  } failures[] = {
      {Url("/missing.html"),
       "The page could not be downloaded: the server answered with status 404"},
      {refusing.Url("/"), "The page could not be downloaded: Couldn't connect to server"},
  };
  for (const auto& failure : failures) {
    SCOPED_TRACE(failure.address);
    Run(failure.address);
    EXPECT_EQ(Memo(), "");
    EXPECT_TRUE(form_->StatusBar1.get_visible());
    EXPECT_TRUE(std::string(form_->StatusBar1.get_text()).starts_with(failure.reason));
    EXPECT_TRUE(gtk_testing::OtherVisibleWindows(*form_).empty());
    EXPECT_FALSE(form_->get_cursor());
  }
  Run(Url("/empty.html"));
  EXPECT_EQ(Memo(), "リンク情報なし");
  EXPECT_FALSE(form_->StatusBar1.get_visible());
  EXPECT_EQ(form_->StatusBar1.get_text(), "");

  FailingForm failing;
  failing.present();
  failing.Memo1.get_buffer()->set_text("previous result");
  DialogAnswerer answerer;
  failing.Edit1.set_text(Url("/about.html"));
  failing.Button1Click();
  EXPECT_EQ(answerer.answered(), 1);
  EXPECT_EQ(answerer.title(), "fetchlinks");
  EXPECT_EQ(answerer.text(), "The element collection is not available.");
  EXPECT_EQ(MemoText(failing.Memo1), "");
  EXPECT_FALSE(failing.get_cursor());
  EXPECT_FALSE(failing.running());
}

TEST_F(Form1Test, SecondClickInsideTheFirstRunWritesFirstResultLast) {
  bool second_ran = false;
  InsidePump second_click(form_->message_pump(), 1, [&] {
    EXPECT_TRUE(form_->running());
    form_->Edit1.set_text(Url("/about.html"));
    form_->Button1Click();
    second_ran = Memo() == "style.css\r\nindex.html\r\n";
  });
  Run(Url("/big.html"));
  EXPECT_TRUE(second_click.ran());
  EXPECT_TRUE(second_ran);
  const std::string memo = Memo();
  EXPECT_TRUE(memo.starts_with("l0.htm\r\nl1.htm\r\n")) << memo.substr(0, 40);
  EXPECT_FALSE(form_->get_cursor());
}

TEST_F(Form1Test, TickingTheOptionMidWalkAffectsTheFollowingElements) {
  // The walk pumps once after each element: HTML, HEAD, BODY, then a P and an A for each link,
  // the A of "l<k>.htm" being element 4 + 2k. Ticked at the walk's 2000th call (the download's
  // calls before it are not counted), after element 1999, the box holds from the A of l998.htm on.
  InsidePump tick(
      form_->message_pump(),
      [&, calls = 0u]() mutable { return form_->walk_started() && ++calls >= 2000; },
      [&] { form_->CheckBox1.set_active(true); });
  Run(Url("/big.html"));
  EXPECT_TRUE(tick.ran());
  const std::string memo = Memo();
  EXPECT_TRUE(memo.starts_with("l0.htm\r\n")) << memo.substr(0, 40);
  EXPECT_NE(memo.find("\r\nl997.htm\r\n" + Url("/l998.htm") + "\r\n"), std::string::npos);
  EXPECT_TRUE(memo.ends_with(Url("/l99999.htm") + "\r\n"));
}

TEST_F(Form1Test, ClosingMidRunLetsTheRunFinish) {
  InsidePump close(
      form_->message_pump(), [&] { return form_->walk_started(); }, [&] { form_->close(); });
  Run(Url("/big.html"));
  EXPECT_TRUE(close.ran());
  EXPECT_FALSE(form_->get_visible());
  EXPECT_TRUE(Memo().ends_with("l99999.htm\r\n"));
}

TEST_F(Form1Test, CtrlWAndCtrlQCloseTheWindowAsItsCloseButtonDoes) {
  for (const gtk_testing::CloseWay& way : gtk_testing::kCloseWays) {
    SCOPED_TRACE(way.name);
    // Between runs the window goes at once.
    {
      TForm1 idle;
      idle.present();
      RunPending();
      EXPECT_TRUE(gtk_testing::CloseBy(way, idle));
      EXPECT_FALSE(gtk_testing::Shown(idle));
    }
    // During the walk it goes from the screen at once, and the run goes on to its end.
    WalkWatchingForm walking;
    walking.present();
    RunPending();
    InsidePump close(
        walking.message_pump(), [&] { return walking.walk_started(); },
        [&] {
          EXPECT_TRUE(gtk_testing::CloseBy(way, walking));
          EXPECT_FALSE(walking.get_visible());
        });
    walking.Edit1.set_text(Url("/big.html"));
    Click(walking.Button1);
    EXPECT_TRUE(close.ran());
    EXPECT_FALSE(walking.get_visible());
    EXPECT_FALSE(walking.running());
    EXPECT_TRUE(MemoText(walking.Memo1).ends_with("l99999.htm\r\n"));
    // No error showed either: the only other window is the fixture's.
    EXPECT_EQ(gtk_testing::OtherVisibleWindows(walking), std::vector<Gtk::Window*>{form_.get()});
  }
}

TEST_F(Form1Test, Memo1ShowsALongAddressWithoutHyphensAtItsBreaks) {
  EXPECT_TRUE(gtk_testing::NoHyphensOverTheWholeText(form_->Memo1));
  Run(Url("/long.html"));
  EXPECT_EQ(Memo(), kLongLink + "\r\n");
  EXPECT_TRUE(gtk_testing::NoHyphensOverTheWholeText(form_->Memo1));
  // What the user types or pastes, at the end or inside, shows so too.
  auto buffer = form_->Memo1.get_buffer();
  buffer->insert(buffer->end(), "typed/" + std::string(100, 'c'));
  buffer->insert(buffer->get_iter_at_offset(10), std::string(50, 'd'));
  EXPECT_TRUE(gtk_testing::NoHyphensOverTheWholeText(form_->Memo1));
}

}  // namespace
}  // namespace fetchlinks

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the tests needs no display.
  if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
  Glib::set_application_name("fetchlinks");
  auto application = gtk_testing::StartGtk("org.linklisters.fetchlinks.tests");
  return RUN_ALL_TESTS();
}
