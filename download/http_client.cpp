#include "download/http_client.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "download/curl_library.h"
#include "textutil/ascii.h"

namespace download {
namespace detail {
namespace {

constexpr const char* kOverTheLimit = "the page is larger than the limit";

// The one place where a libcurl result becomes an error.
void Check(CURLcode code, const char* error_buffer = nullptr) {
  if (code == CURLE_OK) return;
  // A declared length over the limit says what a body that grows past it says.
  if (code == CURLE_FILESIZE_EXCEEDED) throw DownloadError(kOverTheLimit);
  std::string message = CurlLibrary::Get().easy_strerror(code);
  if (error_buffer != nullptr && error_buffer[0] != '\0' && message != error_buffer) {
    message += ": ";
    message += error_buffer;
  }
  throw DownloadError(message);
}

void CheckShare(CURLSHcode code) {
  if (code != CURLSHE_OK) throw DownloadError(CurlLibrary::Get().share_strerror(code));
}

struct EasyDeleter {
  void operator()(CURL* easy) const { CurlLibrary::Get().easy_cleanup(easy); }
};
struct ShareDeleter {
  void operator()(CURLSH* share) const { CurlLibrary::Get().share_cleanup(share); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { CurlLibrary::Get().slist_free_all(list); }
};

// The cookie share's locks: the transfers of nested downloads run on threads of their own at
// the same time. One mutex for each kind of data, as libcurl may lock one while holding another.
struct ShareLocks {
  std::array<std::mutex, CURL_LOCK_DATA_LAST> mutexes;

  static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user) {
    static_cast<ShareLocks*>(user)->mutexes.at(data).lock();
  }
  static void Unlock(CURL*, curl_lock_data data, void* user) {
    static_cast<ShareLocks*>(user)->mutexes.at(data).unlock();
  }
};

// What the callbacks of one transfer share with the thread that started it. The flags are read
// once the transfer has ended.
struct Transfer {
  const CurlLibrary& curl;
  CURL* easy;
  Body* body;
  std::size_t limit;
  const std::atomic<unsigned>& cancels;
  unsigned cancels_at_start;
  std::atomic<bool> abandoned = false;  // the waiting thread is unwinding
  bool over_limit = false;
  bool out_of_memory = false;
  // The Content-Length of the response being read, and whether it has given two that differ.
  std::optional<std::string> length_header;
  bool conflicting_lengths = false;
  bool cancelled = false;
};

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  if (transfer->abandoned || transfer->cancels != transfer->cancels_at_start) {
    transfer->cancelled = true;
    return 1;  // ends the transfer with CURLE_ABORTED_BY_CALLBACK
  }
  return 0;
}

// Two Content-Length headers that differ leave the body's end unknown: the response is refused,
// as browsers refuse it (RFC 9110 section 8.6).
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    transfer->length_header.reset();  // a new response: a redirect's, or after a 100 Continue
  } else if (textutil::StartsWithIgnoringAsciiCase(line, "content-length:")) {
    const std::string_view value = textutil::TrimAsciiWhitespace(line.substr(15));
    if (transfer->length_header && *transfer->length_header != value) {
      transfer->conflicting_lengths = true;
      return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    transfer->length_header = std::string(value);
  }
  return line.size();
}

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  if (transfer->body->size() + n > transfer->limit) {
    transfer->over_limit = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  // No exception may cross curl's C frames.
  try {
    if (transfer->body->empty()) {
      // A declared length (within the limit) is room taken once, not doubled up to.
      curl_off_t length = -1;
      if (transfer->curl.easy_getinfo(transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T,
                                      &length) == CURLE_OK &&
          length > 0) {
        transfer->body->Reserve(std::min(static_cast<std::size_t>(length), transfer->limit));
      }
    }
    transfer->body->Append(data, n, transfer->limit);
  } catch (const std::bad_alloc&) {
    transfer->out_of_memory = true;
    return 0;
  }
  return n;
}

// Runs the transfer to its end. With a pump, on a thread of its own while this one runs the
// pump; the easy handle is used by that thread alone until it has been joined.
CURLcode Perform(Transfer& transfer, const Pump& pump) {
  if (!pump.run) return transfer.curl.easy_perform(transfer.easy);
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  CURLcode result = CURLE_OK;
  std::thread worker([&] {
    const CURLcode code = transfer.curl.easy_perform(transfer.easy);
    std::lock_guard lock(mutex);
    result = code;
    done = true;
    ended.notify_one();
  });
  try {
    for (;;) {
      {
        std::unique_lock lock(mutex);
        if (ended.wait_for(lock, pump.interval, [&] { return done; })) break;
      }
      pump.run();
    }
  } catch (...) {
    transfer.abandoned = true;
    worker.join();
    throw;
  }
  worker.join();
  return result;
}

}  // namespace
}  // namespace detail

