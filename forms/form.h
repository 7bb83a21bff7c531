// The window both programs are made of: the panel at the top with the address box and the start
// button, the result area at the bottom, and the runs the button starts. Each program adds its
// options to the panel's row and whatever goes between the panel and the result.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/fixed.h>
#include <gtkmm/headerbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/shortcutcontroller.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <functional>
#include <optional>
#include <string>

#include "forms/message_pump.h"
#include "forms/style.h"

namespace forms {

class Form : public Gtk::Window {
 public:
  // The address Edit1 shows at start, unless the program was given one.
  static constexpr const char* kDefaultPageURL = "https://www.debian.org/";
  // Where the panel's row under Edit1 starts, from the top of the panel.
  static constexpr int kPanelRowTop = 5 + 21;

  ~Form() override;

  // One run of the program on the address in Edit1.
  virtual void Button1Click() = 0;

  // Whether a run is going on (runs nest when a click comes in during a wait or the walk).
  bool running() const { return runs_ > 0; }

  // The pump the runs hand to their walks and waits.
  MessagePump& message_pump() { return pump_; }

  // Widgets, in layout order.
  Gtk::HeaderBar TitleBar;
  Gtk::Box Root{Gtk::Orientation::VERTICAL};
  Gtk::Box Panel1{Gtk::Orientation::VERTICAL};
  Gtk::Entry Edit1;
  Gtk::Fixed PanelRow;
  Gtk::Button Button1{"Button1"};
  Gtk::ScrolledWindow Memo1Scroller;
  Gtk::TextView Memo1;

 protected:
  // The frame with the client area client_width x client_height, the panel panel_height high
  // holding Edit1 and, below it, Button1; Memo1 under the panel. Button1 and Enter in Edit1 start
  // a run; Ctrl+W and Ctrl+Q close the window as its close button does.
  Form(std::optional<std::string> page_address, int client_width, int client_height,
       int panel_height);

  void FormCreate();
  // A close during a run hides the window at once, tells the program (OnCloseDuringRun) and lets
  // the run go on to its end; the program ends when it has (the application ends with its last
  // window).
  bool OnCloseRequest();
  // What a close during a run ends at once, so that the run can end soon: a download, a page.
  virtual void OnCloseDuringRun() {}
  // Whether the window was closed during the run going on.
  bool closed_during_run() const { return close_pending_; }

  // Runs the steps as one run. An error they throw shows in a dialog once they have returned (so
  // that what they held is released first), unless the window was closed meanwhile.
  void Run(const std::function<void()>& steps);

  MessagePump pump_;

 private:
  FormStyle style_;
  Glib::RefPtr<Gtk::ShortcutController> close_keys_;
  std::string default_page_url_;
  int runs_ = 0;
  bool close_pending_ = false;
};

}  // namespace forms
