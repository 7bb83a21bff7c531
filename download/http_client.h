// The download client of fetchlinks and listlinks, on libcurl loaded at run time.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace download {

// A failed download; what() says why.
class DownloadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The body of the final response of a download, as bytes, with its Content-Type.
struct HttpResponse {
  long status = 0;
  std::string content_type;
  std::string body;
};

// One client per window (or per listlinks run). It keeps its cookies in memory for its whole
// life; each Get opens a connection of its own, which Disconnect closes. Only http and https are
// spoken, directly (no proxy), with certificates and host names verified.
class HttpClient {
 public:
  static constexpr std::string_view kAccept = "text/html, */*";
  static constexpr std::string_view kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";
  static constexpr long kRedirectMaximum = 15;
  static constexpr std::size_t kDefaultMaxBodyBytes = std::size_t{256} << 20;

  HttpClient();
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Whether Get follows redirects (at most kRedirectMaximum).
  void SetHandleRedirects(bool on) { handle_redirects_ = on; }

  // Limits: connecting, a transfer that receives nothing, and the body's size.
  void SetConnectTimeout(std::chrono::milliseconds t) { connect_timeout_ = t; }
  void SetIdleTimeout(std::chrono::seconds t) { idle_timeout_ = t; }
  void SetMaxBodyBytes(std::size_t n) { max_body_bytes_ = n; }

  // The certificate authorities to trust, a PEM file, instead of the system's. Without one, the
  // variables SSL_CERT_FILE (a file) and SSL_CERT_DIR (a hashed folder) are honoured, as
  // OpenSSL's own tools honour them.
  void SetCaCertificates(std::string file) { ca_file_ = std::move(file); }

  // Downloads the address; the final response must have a 2xx status. Throws DownloadError,
  // also when libcurl (loaded by the first download) cannot be loaded.
  HttpResponse GetResponse(std::string_view address);

  // Downloads the address and decodes its body to UTF-8 text (byte order mark, the meta
  // prescan for HTML types, the header's charset, UTF-8 when valid, else bytes as code points).
  std::string Get(std::string_view address);

  // Closes the connection of the last Get.
  void Disconnect();

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
  bool handle_redirects_ = false;
  std::chrono::milliseconds connect_timeout_{30'000};
  std::chrono::seconds idle_timeout_{60};
  std::size_t max_body_bytes_ = kDefaultMaxBodyBytes;
  std::string ca_file_;
};

}  // namespace download
