// The fetchlinks window while its download runs, for real under Xvfb: the server holds the
// response until the test releases it, so "during the download" is a condition, not a time.
#include <gtest/gtest.h>
#include <gtkmm/messagedialog.h>

#include "form_test_support.h"
#include "tests/support/download_cases.h"
#include "tests/support/gtk_test_support.h"
#include "tests/support/loopback_servers.h"

namespace fetchlinks {
namespace {

using gtk_testing::InsidePump;
using gtk_testing::RunUntil;
using testing_servers::HeldResponse;
using testing_servers::RawResponse;

const std::string kHeldPage = "<a href=held1.htm></a><a href=held2.htm></a>";
const std::string kHeldLinks = "held1.htm\r\nheld2.htm\r\n";

class DownloadWindowTest : public FormTest<DownloadWindowTest> {
 public:
  static void AddRoutes(httplib::Server& server) {
    server.Get("/two.html", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<link rel=stylesheet href=style.css><a href=index.html>", "text/html");
    });
  }

 protected:
  void SetUp() override {
    FormTest::SetUp();
    form_->Memo1.get_buffer()->set_text("previous result");
  }
  void TearDown() override {
    held_.Release();
    FormTest::TearDown();
  }

  HeldResponse held_{RawResponse("Content-Type: text/html\r\n", kHeldPage)};
};

TEST_F(DownloadWindowTest, TheWindowDrawsAndTakesAClickWhileTheServerHoldsThePage) {
  bool held_when_clicked = false;
  std::string memo_before_click = "not run";
  bool drew_a_frame = false;
  std::string nested_result;
  // From the first pump of the run: the download's.
  InsidePump during_download(form_->message_pump(), 1, [&] {
    RunUntil([&] { return held_.holding(); });
    held_when_clicked = form_->running();
    memo_before_click = Memo();
    form_->add_tick_callback([&](const Glib::RefPtr<Gdk::FrameClock>&) {
      drew_a_frame = true;
      return false;
    });
    RunUntil([&] { return drew_a_frame; });
    form_->Edit1.set_text(Url("/two.html"));
    form_->Button1Click();
    nested_result = Memo();
    held_.Release();
  });
  Run(held_.Url("/held.html"));
  EXPECT_TRUE(held_when_clicked);
  EXPECT_EQ(memo_before_click, "");  // the old result is gone from the screen at once
  EXPECT_EQ(nested_result, "style.css\r\nindex.html\r\n");
  EXPECT_EQ(Memo(), kHeldLinks);  // the first run writes last
  EXPECT_FALSE(form_->running());
  EXPECT_FALSE(form_->get_cursor());
}

TEST_F(DownloadWindowTest, ClosingDuringTheDownloadCancelsItAndEndsTheRunQuietly) {
  // Only the cancel can end the download before the test's deadline.
  form_->IdHTTP1.SetIdleTimeout(std::chrono::hours(1));
  form_->IdHTTP1.SetTotalTimeout(std::chrono::hours(1));
  InsidePump during_download(form_->message_pump(), 1, [&] {
    RunUntil([&] { return held_.holding(); });
    form_->close();
  });
  Run(held_.Url("/held.html"));
  EXPECT_FALSE(form_->get_visible());
  EXPECT_FALSE(form_->running());
  EXPECT_EQ(Memo(), "");
  EXPECT_TRUE(gtk_testing::OtherVisibleWindows(*form_).empty());  // no error dialog
  // The client hung up while the response was still held.
  EXPECT_TRUE(held_.WaitUntilHandled());
}

// Against the case above: once the download is done, a close lets the walk run to its end.
TEST_F(DownloadWindowTest, ClosingDuringTheWalkLetsTheRunFinish) {
  bool closed_in_run = false;
  InsidePump in_walk(
      form_->message_pump(), [&] { return form_->walk_started(); },
      [&] {
        closed_in_run = form_->running();
        form_->close();
      });
  Run(Url("/big.html"));
  EXPECT_TRUE(in_walk.ran());
  EXPECT_TRUE(closed_in_run);
  EXPECT_FALSE(form_->get_visible());
  EXPECT_TRUE(Memo().starts_with("l0.htm\r\n"));
  EXPECT_TRUE(Memo().ends_with("l99999.htm\r\n"));
}

TEST_F(DownloadWindowTest, ListsAPageCompressedWhatTheRequestSays) {
  testing_servers::RawServer gzip([](int socket, const std::string&) {
    testing_servers::RawServer::Send(
        socket, RawResponse("Content-Type: text/html\r\nContent-Encoding: gzip\r\n",
                            testing_servers::Compress(
                                "<a href=one.htm></a><img src=two.png><a href=three.htm></a>",
                                testing_servers::ZlibFormat::kGzip)));
  });
  Run(gzip.Url("/gzip.html"));
  EXPECT_EQ(Memo(), "one.htm\r\ntwo.png\r\nthree.htm\r\n");
}

}  // namespace
}  // namespace fetchlinks
