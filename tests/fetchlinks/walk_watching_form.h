// The fetchlinks window with a way for tests to tell the walk's pump calls from the download's:
// its documents note when the walk over them starts (the walk asks for all() first).
#pragma once

#include <memory>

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

}  // namespace fetchlinks
