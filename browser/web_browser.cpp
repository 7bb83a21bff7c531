#include "browser/web_browser.h"

#include <glibmm/main.h>
#include <glibmm/wrap.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "browser/settle_scripts.h"
#include "linkcollect/absolute_url.h"
#include "textutil/ascii.h"

namespace browser {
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

// The page shown for an address that cannot be loaded: the reason first, in a size that the
// strip shows whole at its first height. It names no other address.
std::string ErrorPage(std::string_view address, std::string_view reason) {
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Page not loaded</title>"
         "<style>body{margin:4px;font:13px/16px sans-serif}p{margin:0 0 4px}</style></head>"
         "<body><p>" +
         EscapeHtml(reason) + "</p><p>The page could not be loaded: " + EscapeHtml(address) +
         "</p></body></html>";
}

// The address's scheme in lower case, empty when it names none.
std::string Scheme(std::string_view address) {
  const std::optional<std::size_t> colon = linkcollect::SchemeLength(address);
  if (!colon) return {};
  return textutil::AsciiLowercase(address.substr(0, *colon));
}

// Whether the address is of the web: http or https.
bool IsWebAddress(std::string_view address) {
  const std::string scheme = Scheme(address);
  return scheme == "http" || scheme == "https";
}

// Whether a navigation to the address is followed: the web's, and the two about: pages that
// load nothing (a new frame's empty page, a frame's srcdoc).
bool Followed(std::string_view address) {
  if (IsWebAddress(address)) return true;
  const std::string_view page = address.substr(0, address.find_first_of("?#"));
  return page == "about:blank" || page == "about:srcdoc";
}

std::string NotFollowed(std::string_view address, bool redirect) {
  const std::string scheme = Scheme(address);
  if (redirect) {
    return "The page redirected to an address of the " + scheme +
           ": scheme, which is not followed.";
  }
  return "Addresses of the " + scheme + ": scheme are not followed.";
}

// WebKit ends the page process when the page redirects to a file: address, before telling of
// the redirect.
constexpr const char* kEndedBeforeThePage =
    "The browser's page process ended before the page came (WebKit ends it so when a page "
    "redirects to a file: address, which is not followed).";

}  // namespace

std::string NavigationAddress(std::string_view typed) {
  typed = textutil::TrimAsciiWhitespace(typed);
  if (typed.empty()) return "http://";
  return HasScheme(typed) ? std::string(typed) : "http://" + std::string(typed);
}

unsigned PageMemoryLimit() {
  constexpr unsigned kMost = 5120;
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long page_size = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || page_size <= 0) return kMost;
  const unsigned long long quarter = static_cast<unsigned long long>(pages) *
                                     static_cast<unsigned long long>(page_size) / 4 / (1024 * 1024);
  return static_cast<unsigned>(std::min<unsigned long long>(kMost, quarter));
}

