// What the fetchlinks window tests share: a window whose documents note when the walk over them
// starts (the walk asks for all() first), so that a test can tell the walk's pump calls from the
// download's, a page long enough for the walk to run the pump many times, and the fixture of a
// suite of such windows with a page server.
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <memory>
#include <string>

#include "fetchlinks/form1.h"
#include "htmldoc/html_document.h"
#include "tests/support/gtk_test_support.h"
#include "tests/support/loopback_servers.h"

namespace fetchlinks {

class WalkWatchingDocument : public htmldoc::HTMLDocument {
 public:
  explicit WalkWatchingDocument(bool& walk_started) : walk_started_(walk_started) {}
  std::unique_ptr<linkcollect::IHTMLElementCollection> all() const override {
    walk_started_ = true;
    return HTMLDocument::all();
  }

 private:
  bool& walk_started_;
};

class WalkWatchingForm : public TForm1 {
 public:
  // Whether the walk of the last run's document has started.
  bool walk_started() const { return walk_started_; }

 protected:
  std::unique_ptr<htmldoc::HTMLDocument> CreateDocument() override {
    walk_started_ = false;
    return std::make_unique<WalkWatchingDocument>(walk_started_);
  }

 private:
  bool walk_started_ = false;
};

// Serves /big.html: 100,000 paragraphs, each with the link l<k>.htm.
inline void ServeBigPage(httplib::Server& server) {
  std::string big;
  for (int i = 0; i < 100000; ++i) big += "<p><a href=l" + std::to_string(i) + ".htm>x</a>";
  server.Get("/big.html", [big](const httplib::Request&, httplib::Response& r) {
    r.set_content(big, "text/html");
  });
}

// A fresh window for each test, and one page server on 127.0.0.1 for the suite's tests: it serves
// /big.html and the routes the suite adds in its public static AddRoutes(httplib::Server&).
template <class Suite>
class FormTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = new testing_servers::HttpServer;
    ServeBigPage(server_->server());
    Suite::AddRoutes(server_->server());
    server_->Start();
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }

  void SetUp() override {
    form_ = std::make_unique<WalkWatchingForm>();
    form_->present();
    gtk_testing::RunPending();
  }
  void TearDown() override {
    form_.reset();
    gtk_testing::RunPending();
  }

  // Types the address into the window and clicks its button.
  void Run(const std::string& address) {
    form_->Edit1.set_text(address);
    gtk_testing::Click(form_->Button1);
  }
  std::string Memo() { return gtk_testing::MemoText(form_->Memo1); }

  static std::string Url(const std::string& path) { return server_->Url(path); }

  static inline testing_servers::HttpServer* server_ = nullptr;
  std::unique_ptr<WalkWatchingForm> form_;
};

}  // namespace fetchlinks
