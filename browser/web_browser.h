// The browser strip: a WebKit web view behind the three operations the window uses, Navigate,
// ReadyState and Document.
#pragma once

#include <gtkmm/box.h>
#include <webkit/webkit.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/browser_document.h"
#include "browser/page_process_watch.h"

namespace browser {

// The address the browser loads for the one typed: white space around it dropped, and
// "http://" put in front when it names no scheme ("host:port/..." names none).
std::string NavigationAddress(std::string_view typed);

// The page process's memory bound in MiB: a quarter of the machine's memory, at most 5120. WebKit
// alone peaks at 2.7 GB for 500,000 anchors in <div>s, and the listing of that page at 3.7 GB
// (its snapshot); 2,000,000 anchors would take over 10 GB.
unsigned PageMemoryLimit();

// A new web context (owned by the caller) whose page processes are ended past memory_limit MiB,
// measured every second by WebKit (when the page's main thread is free).
WebKitWebContext* NewPageContext(unsigned memory_limit);

// What the browser's requests carry besides its own (listlinks --render): header lines
// ("Name: value") on the page's own request, cookies ("name=value; ...") for the host of each
// address it is sent to, the user agent, and the proxy: the one given, the one the environment
// names (proxy_from_environment), or none. A User-Agent line is the user agent (over
// user_agent), a Cookie line's cookies join cookie's: WebKit writes those two lines itself.
struct RequestOptions {
  std::vector<std::string> headers;
  std::optional<std::string> cookie;
  std::optional<std::string> user_agent;
  std::optional<std::string> proxy;
  bool proxy_from_environment = false;
};

class WebBrowser : public Gtk::Box {
 public:
  // ReadyState values.
  static constexpr int kUninitialized = 0;
  static constexpr int kLoading = 1;
  static constexpr int kInteractive = 3;
  static constexpr int kComplete = 4;

  // A web view of its own on an ephemeral network session: cookies and cache live as long as
  // the strip, and nothing is written to disk. Downloads are cancelled. The page's process is
  // ended when its memory passes memory_limit MiB (see Document), by WebKit or, when the page
  // keeps WebKit's monitor from measuring, by the strip's PageProcessWatch.
  //
  // The page cannot stop a run or cover the window: its dialogs are answered as a browser
  // without a screen answers them (an alert dismissed, a confirm answered "Cancel", a prompt
  // cancelled, a before-unload question answered "leave"), and a request for a user name and
  // password goes on without one, so the view shows what the server sends with its refusal.
  // Navigations stay on http and https (also about:blank and about:srcdoc, which load
  // nothing): any other is not followed.
  explicit WebBrowser(unsigned memory_limit = PageMemoryLimit());
  ~WebBrowser() override;
  WebBrowser(const WebBrowser&) = delete;
  WebBrowser& operator=(const WebBrowser&) = delete;

  // From the next navigation on, the requests carry these (without a call, the view's own
  // settings and the system's proxy stay).
  void SetRequestOptions(RequestOptions options);

  // Starts loading the address (see NavigationAddress). From its return until the new page
  // commits, ReadyState reads kLoading.
  void Navigate(std::string_view address);

  // kUninitialized before any navigation; kLoading until the page of the latest navigation
  // commits; kInteractive from then on; kComplete when its load has ended, also without a page
  // (a download, Stop before the commit). An address that cannot be loaded, or that leads to one
  // of another scheme than http and https, gives a short page saying why, which then goes
  // through the same states; so does the end of the page's process before the page came (WebKit
  // ends it so when a page redirects to a file: address).
  int ReadyState() const { return ready_state_; }

  // The current page's document; nullptr when the latest navigation has not given one. Throws
  // when the page's process has ended during the navigation after the page came (see
  // PageProcessEndedMessage). The document's operations wait at most answer_limit for each
  // answer.
  std::unique_ptr<BrowserDocument> Document(std::chrono::milliseconds answer_limit) const;

  // How many times the view's page process has ended since the browser was made, and why it
  // last did (PageProcessEndedMessage): the document's questions end when it changes.
  int page_process_ends() const { return page_process_ends_; }
  const std::string& last_page_process_end() const { return last_page_process_end_; }