WebKitWebContext* NewPageContext(unsigned memory_limit) {
  // WebKit's default never ends a page process for its memory, and measures every 30 s, in
  // which a page takes gigabytes.
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(memory, memory_limit);
  webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
  webkit_memory_pressure_settings_set_poll_interval(memory, 1.0);
  auto* context = WEBKIT_WEB_CONTEXT(
      g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  return context;
}

WebBrowser::WebBrowser(unsigned memory_limit) : Gtk::Box(Gtk::Orientation::VERTICAL) {
  // The strip's height is the window's to give: WebKit raises its view's natural height for some
  // pages (to 76 px, after a redirect to file: that follows one to mailto:) and never lowers it
  // again, and the window's box would give the strip that much, from Memo1, for good. The
  // strip's children have its whole size, and ask no height of their own.
  gtk_widget_set_layout_manager(
      GTK_WIDGET(gobj()),
      gtk_custom_layout_new(
          nullptr,
          [](GtkWidget* strip, GtkOrientation orientation, int for_size, int* minimum, int* natural,
             int* minimum_baseline, int* natural_baseline) {
            *minimum = *natural = 0;
            *minimum_baseline = *natural_baseline = -1;
            if (orientation == GTK_ORIENTATION_VERTICAL) return;
            for (GtkWidget* child = gtk_widget_get_first_child(strip); child != nullptr;
                 child = gtk_widget_get_next_sibling(child)) {
              int child_minimum = 0, child_natural = 0;
              gtk_widget_measure(child, orientation, for_size, &child_minimum, &child_natural,
                                 nullptr, nullptr);
              *minimum = std::max(*minimum, child_minimum);
              *natural = std::max(*natural, child_natural);
            }
          },
          [](GtkWidget* strip, int width, int height, int baseline) {
            for (GtkWidget* child = gtk_widget_get_first_child(strip); child != nullptr;
                 child = gtk_widget_get_next_sibling(child)) {
              gtk_widget_allocate(child, width, height, baseline, nullptr);
            }
          }));
  context_ = NewPageContext(memory_limit);
  memory_watch_ = std::make_unique<PageProcessWatch>(memory_limit);
  session_ = webkit_network_session_new_ephemeral();
  // The web process's sandbox is WebKit's default and stays on.
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* look = webkit_user_script_new_for_world(
      BrowserDocument::WorldSetUpScript().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, BrowserDocument::kWorldName, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, look);
  webkit_user_script_unref(look);
  // The settle's hook in the page's own world: its timers and shadow roots.
  WebKitUserScript* hook =
      webkit_user_script_new(PageWorldHookScript().c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(content, hook);
  webkit_user_script_unref(hook);
  view_ = WEBKIT_WEB_VIEW(g_object_ref_sink(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "network-session", session_,
                   "user-content-manager", content, nullptr)));
  g_object_unref(content);
  g_signal_connect(view_, "load-changed", G_CALLBACK(&WebBrowser::OnLoadChanged), this);
  g_signal_connect(view_, "load-failed", G_CALLBACK(&WebBrowser::OnLoadFailed), this);
  g_signal_connect(view_, "notify::is-loading", G_CALLBACK(&WebBrowser::OnIsLoading), this);
  g_signal_connect(webkit_web_view_get_back_forward_list(view_), "changed",
                   G_CALLBACK(&WebBrowser::OnHistoryChanged), this);
  g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&WebBrowser::OnWebProcessTerminated),
                   this);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(&WebBrowser::OnDecidePolicy), this);
  g_signal_connect(view_, "script-dialog", G_CALLBACK(&WebBrowser::OnScriptDialog), this);
  g_signal_connect(view_, "authenticate", G_CALLBACK(&WebBrowser::OnAuthenticate), this);
  g_signal_connect(view_, "resource-load-started", G_CALLBACK(&WebBrowser::OnResourceLoadStarted),
                   this);
  g_signal_connect(session_, "download-started", G_CALLBACK(&WebBrowser::OnDownloadStarted), this);
  view_widget_ = Glib::wrap(GTK_WIDGET(view_));
  view_widget_->set_vexpand(true);
  append(*view_widget_);
}

WebBrowser::~WebBrowser() {
  ForgetRequests();
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_back_forward_list(view_), this);
  g_signal_handlers_disconnect_by_data(session_, this);
  remove(*view_widget_);
  g_object_unref(view_);
  g_object_unref(session_);
  g_object_unref(context_);
}

void WebBrowser::ForgetRequests() {
  for (WebKitWebResource* resource : requests_) {
    g_signal_handlers_disconnect_by_data(resource, this);
    g_object_unref(resource);
  }
  requests_.clear();
  requests_changed_ = std::chrono::steady_clock::now();
}

void WebBrowser::Navigate(std::string_view address) {
  if (std::exchange(renew_process_, false)) EndPageProcess();
  // The previous page's requests are no longer the page's.
  ForgetRequests();
  const std::string uri = NavigationAddress(address);
  loading_address_ = uri;
  stop_when_started_ = false;
  phase_ = Phase::requested;
  ready_state_ = kLoading;
  has_document_ = false;
  error_page_ = false;
  same_document_ = false;
  process_ended_.reset();
  load_failure_.reset();
  if (!Followed(uri)) {
    ShowErrorPage(uri.c_str(), NotFollowed(uri, false));
    return;
  }
  if (request_options_.cookie) AddCookies(uri);
  if (request_options_.headers.empty()) {
    webkit_web_view_load_uri(view_, uri.c_str());
    return;
  }
  WebKitURIRequest* request = webkit_uri_request_new(uri.c_str());
  SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
  for (const std::string& line : request_options_.headers) {
    const std::size_t colon = line.find(':');
    const std::string name = line.substr(0, colon);
    const std::string value(
        textutil::TrimAsciiWhitespace(std::string_view(line).substr(colon + 1)));
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  }
  webkit_web_view_load_request(view_, request);
  g_object_unref(request);
}

