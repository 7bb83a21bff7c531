// What the fetchlinks window tests share: a window whose documents note when the walk over them
// starts (the walk asks for all() first), so that a test can tell the walk's pump calls from the
// download's, and a page long enough for the walk to run the pump many times.
#pragma once

#include <httplib.h>

#include <memory>
#include <string>

#include "fetchlinks/form1.h"
#include "htmldoc/html_document.h"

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

}  // namespace fetchlinks