  // Why the latest navigation's page could not be loaded, when it could not (the strip then
  // shows the short page saying so).
  const std::optional<std::string>& load_failure() const { return load_failure_; }

  // The HTTP status of the latest navigation's page, after its redirects; 0 before the page has
  // come, and for one that came otherwise (the short page of a failure, about:blank).
  unsigned page_status() const;

  // Stops the current navigation; ReadyState reads kComplete from then on.
  void Stop();

  // The next Navigate ends the page's process first, so that the next page has a new one: a
  // process that has held a large page keeps much of its memory for the next pages.
  void RenewPageProcessAtNextNavigation() { renew_process_ = true; }

  // Ends the page's process, and with it whatever the page is doing; a navigation under way ends
  // as at any end of the process. The next navigation starts a new process.
  void EndPageProcess();

  // The page's requests (its document's and its subresources', fetches among them) that have
  // started and not yet ended, and when that last changed.
  int requests_in_flight() const { return static_cast<int>(requests_.size()); }
  std::chrono::steady_clock::time_point requests_changed() const { return requests_changed_; }

  WebKitWebView* view() const { return view_; }
  // The web view as a widget (the one that takes the focus).
  Gtk::Widget& view_widget() { return *view_widget_; }
  int downloads_cancelled() const { return downloads_cancelled_; }

 private:
  enum class Phase { idle, requested, error_page_requested, started, committed, finished };

  // The options' cookies, for the host of uri, in the session's cookie store before the load.
  void AddCookies(const std::string& uri);

  static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView* view, WebKitLoadEvent event, gchar* failing_uri,
                               GError* error, gpointer self);
  static void OnHistoryChanged(WebKitBackForwardList* list, WebKitBackForwardListItem* added,
                               gpointer removed, gpointer self);
  static void OnIsLoading(GObject* view, GParamSpec* property, gpointer self);
  static void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason,
                                     gpointer self);
  static void OnDownloadStarted(WebKitNetworkSession* session, WebKitDownload* download,
                                gpointer self);
  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self);
  static gboolean OnScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer self);
  static void OnResourceLoadStarted(WebKitWebView* view, WebKitWebResource* resource,
                                    WebKitURIRequest* request, gpointer self);
  static void OnResourceEnded(WebKitWebResource* resource, gpointer self);
  static void OnResourceFailed(WebKitWebResource* resource, GError* error, gpointer self);
  static gboolean OnAuthenticate(WebKitWebView* view, WebKitAuthenticationRequest* request,
                                 gpointer self);

  void End();
  void ForgetRequests();
  // The latest navigation's page becomes the short page saying why it could not be loaded, at
  // that address when at_address and it is of the web, else at about:blank.
  void ShowErrorPage(const char* address, std::string_view reason, bool at_address = true);

  WebKitWebContext* context_ = nullptr;
  WebKitNetworkSession* session_ = nullptr;
  WebKitWebView* view_ = nullptr;
  Gtk::Widget* view_widget_ = nullptr;
  Phase phase_ = Phase::idle;
  int ready_state_ = kUninitialized;
  bool has_document_ = false;  // the latest navigation has a page
  bool page_shown_ = false;    // the view holds a committed page
  bool ignore_finish_ = false;
  // Stop came before the load had started: stop it when it starts.
  bool stop_when_started_ = false;
  bool error_page_ = false;      // the latest navigation has asked for the error page
  bool same_document_ = false;   // the history changed before the latest navigation started
  std::string loading_address_;  // the latest navigation's address, after its redirects
  std::optional<std::string> process_ended_;
  int page_process_ends_ = 0;
  std::string last_page_process_end_;
  std::optional<std::string> load_failure_;
  int downloads_cancelled_ = 0;
  RequestOptions request_options_;
  bool renew_process_ = false;
  std::vector<WebKitWebResource*> requests_;  // in flight, each held by a reference
  std::chrono::steady_clock::time_point requests_changed_ = std::chrono::steady_clock::now();
  // Ends the page process past the memory bound while its main thread is too busy for WebKit's
  // own monitor; such an end comes as a crash.
  std::unique_ptr<PageProcessWatch> memory_watch_;
  int memory_watch_ends_ = 0;
};

}  // namespace browser