void WebBrowser::SetRequestOptions(RequestOptions options) {
  request_options_ = std::move(options);
  // WebKit writes its own User-Agent and Cookie lines on the page's request: lines of those names
  // become the view's user agent and the session's cookies instead.
  std::erase_if(request_options_.headers, [this](const std::string& line) {
    const std::size_t colon = line.find(':');
    const std::string_view name = std::string_view(line).substr(0, colon);
    const std::string value(
        textutil::TrimAsciiWhitespace(std::string_view(line).substr(colon + 1)));
    if (textutil::EqualsIgnoringAsciiCase(name, "User-Agent")) {
      request_options_.user_agent = value;
    } else if (textutil::EqualsIgnoringAsciiCase(name, "Cookie")) {
      request_options_.cookie =
          request_options_.cookie ? *request_options_.cookie + "; " + value : value;
    } else {
      return false;
    }
    return true;
  });
  if (request_options_.user_agent) {
    webkit_settings_set_user_agent(webkit_web_view_get_settings(view_),
                                   request_options_.user_agent->c_str());
  }
  if (request_options_.proxy) {
    WebKitNetworkProxySettings* proxy =
        webkit_network_proxy_settings_new(request_options_.proxy->c_str(), nullptr);
    webkit_network_session_set_proxy_settings(session_, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
  } else {
    webkit_network_session_set_proxy_settings(session_,
                                              request_options_.proxy_from_environment
                                                  ? WEBKIT_NETWORK_PROXY_MODE_DEFAULT
                                                  : WEBKIT_NETWORK_PROXY_MODE_NO_PROXY,
                                              nullptr);
  }
}

void WebBrowser::AddCookies(const std::string& uri) {
  GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (parsed == nullptr) return;
  const std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
  g_uri_unref(parsed);
  if (host.empty()) return;
  WebKitCookieManager* cookies = webkit_network_session_get_cookie_manager(session_);
  std::string_view rest = *request_options_.cookie;
  // Shared with the callbacks, which may come after a wait that gave up.
  const auto pending = std::make_shared<int>(0);
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find(';'), rest.size());
    const std::string_view pair = textutil::TrimAsciiWhitespace(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const std::size_t equals = pair.find('=');
    if (pair.empty() || equals == 0) continue;
    const std::string name(pair.substr(0, equals));
    const std::string value(equals == std::string_view::npos ? std::string_view()
                                                             : pair.substr(equals + 1));
    // A host-only cookie for the whole site, for this session.
    SoupCookie* cookie = soup_cookie_new(name.c_str(), value.c_str(), host.c_str(), "/", -1);
    ++*pending;
    webkit_cookie_manager_add_cookie(
        cookies, cookie, nullptr,
        [](GObject* manager, GAsyncResult* result, gpointer data) {
          const std::unique_ptr<std::shared_ptr<int>> count(
              static_cast<std::shared_ptr<int>*>(data));
          webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(manager), result, nullptr);
          --**count;
        },
        new std::shared_ptr<int>(pending));
    soup_cookie_free(cookie);
  }
  // The store is the network process's: the cookies are in before the page is asked for, or
  // the wait gives up after a while.
  bool late = false;
  sigc::connection limit = Glib::signal_timeout().connect(
      [&late] {
        late = true;
        return false;
      },
      10000);
  auto context = Glib::MainContext::get_default();
  while (*pending > 0 && !late) context->iteration(true);
  limit.disconnect();
}

std::unique_ptr<BrowserDocument> WebBrowser::Document(
    std::chrono::milliseconds answer_limit) const {
  if (process_ended_) throw std::runtime_error(*process_ended_);
  if (!has_document_) return nullptr;
  return std::make_unique<BrowserDocument>(*this, answer_limit);
}

