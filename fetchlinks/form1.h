// The fetchlinks window: an address box, a start button, the absolute option and the result.
#pragma once

#include <gtkmm/checkbutton.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>

#include "download/http_client.h"
#include "forms/form.h"
#include "htmldoc/html_document.h"

namespace fetchlinks {

class TForm1 : public forms::Form {
 public:
  explicit TForm1(std::optional<std::string> page_address = std::nullopt);
  ~TForm1() override;

  // One run: download the address in Edit1, list its links in Memo1. The window's events run
  // during the download as during the walk: a click starts a nested run, and a close cancels
  // the download (the result stays empty, as for any failed download).
  void Button1Click() override;

 protected:
  // The off-screen document of one run (a seam for tests).
  virtual std::unique_ptr<htmldoc::HTMLDocument> CreateDocument();
  // Cancels the run's download.
  void OnCloseDuringRun() override;

 public:
  // The option beside Button1, and the runs' HTTP client. CheckBox1 is AbsoluteURL: each link
  // resolved against the page's address (pagelinks' CheckBox2).
  Gtk::CheckButton CheckBox1{"AbsoluteURL"};
  download::HttpClient IdHTTP1;
  // Under Memo1, shown only while it says why the last run's download failed.
  Gtk::Label StatusBar1;
};

}  // namespace fetchlinks
