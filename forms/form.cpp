/*
 * Builds the widgets the windows share and ties clicks, Enter and close requests to runs. Run
 * counts the runs in progress; OnCloseRequest reads that count to close at once or defer, and the
 * flag it sets keeps Run from showing errors afterwards.
 */
#include "forms/form.h"

#include <gtkmm/shortcut.h>
#include <gtkmm/shortcutaction.h>
#include <gtkmm/shortcuttrigger.h>

#include <exception>

#include "forms/error_display.h"
#include "forms/frame.h"

namespace forms {

Form::Form(std::optional<std::string> page_address, int client_width, int client_height,
           int panel_height)
    : style_(*this), default_page_url_(page_address.value_or(kDefaultPageURL)) {
  SetUpFormFrame(*this, TitleBar, Root, "Form1", client_width, client_height);

  Panel1.set_size_request(-1, panel_height);
  SetUpAddressBox(Edit1, client_width);
  Button1.set_size_request(75, 25);
  // PanelRow starts 26 pixels down the panel, so y is 30 - 26 = 4 within it.
  PanelRow.put(Button1, 9, 30 - kPanelRowTop);
  Panel1.append(Edit1);
  Panel1.append(PanelRow);

  SetUpResultArea(Memo1Scroller, Memo1);
  SetAccessibleName(Edit1, "Page address");
  SetAccessibleName(Button1, "List links");
  SetAccessibleName(Memo1, "Result");

  Root.append(Panel1);
  Root.append(Memo1Scroller);
  set_child(Root);

  Button1.signal_clicked().connect([this] { Button1Click(); });
  Edit1.signal_activate().connect([this] { Button1Click(); });
  // Connected ahead of GTK's default handler, so returning true keeps the window from being
  // destroyed.
  signal_close_request().connect([this] { return OnCloseRequest(); }, false);
  // Ctrl+W and Ctrl+Q activate the close button's own action, so that a close during a run is
  // deferred as the button's is; in the capture phase, so that no control with the focus (the
  // browser strip) keeps the keys.
  close_keys_ = Gtk::ShortcutController::create();
  close_keys_->set_name("close-keys");
  close_keys_->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  for (const guint key : {GDK_KEY_w, GDK_KEY_q}) {
    close_keys_->add_shortcut(
        Gtk::Shortcut::create(Gtk::KeyvalTrigger::create(key, Gdk::ModifierType::CONTROL_MASK),
                              Gtk::NamedAction::create("window.close")));
  }
  add_controller(close_keys_);
  FormCreate();
}

Form::~Form() = default;

void Form::FormCreate() { Edit1.set_text(default_page_url_); }

bool Form::OnCloseRequest() {
  if (!running()) return false;
  // Set before OnCloseDuringRun, so that errors from whatever that ends stay silent.
  close_pending_ = true;
  set_visible(false);
  OnCloseDuringRun();
  return true;
}

void Form::Run(const std::function<void()>& steps) {
  ++runs_;
  std::optional<std::string> error;
  try {
    steps();
  } catch (const std::exception& e) {
    error = e.what();
  }
  // The run still counts while the dialog shows, so a close then is deferred too.
  if (error && !close_pending_) ShowErrorDialog(*this, *error);
  // Nested runs share the flag: set at a count of 2, it survives the inner run's end at 1 and
  // clears at 0.
  if (--runs_ == 0) close_pending_ = false;
}

}  // namespace forms
