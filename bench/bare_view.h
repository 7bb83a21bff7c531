// WebKit's bare load, the yardstick of the browser benchmarks: a web view made as
// browser::WebBrowser makes its own (the same web context, memory bound and network session),
// with only the handlers that time its loads, alone in a window of the strip's size.
#pragma once

#include <glibmm/main.h>
#include <gtkmm/window.h>
#include <webkit/webkit.h>

#include <chrono>
#include <string>

#include "browser/web_browser.h"
#include "tests/support/gtk_test_support.h"

namespace bench {

using Clock = std::chrono::steady_clock;

constexpr int kStripWidth = 384;
constexpr int kStripHeight = 73;
// Far past any page's load here; only a load that never ends reaches it.
constexpr std::chrono::seconds kLoadLimit(120);

inline double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// One timing, or why there is none. A listing's timing leaves out its settling, which it gives
// beside.
struct Timing {
  double ms = 0;
  std::string error;
  double settle_ms = 0;
};

class BareView {
 public:
  BareView() {
    context_ = browser::NewPageContext(browser::PageMemoryLimit());
    session_ = webkit_network_session_new_ephemeral();
    view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "network-session", session_, nullptr)));
    g_signal_connect(view_, "load-changed", G_CALLBACK(&BareView::OnLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(&BareView::OnLoadFailed), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&BareView::OnTerminated), this);
    view_widget_ = Glib::wrap(GTK_WIDGET(view_));
    // Not resizable, the window takes the view's size and no more.
    view_widget_->set_size_request(kStripWidth, kStripHeight);
    window_.set_resizable(false);
    window_.set_child(*view_widget_);
    window_.present();
  }
  ~BareView() {
    g_signal_handlers_disconnect_by_data(view_, this);
    window_.unset_child();
    g_object_unref(view_);
    g_object_unref(session_);
    g_object_unref(context_);
  }
  BareView(const BareView&) = delete;
  BareView& operator=(const BareView&) = delete;

  WebKitWebView* view() const { return view_; }
  Gtk::Widget& view_widget() { return *view_widget_; }

  Timing Load(const std::string& address) {
    gtk_testing::RunPending();
    loading_ = true;
    ended_ = false;
    error_.clear();
    const Clock::time_point start = Clock::now();
    webkit_web_view_load_uri(view_, address.c_str());
    const Clock::time_point deadline = start + kLoadLimit;
    auto context = Glib::MainContext::get_default();
    // A wake-up every second, so that the deadline is seen while nothing happens.
    sigc::connection tick = Glib::signal_timeout().connect_seconds([] { return true; }, 1);
    while (!ended_ && Clock::now() < deadline) context->iteration(true);
    tick.disconnect();
    loading_ = false;
    if (!ended_) {
      return {0, "the load did not end within " + std::to_string(kLoadLimit.count()) + " s"};
    }
    return {Milliseconds(end_ - start), error_};
  }

 private:
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto& self = *static_cast<BareView*>(data);
    if (event != WEBKIT_LOAD_FINISHED || !self.loading_ || self.ended_) return;
    self.end_ = Clock::now();
    self.ended_ = true;
  }
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error,
                               gpointer data) {
    static_cast<BareView*>(data)->error_ = std::string("the load failed: ") + error->message;
    return FALSE;
  }
  // The process's end during a load may come without the load's.
  static void OnTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                           gpointer data) {
    auto& self = *static_cast<BareView*>(data);
    if (!self.loading_) return;
    self.error_ = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT
                      ? "the page process ran out of memory"
                      : "the page process ended";
    self.end_ = Clock::now();
    self.ended_ = true;
  }

  WebKitWebContext* context_ = nullptr;
  WebKitNetworkSession* session_ = nullptr;
  WebKitWebView* view_ = nullptr;
  Gtk::Widget* view_widget_ = nullptr;
  Gtk::Window window_;
  bool loading_ = false;
  bool ended_ = false;
  Clock::time_point end_;
  std::string error_;
};

}  // namespace bench
