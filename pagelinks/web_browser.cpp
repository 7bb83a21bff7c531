#include "pagelinks/web_browser.h"

#include <glibmm/wrap.h>

#include "linkcollect/absolute_url.h"
#include "textutil/ascii.h"

namespace pagelinks {
namespace {

// RFC 3986's scheme followed by ":", unless what follows is a port (digits, then the end or
// "/", "?", "#"), as in "localhost:8080/".
bool HasScheme(std::string_view address) {
  const std::optional<std::size_t> colon = linkcollect::SchemeLength(address);
  if (!colon) return false;
  std::size_t digits_end = *colon + 1;
  while (digits_end < address.size() && textutil::IsAsciiDigit(address[digits_end])) ++digits_end;
  const bool port = digits_end > *colon + 1 &&
                    (digits_end == address.size() ||
                     std::string_view("/?#").find(address[digits_end]) != std::string_view::npos);
  return !port;
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The page shown for an address that cannot be loaded. It names no other address.
std::string ErrorPage(std::string_view address, std::string_view message) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Page not loaded</title>"
         "</head><body><p>The page could not be loaded.</p><p>" +
         EscapeHtml(address) + "</p><p>" + EscapeHtml(message) + "</p></body></html>";
}

const char* ProcessEndedMessage(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "The browser's page process crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "The browser's page process ran out of memory";
    default:
      return "The browser's page process was ended";
  }
}

}  // namespace

std::string NavigationAddress(std::string_view typed) {
  typed = textutil::TrimAsciiWhitespace(typed);
  if (typed.empty()) return "http://";
  return HasScheme(typed) ? std::string(typed) : "http://" + std::string(typed);
}

WebBrowser::WebBrowser() : Gtk::Box(Gtk::Orientation::VERTICAL) {
  session_ = webkit_network_session_new_ephemeral();
  // The web process's sandbox is WebKit's default and stays on.
  view_ = WEBKIT_WEB_VIEW(
      g_object_ref_sink(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session_, nullptr)));
  g_signal_connect(view_, "load-changed", G_CALLBACK(&WebBrowser::OnLoadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(&WebBrowser::OnLoadFailed), this);
  g_signal_connect(view_, "notify::is-loading", G_CALLBACK(&WebBrowser::OnIsLoading), this);
  g_signal_connect(webkit_web_view_get_back_forward_list(view_), "changed",
                   G_CALLBACK(&WebBrowser::OnHistoryChanged), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&WebBrowser::OnWebProcessTerminated),
                   this);
  g_signal_connect(session_, "download-started", G_CALLBACK(&WebBrowser::OnDownloadStarted), this);
  view_widget_ = Glib::wrap(GTK_WIDGET(view_));
  view_widget_->set_vexpand(true);
  append(*view_widget_);
}

WebBrowser::~WebBrowser() {
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_), this);
  g_signal_handlers_disconnect_by_data(session_, this);
  remove(*view_widget_);
  g_object_unref(view_);
  g_object_unref(session_);
}

void WebBrowser::Navigate(std::string_view address) {
  const std::string uri = NavigationAddress(address);
  phase_ = Phase::requested;
  ready_state_ = kLoading;
  has_document_ = false;
  error_page_ = false;
  same_document_ = false;
  process_ended_.reset();
  webkit_web_view_load_uri(view_, uri.c_str());
}

std::unique_ptr<BrowserDocument> WebBrowser::Document(
    std::chrono::milliseconds answer_limit) const {
  if (process_ended_) throw std::runtime_error(*process_ended_);
  if (!has_document_) return nullptr;
  return std::make_unique<BrowserDocument>(view_, answer_limit);
}

void WebBrowser::Stop() {
  if (phase_ != Phase::idle) End();
  webkit_web_view_stop_loading(view_);
}

void WebBrowser::End() {
  phase_ = Phase::finished;
  ready_state_ = kComplete;
}

// The view reports the loads of every navigation, also of those that a newer one replaced, and
// some of them only after Navigate has returned: a navigation counts from its own start on.
void WebBrowser::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& self = *static_cast<WebBrowser*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      if (self.phase_ == Phase::requested || self.phase_ == Phase::error_page_requested) {
        self.phase_ = Phase::started;
      }
      break;
    case WEBKIT_LOAD_REDIRECTED:
      break;
    case WEBKIT_LOAD_COMMITTED:
      if (self.phase_ == Phase::started) {
        self.phase_ = Phase::committed;
        self.ready_state_ = kInteractive;
        self.has_document_ = true;
        self.page_shown_ = true;
      }
      break;
    case WEBKIT_LOAD_FINISHED:
      // A load that another replaced ends this way right after its failure.
      if (self.ignore_finish_) {
        self.ignore_finish_ = false;
      } else if (self.phase_ == Phase::started || self.phase_ == Phase::committed) {
        self.End();
      }
      break;
  }
}

gboolean WebBrowser::OnLoadFailed(WebKitWebView* view, WebKitLoadEvent, gchar* failing_uri,
                                  GError* error, gpointer data) {
  auto& self = *static_cast<WebBrowser*>(data);
  // Loads outside a run (the user following a link in the strip) get WebKit's own page.
  if (self.phase_ == Phase::idle || self.phase_ == Phase::finished) return FALSE;
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    self.ignore_finish_ = true;
  } else if (self.phase_ == Phase::started &&
             !g_error_matches(error, WEBKIT_POLICY_ERROR,
                              WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    // Failed before its page came (not by turning into a download): the strip says why, and
    // that page is the navigation's page. When that page fails too, the navigation ends.
    if (!self.error_page_) {
      self.error_page_ = true;
      self.phase_ = Phase::error_page_requested;
      webkit_web_view_load_alternate_html(view, ErrorPage(failing_uri, error->message).c_str(),
                                          failing_uri, nullptr);
    }
  }
  return TRUE;
}

// A navigation within the page (to a fragment of the current address) has no load of its own:
// it adds to the history and the view stops loading, and the document stays the one the view
// holds. (The view also stops loading for a moment when a newer navigation replaces one that
// has not started, without a change of history.)
void WebBrowser::OnHistoryChanged(WebKitBackForwardList*, WebKitBackForwardListItem*, gpointer,
                                  gpointer data) {
  auto& self = *static_cast<WebBrowser*>(data);
  if (self.phase_ == Phase::requested) self.same_document_ = true;
}

void WebBrowser::OnIsLoading(GObject*, GParamSpec*, gpointer data) {
  auto& self = *static_cast<WebBrowser*>(data);
  if (self.phase_ == Phase::requested && self.same_document_ &&
      !webkit_web_view_is_loading(self.view_)) {
    self.End();
    self.has_document_ = self.page_shown_;
  }
}

void WebBrowser::OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                        gpointer data) {
  auto& self = *static_cast<WebBrowser*>(data);
  self.page_shown_ = false;
  if (self.phase_ == Phase::idle || self.phase_ == Phase::finished) return;
  self.End();
  self.has_document_ = false;
  self.process_ended_ = ProcessEndedMessage(reason);
}

void WebBrowser::OnDownloadStarted(WebKitNetworkSession*, WebKitDownload* download, gpointer data) {
  // Cancelled before a destination is chosen, so nothing is written.
  webkit_download_cancel(download);
  ++static_cast<WebBrowser*>(data)->downloads_cancelled_;
}

}  // namespace pagelinks