unsigned WebBrowser::page_status() const {
  if (!has_document_ || error_page_) return 0;
  WebKitWebResource* page = webkit_web_view_get_main_resource(view_);
  WebKitURIResponse* response = page ? webkit_web_resource_get_response(page) : nullptr;
  return response ? webkit_uri_response_get_status_code(response) : 0;
}

void WebBrowser::Stop() {
  // A stop between load_uri and the load's start can leave WebKit's next load started and never
  // committed (seen with a view whose page process is still starting): the load is stopped once
  // it has started instead, unless another navigation has replaced it by then.
  if (phase_ == Phase::requested) {
    stop_when_started_ = true;
  } else {
    webkit_web_view_stop_loading(view_);
  }
  if (phase_ != Phase::idle) End();
}

void WebBrowser::EndPageProcess() { webkit_web_view_terminate_web_process(view_); }

void WebBrowser::End() {
  phase_ = Phase::finished;
  ready_state_ = kComplete;
}

void WebBrowser::ShowErrorPage(const char* address, std::string_view reason, bool at_address) {
  error_page_ = true;
  load_failure_ = std::string(reason);
  phase_ = Phase::error_page_requested;
  ready_state_ = kLoading;
  has_document_ = false;
  // The page's address is the one that failed when it is of the web: a file: address there would
  // give the page process the right to read that folder.
  const char* page_address = at_address && IsWebAddress(address) ? address : "about:blank";
  webkit_web_view_load_alternate_html(view_, ErrorPage(address, reason).c_str(), page_address,
                                      nullptr);
}

// Why a web address came to an empty about:blank: WebKit keeps some ports closed to web pages
// (the Fetch Standard's bad ports: 1, 6000 and others) and says nothing of it.
std::string RefusedByWebKit(const char* address) {
  std::string reason = "WebKit did not load the address";
  if (GUri* uri = g_uri_parse(address, G_URI_FLAGS_NONE, nullptr)) {
    if (const gint port = g_uri_get_port(uri); port > 0) {
      reason += ": it does not connect to port " + std::to_string(port) +
                ", which it keeps closed to web pages";
    }
    g_uri_unref(uri);
  }
  return reason + ".";
}

// The view reports the loads of every navigation, also of those that a newer one replaced, and
// some of them only after Navigate has returned: a navigation counts from its own start on.
void WebBrowser::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto& self = *static_cast<WebBrowser*>(data);
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      if (std::exchange(self.stop_when_started_, false)) {
        webkit_web_view_stop_loading(self.view_);
        break;
      }
      if (self.phase_ == Phase::requested || self.phase_ == Phase::error_page_requested) {
        self.phase_ = Phase::started;
      }
      break;
    case WEBKIT_LOAD_REDIRECTED:
      if (const char* address = webkit_web_view_get_uri(self.view_))
        self.loading_address_ = address;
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
        // A web address that came to an empty about:blank: WebKit refused it without a failure.
        const char* address = webkit_web_view_get_uri(self.view_);
        if (!self.error_page_ && webkit_web_view_get_main_resource(self.view_) == nullptr &&
            address != nullptr && std::string_view(address) == "about:blank" &&
            IsWebAddress(self.loading_address_)) {
          // Not at that address, which WebKit would refuse again.
          self.ShowErrorPage(self.loading_address_.c_str(),
                             RefusedByWebKit(self.loading_address_.c_str()), false);
        } else {
          self.End();
        }
      }
      break;
  }
}

