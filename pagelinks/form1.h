// The pagelinks window: an address box, a start button, two options, the browser strip, a
// splitter and the result.
#pragma once

#include <gtkmm/checkbutton.h>
#include <gtkmm/eventcontrollerkey.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "browser/link_listing.h"
#include "browser/web_browser.h"
#include "forms/form.h"
#include "pagelinks/splitter.h"

namespace pagelinks {

class TForm1 : public forms::Form {
 public:
  // How long each wait of a run, and each answer of the page, lasts at most before the
  // navigation is stopped.
  static constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(60);

  // Where the innermost run is.
  enum class RunStage { idle, waiting_for_browser, waiting_for_document, settling, walking };

  explicit TForm1(std::optional<std::string> page_address = std::nullopt);
  ~TForm1() override;

  // One run: load the address in Edit1 in the strip, list the links of its document in Memo1.
  void Button1Click() override;

  RunStage stage() const { return stages_.empty() ? RunStage::idle : stages_.back(); }

  void set_wait_limit(std::chrono::milliseconds limit) { wait_limit_ = limit; }
  // When the runs read the page (browser::Settle's defaults unless told).
  void set_settle(browser::Settle settle) { settle_ = settle; }

  // Widgets beside those of forms::Form, in layout order: the options beside Button1, then the
  // strip and the splitter between the panel and Memo1. The names are the window design's:
  // CheckBox1 ("getAttribute : lFlags = 4") lists each address as the browser expands it,
  // CheckBox2 is AbsoluteURL, each link resolved against the page's address (fetchlinks'
  // CheckBox1).
  Gtk::CheckButton CheckBox1{"getAttribute : lFlags = 4"};
  Gtk::CheckButton CheckBox2{"AbsoluteURL"};
  browser::WebBrowser WebBrowser1;
  Splitter Splitter1;

  // The controls that Tab visits, in order.
  std::vector<Gtk::Widget*> TabOrder() {
    return {&Edit1, &Button1, &CheckBox1, &CheckBox2, &Memo1, &WebBrowser1};
  }

 private:
  // Ends the page's process.
  void OnCloseDuringRun() override;
  void RunSteps();
  // The walk's message pump; it ends the walk by throwing once the window has been closed.
  void PumpDuringWalk();
  bool MoveFocus(bool forward);

  Glib::RefPtr<Gtk::EventControllerKey> tab_keys_;
  std::chrono::milliseconds wait_limit_ = kWaitLimit;
  browser::Settle settle_;
  std::vector<RunStage> stages_;
};

}  // namespace pagelinks
