// The download client of fetchlinks and listlinks, on libcurl loaded at run time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "download/body.h"

namespace download {

// A failed download; what() says why.
class DownloadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What a download runs on the caller's thread while it goes on, and how often: a window's
// pump, every interval that keeps the window answering.
struct Pump {
  std::function<void()> run;
  std::chrono::milliseconds interval{};
};

// The body of the final response of a download, as bytes (decoded when the server compressed
// it), with its Content-Type.
struct HttpResponse {
  long status = 0;
  std::string url;  // the address it came from, after redirects
  std::string content_type;
  Body body;
};

// One client per window (or per listlinks run), used by one thread. It keeps its cookies in
// memory for its whole life; each Get opens a connection of its own, which Disconnect closes.
// Only http and https are spoken, directly (no proxy), with certificates and host names
// verified. Bodies compressed with any encoding libcurl knows are decoded, whether or not they
// were asked for (kAcceptEncoding).
class HttpClient {
 public:
  static constexpr std::string_view kAccept = "text/html, */*";
  static constexpr std::string_view kAcceptEncoding = "gzip, deflate";
  static constexpr std::string_view kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
  static constexpr long kRedirectMaximum = 15;
  static constexpr std::size_t kDefaultMaxBodyBytes = std::size_t{256} << 20;

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Whether Get follows redirects (at most kRedirectMaximum).
  void SetHandleRedirects(bool on) { handle_redirects_ = on; }

  // Limits: connecting; a transfer whose speed stays under one byte a second (as libcurl
  // averages it over the last few seconds) for the idle time, that is one receiving nothing or
  // next to nothing; the whole download, connecting and redirects included; the body's size,
  // counted after decoding.
  void SetConnectTimeout(std::chrono::milliseconds t) { connect_timeout_ = t; }
  void SetIdleTimeout(std::chrono::seconds t) { idle_timeout_ = t; }
  void SetTotalTimeout(std::chrono::milliseconds t) { total_timeout_ = t; }
  void SetMaxBodyBytes(std::size_t n) { max_body_bytes_ = n; }

  // The certificate authorities to trust, a PEM file, instead of the system's. Without one, the
  // variables SSL_CERT_FILE (a file) and SSL_CERT_DIR (a hashed folder) are honoured, as
  // OpenSSL's own tools honour them.
  void SetCaCertificates(std::string file) { ca_file_ = std::move(file); }

  // The request beyond what every download sends. Header lines "Name: value" go after the fixed
  // ones; one named as a fixed one (Accept, User-Agent) takes its place. Cookies "name=value;
  // ..." are sent to every address. Cookie lines in Netscape's cookie file format (see
  // cookie_jar.h) join the client's cookies before its first download; CookieLines gives them
  // all back, with what the servers set.
  void SetRequestHeaders(std::vector<std::string> lines) { request_headers_ = std::move(lines); }
  void SetUserAgent(std::string text) { user_agent_ = std::move(text); }
  void SetCookies(std::string cookies) { cookies_ = std::move(cookies); }
  void SetCookieLines(std::vector<std::string> lines) { cookie_lines_ = std::move(lines); }
  std::vector<std::string> CookieLines() const;
  // The connection is direct, whatever the environment's proxy variables say, unless a proxy is
  // given here, or the environment's is asked for.
  void SetProxy(std::string address) { proxy_ = std::move(address); }
  void SetProxyFromEnvironment(bool on) { proxy_from_environment_ = on; }

  // Downloads the address; the final response must have a 2xx status. Throws DownloadError,
  // also when libcurl (loaded by the first download) cannot be loaded. Without a pump the
  // transfer blocks the thread. With one, it runs on a thread of its own while this thread calls
  // pump.run() every pump.interval until it ends; what the pump runs may start further downloads of
  // this client (they run alongside) or Cancel. An exception from the pump ends the transfer
  // and propagates.
  HttpResponse Get(std::string_view address, const Pump& pump = {});

  // Ends every download of this client in progress, each throwing DownloadError; later ones
  // are not affected. Callable from any thread. A transfer notices within about a second (libcurl
  // reports progress about once a second while nothing arrives).
  void Cancel() { cancels_.fetch_add(1); }

  // Closes the connection of the last Get.
  void Disconnect();

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
  std::atomic<unsigned> cancels_{0};
  bool handle_redirects_ = false;
  std::chrono::milliseconds connect_timeout_{30'000};
  std::chrono::seconds idle_timeout_{60};
  std::chrono::milliseconds total_timeout_{300'000};
  std::size_t max_body_bytes_ = kDefaultMaxBodyBytes;
  std::string ca_file_;
  std::vector<std::string> request_headers_;
  std::string user_agent_{kUserAgent};
  std::string cookies_;
  std::vector<std::string> cookie_lines_;
  std::string proxy_;
  bool proxy_from_environment_ = false;
};

}  // namespace download