struct HttpClient::Handles {
  // Cookies live in the share for the client's life; the easy handle of the last Get (and
  // with it the connection) lives from its end to the next Disconnect. Destroyed in this
  // order's reverse: the handles lock the share's mutexes as they let go of it.
  detail::ShareLocks share_locks;
  std::unique_ptr<CURLSH, detail::ShareDeleter> share;
  std::unique_ptr<CURL, detail::EasyDeleter> easy;
};

// libcurl is loaded by the first download, not here: a window that never downloads, and a
// missing libcurl, cost nothing until then.
HttpClient::HttpClient() : handles_(std::make_unique<Handles>()) {}

HttpClient::~HttpClient() = default;

HttpResponse HttpClient::Get(std::string_view address, const Pump& pump) {
  using detail::Check;
  using detail::CheckShare;
  Disconnect();
  const CurlLibrary& curl = CurlLibrary::Get();
  if (!handles_->share) {
    std::unique_ptr<CURLSH, detail::ShareDeleter> share(curl.share_init());
    if (!share) throw DownloadError("cannot create the cookie store");
    CURLSH* s = share.get();
    CheckShare(curl.share_setopt(s, CURLSHOPT_LOCKFUNC, detail::ShareLocks::Lock));
    CheckShare(curl.share_setopt(s, CURLSHOPT_UNLOCKFUNC, detail::ShareLocks::Unlock));
    CheckShare(curl.share_setopt(s, CURLSHOPT_USERDATA, &handles_->share_locks));
    CheckShare(curl.share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE));
    handles_->share = std::move(share);
  }
  // This Get's own handle until its transfer has ended: a download that the pump starts
  // meanwhile makes one of its own.
  std::unique_ptr<CURL, detail::EasyDeleter> easy_handle(curl.easy_init());
  CURL* easy = easy_handle.get();
  if (easy == nullptr) throw DownloadError("cannot create a connection");

  char error_buffer[CURL_ERROR_SIZE] = "";
  HttpResponse response;
  detail::Transfer transfer{curl, easy, &response.body, max_body_bytes_, cancels_, cancels_};
  // Curl puts its own Host first, then its Accept-Encoding, and the Cookie header before custom
  // ones; Accept and User-Agent follow in this order. Setting them here keeps curl from adding
  // its own.
  std::unique_ptr<curl_slist, detail::SlistDeleter> headers;
  const auto given = [this](std::string_view name) {
    return std::any_of(request_headers_.begin(), request_headers_.end(),
                       [name](const std::string& line) {
                         return line.size() > name.size() && line[name.size()] == ':' &&
                                textutil::StartsWithIgnoringAsciiCase(line, name);
                       });
  };
  std::vector<std::string> lines;
  if (!given("Accept")) lines.push_back("Accept: " + std::string(kAccept));
  if (!given("User-Agent")) lines.push_back("User-Agent: " + user_agent_);
  lines.insert(lines.end(), request_headers_.begin(), request_headers_.end());
  for (const std::string& line : lines) {
    curl_slist* appended = curl.slist_append(headers.get(), line.c_str());
    if (appended == nullptr) throw DownloadError("out of memory");
    headers.release();
    headers.reset(appended);
  }
  const std::string url(address);

  Check(curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, error_buffer));
  Check(curl.easy_setopt(easy, CURLOPT_URL, url.c_str()));
  Check(curl.easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1));
  Check(curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https"));
  Check(curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
  Check(curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, handle_redirects_ ? 1L : 0L));
  Check(curl.easy_setopt(easy, CURLOPT_MAXREDIRS, kRedirectMaximum));
  Check(curl.easy_setopt(easy, CURLOPT_HTTPHEADER, headers.get()));
  // Compressed pages arrive several times smaller. Asked for as browsers ask over plain HTTP:
  // gzip does most of that, and servers that make brotli on the fly at its best quality take
  // seconds over a large page. Set at all, the option also has libcurl decode whatever
  // Content-Encoding it knows (br and zstd too) whether it was asked for or not; unset, it
  // would hand a body compressed unasked over as it came.
  Check(curl.easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, kAcceptEncoding.data()));
  // Unset, libcurl would follow the environment's proxy variables.
  if (!proxy_from_environment_) {
    Check(curl.easy_setopt(easy, CURLOPT_PROXY, proxy_.c_str()));
    if (proxy_.empty()) Check(curl.easy_setopt(easy, CURLOPT_NOPROXY, "*"));
  }
  Check(curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L));
  Check(curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L));
  const char* ca_file = ca_file_.empty() ? std::getenv("SSL_CERT_FILE") : ca_file_.c_str();
  if (ca_file != nullptr && ca_file[0] != '\0') {
    Check(curl.easy_setopt(easy, CURLOPT_CAINFO, ca_file));
  }
  if (const char* ca_dir = std::getenv("SSL_CERT_DIR"); ca_dir != nullptr && ca_dir[0] != '\0') {
    Check(curl.easy_setopt(easy, CURLOPT_CAPATH, ca_dir));
  }
  Check(curl.easy_setopt(easy, CURLOPT_SHARE, handles_->share.get()));
  // The cookie engine, in memory only; the lines given join it once, in the share.
  Check(curl.easy_setopt(easy, CURLOPT_COOKIEFILE, ""));
  for (const std::string& line : cookie_lines_) {
    Check(curl.easy_setopt(easy, CURLOPT_COOKIELIST, line.c_str()));
  }
  cookie_lines_.clear();
  if (!cookies_.empty()) Check(curl.easy_setopt(easy, CURLOPT_COOKIE, cookies_.c_str()));
  Check(curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(connect_timeout_.count())));
  Check(curl.easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L));
  Check(curl.easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(idle_timeout_.count())));
  // The one limit a server dripping bytes cannot outlast.
  Check(curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(total_timeout_.count())));
  // A declared length over the limit is refused before the body; the decoded body is counted
  // by WriteBody.
  Check(
      curl.easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(max_body_bytes_)));
  Check(curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L));
  // A large page arrives in fewer and larger pieces than with the default 16 KiB.
  Check(curl.easy_setopt(easy, CURLOPT_BUFFERSIZE, 512L * 1024));
  Check(curl.easy_setopt(easy, CURLOPT_HEADERFUNCTION, detail::OnHeader));
  Check(curl.easy_setopt(easy, CURLOPT_HEADERDATA, &transfer));
  Check(curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, detail::WriteBody));
  Check(curl.easy_setopt(easy, CURLOPT_WRITEDATA, &transfer));
  Check(curl.easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, detail::OnProgress));
  Check(curl.easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer));
  Check(curl.easy_setopt(easy, CURLOPT_NOPROGRESS, 0L));

  const CURLcode result = detail::Perform(transfer, pump);
  handles_->easy = std::move(easy_handle);
  if (transfer.over_limit) throw DownloadError(detail::kOverTheLimit);
  if (transfer.conflicting_lengths) {
    throw DownloadError("the server sent two different Content-Length headers");
  }
  if (transfer.out_of_memory) throw DownloadError("out of memory");
  if (transfer.cancelled) throw DownloadError("the download was cancelled");
  Check(result, error_buffer);

  Check(curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status));
  if (response.status < 200 || response.status > 299) {
    throw DownloadError("the server answered with status " + std::to_string(response.status));
  }
  const char* content_type = nullptr;
  Check(curl.easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &content_type));
  if (content_type != nullptr) response.content_type = content_type;
  const char* url_reached = nullptr;
  Check(curl.easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url_reached));
  response.url = url_reached != nullptr ? url_reached : url;
  return response;
}

void HttpClient::Disconnect() { handles_->easy.reset(); }

std::vector<std::string> HttpClient::CookieLines() const {
  if (!handles_->share) return cookie_lines_;
  const CurlLibrary& curl = CurlLibrary::Get();
  std::unique_ptr<CURL, detail::EasyDeleter> easy(curl.easy_init());
  if (!easy) throw DownloadError("cannot create a connection");
  detail::Check(curl.easy_setopt(easy.get(), CURLOPT_SHARE, handles_->share.get()));
  curl_slist* list = nullptr;
  detail::Check(curl.easy_getinfo(easy.get(), CURLINFO_COOKIELIST, &list));
  const std::unique_ptr<curl_slist, detail::SlistDeleter> owned(list);
  std::vector<std::string> lines;
  for (const curl_slist* item = list; item != nullptr; item = item->next) {
    lines.emplace_back(item->data);
  }
  return lines;
}

}  // namespace download
