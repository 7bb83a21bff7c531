// The fetchlinks window: an address box, a start button, the absolute option and the result.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/fixed.h>
#include <gtkmm/headerbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <memory>
#include <optional>
#include <string>

#include "forms/style.h"
#include "download/http_client.h"
#include "forms/message_pump.h"
#include "htmldoc/html_document.h"

namespace fetchlinks {

class TForm1 : public Gtk::Window {
 public:
  // The address Edit1 shows at start, unless the program was given one.
  static constexpr const char* kDefaultPageURL = "https://www.debian.org/";

  explicit TForm1(std::optional<std::string> page_address = std::nullopt);
  ~TForm1() override;

  // One run: download the address in Edit1, list its links in Memo1.
  void Button1Click();

  // Whether a run is going on (runs nest when a click comes in during a wait or the walk).
  bool running() const { return runs_ > 0; }

 protected:
  // The off-screen document of one run (a seam for tests).
  virtual std::unique_ptr<htmldoc::HTMLDocument> CreateDocument();

  void FormCreate();
  bool OnCloseRequest();

 public:
  // Widgets, in layout and tab order.
  Gtk::HeaderBar TitleBar;
  Gtk::Box Root{Gtk::Orientation::VERTICAL};
  Gtk::Box Panel1{Gtk::Orientation::VERTICAL};
  Gtk::Entry Edit1;
  Gtk::Fixed PanelRow;
  Gtk::Button Button1{"Button1"};
  Gtk::CheckButton CheckBox1{"AbsoluteURL"};
  Gtk::ScrolledWindow Memo1Scroller;
  Gtk::TextView Memo1;
  download::HttpClient IdHTTP1;

 private:
  forms::FormStyle style_;
  forms::MessagePump pump_;
  std::string default_page_url_;
  int runs_ = 0;
  bool close_pending_ = false;
};

}  // namespace fetchlinks
