// The pagelinks window: an address box, a start button, two options, the browser strip, a
// splitter and the result.
#pragma once

#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/entry.h>
#include <gtkmm/eventcontrollerkey.h>
#include <gtkmm/fixed.h>
#include <gtkmm/headerbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "forms/style.h"
#include "forms/message_pump.h"
#include "pagelinks/splitter.h"
#include "pagelinks/web_browser.h"

namespace pagelinks {

class TForm1 : public Gtk::Window {
 public:
  // The address Edit1 shows at start, unless the program was given one.
  static constexpr const char* kDefaultPageURL = "https://www.debian.org/";
  // How long each wait of a run lasts at most before the navigation is stopped.
  static constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(60);

  // Where the innermost run is.
  enum class RunStage { idle, waiting_for_browser, waiting_for_document, walking };

  explicit TForm1(std::optional<std::string> page_address = std::nullopt);
  ~TForm1() override;

  // One run: load the address in Edit1 in the strip, list the links of its document in Memo1.
  void Button1Click();

  // Whether a run is going on (runs nest when a click comes in during a wait or the walk).
  bool running() const { return !stages_.empty(); }
  RunStage stage() const { return stages_.empty() ? RunStage::idle : stages_.back(); }

  void set_wait_limit(std::chrono::milliseconds limit) { wait_limit_ = limit; }

 protected:
  void FormCreate();
  bool OnCloseRequest();

 public:
  // Widgets, in layout order.
  Gtk::HeaderBar TitleBar;
  Gtk::Box Root{Gtk::Orientation::VERTICAL};
  Gtk::Box Panel1{Gtk::Orientation::VERTICAL};
  Gtk::Entry Edit1;
  Gtk::Fixed PanelRow;
  Gtk::Button Button1{"Button1"};
  Gtk::CheckButton CheckBox1{"getAttribute : lFlags = 4"};
  Gtk::CheckButton CheckBox2{"AbsoluteURL"};
  WebBrowser WebBrowser1;
  Splitter Splitter1;
  Gtk::ScrolledWindow Memo1Scroller;
  Gtk::TextView Memo1;

  // The controls that Tab visits, in order.
  std::vector<Gtk::Widget*> TabOrder() {
    return {&Edit1, &Button1, &CheckBox1, &CheckBox2, &Memo1, &WebBrowser1};
  }

 private:
  void RunSteps();
  // Polls until the condition holds, the test first; between tests the pending events run and
  // the thread pauses 1 ms. Past the wait limit the navigation is stopped and the wait ends.
  void Wait(const std::function<bool()>& done);
  bool MoveFocus(bool forward);

  forms::FormStyle style_;
  forms::MessagePump pump_;
  Glib::RefPtr<Gtk::EventControllerKey> tab_keys_;
  std::string default_page_url_;
  std::chrono::milliseconds wait_limit_ = kWaitLimit;
  std::vector<RunStage> stages_;
  bool close_pending_ = false;
};

}  // namespace pagelinks