gboolean WebBrowser::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* failing_uri,
                                  GError* error, gpointer data) {
  auto& self = *static_cast<WebBrowser*>(data);
  // Loads outside a run (the user following a link in the strip) get WebKit's own page.
  if (self.phase_ == Phase::idle || self.phase_ == Phase::finished) return FALSE;
  if ((self.phase_ == Phase::started || self.phase_ == Phase::committed) && !self.error_page_ &&
      !Followed(failing_uri)) {
    // WebKit has refused a redirect to another scheme itself, with a message that does not say
    // so (and, for some schemes, after an empty page came).
    self.ShowErrorPage(failing_uri, NotFollowed(failing_uri, true));
  } else if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) {
    self.ignore_finish_ = true;
  } else if (self.phase_ == Phase::started &&
             !g_error_matches(error, WEBKIT_POLICY_ERROR,
                              WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    // Failed before its page came (not by turning into a download): the strip says why, and
    // that page is the navigation's page. When that page fails too, the navigation ends.
    if (!self.error_page_) self.ShowErrorPage(failing_uri, error->message);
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
  if (const int watch_ends = self.memory_watch_->ended_for_memory();
      reason == WEBKIT_WEB_PROCESS_CRASHED && watch_ends != self.memory_watch_ends_) {
    reason = WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
    self.memory_watch_ends_ = watch_ends;
  }
  ++self.page_process_ends_;
  self.last_page_process_end_ = PageProcessEndedMessage(reason);
  self.page_shown_ = false;
  self.ForgetRequests();
  if (self.phase_ == Phase::idle || self.phase_ == Phase::finished) return;
  if (reason == WEBKIT_WEB_PROCESS_CRASHED && self.phase_ == Phase::started && !self.error_page_) {
    const char* uri = webkit_web_view_get_uri(self.view_);
    self.ShowErrorPage(uri != nullptr ? uri : "", kEndedBeforeThePage);
    return;
  }
  self.End();
  self.has_document_ = false;
  self.process_ended_ = self.last_page_process_end_;
}

gboolean WebBrowser::OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                    WebKitPolicyDecisionType type, gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (Followed(uri)) return FALSE;
  webkit_policy_decision_ignore(decision);
  auto& self = *static_cast<WebBrowser*>(data);
  // The view's address is that of the main frame's navigation (a frame's differs). A redirect
  // refused before its page came gives the page saying why; a navigation refused later leaves
  // the page as it is. (Navigate refuses the address it is given itself.)
  const char* view_uri = webkit_web_view_get_uri(view);
  if (self.phase_ == Phase::started && !self.error_page_ && view_uri != nullptr &&
      std::string_view(view_uri) == uri) {
    self.ShowErrorPage(uri, NotFollowed(uri, webkit_navigation_action_is_redirect(action)));
  }
  return TRUE;
}

gboolean WebBrowser::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer) {
  switch (webkit_script_dialog_get_dialog_type(dialog)) {
    case WEBKIT_SCRIPT_DIALOG_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
      break;
    default:  // an alert is dismissed; a prompt given no text is cancelled
      break;
  }
  // Handled, and closed on return as nothing else holds it: WebKit draws nothing.
  return TRUE;
}

void WebBrowser::OnResourceLoadStarted(WebKitWebView*, WebKitWebResource* resource,
                                       WebKitURIRequest*, gpointer data) {
  auto& self = *static_cast<WebBrowser*>(data);
  self.requests_.push_back(WEBKIT_WEB_RESOURCE(g_object_ref(resource)));
  self.requests_changed_ = std::chrono::steady_clock::now();
  g_signal_connect(resource, "finished", G_CALLBACK(&WebBrowser::OnResourceEnded), data);
  g_signal_connect(resource, "failed", G_CALLBACK(&WebBrowser::OnResourceFailed), data);
}

void WebBrowser::OnResourceFailed(WebKitWebResource* resource, GError*, gpointer data) {
  OnResourceEnded(resource, data);
}

void WebBrowser::OnResourceEnded(WebKitWebResource* resource, gpointer data) {
  auto& self = *static_cast<WebBrowser*>(data);
  const auto held = std::find(self.requests_.begin(), self.requests_.end(), resource);
  if (held == self.requests_.end()) return;
  self.requests_.erase(held);
  self.requests_changed_ = std::chrono::steady_clock::now();
  g_signal_handlers_disconnect_by_data(resource, data);
  g_object_unref(resource);
}

gboolean WebBrowser::OnAuthenticate(WebKitWebView*, WebKitAuthenticationRequest* request,
                                    gpointer) {
  // Without a credential the load goes on with the server's refusal as the page. (Cancelling
  // would cancel the load, leaving the previous page in the view.)
  webkit_authentication_request_authenticate(request, nullptr);
  return TRUE;
}

void WebBrowser::OnDownloadStarted(WebKitNetworkSession*, WebKitDownload* download, gpointer data) {
  // Cancelled before a destination is chosen, so nothing is written.
  webkit_download_cancel(download);
  ++static_cast<WebBrowser*>(data)->downloads_cancelled_;
}

}  // namespace browser
