// Real servers on 127.0.0.1 with ephemeral ports for the download tests: an HTTP or HTTPS
// server (cpp-httplib) and the self-signed certificate an HTTPS one is made with, and a raw TCP
// server whose handler writes whatever bytes a case needs.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <httplib.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include "textutil/ascii.h"

namespace testing_servers {

// A cpp-httplib server of type S on 127.0.0.1: httplib::Server, or httplib::SSLServer made
// with its certificate and key files.
template <class S = httplib::Server>
class BasicHttpServer {
 public:
  template <class... Arguments>
  explicit BasicHttpServer(Arguments&&... arguments)
      : server_(std::forward<Arguments>(arguments)...) {
    // An SSLServer whose files cannot be read is not valid, and would not bind either.
    if (!server_.is_valid()) throw std::runtime_error("the server cannot be made");
    port_ = server_.bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("cannot bind 127.0.0.1");
  }
  ~BasicHttpServer() {
    // httplib closes its socket only when it has listened.
    if (!thread_.joinable()) Start();
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  BasicHttpServer(const BasicHttpServer&) = delete;
  BasicHttpServer& operator=(const BasicHttpServer&) = delete;

  S& server() { return server_; }
  // Starts serving; call after the routes are set.
  void Start() {
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    constexpr const char* kScheme =
        std::is_base_of_v<httplib::SSLServer, S> ? "https://127.0.0.1:" : "http://127.0.0.1:";
    return kScheme + std::to_string(port_) + path;
  }

 private:
  S server_;
  int port_ = 0;
  std::thread thread_;
};

using HttpServer = BasicHttpServer<>;
using HttpsServer = BasicHttpServer<httplib::SSLServer>;

// The paths of a key and of a certificate signed by it for 127.0.0.1 (its common name and its
// one IP address alternative name).
struct SelfSignedCertificate {
  std::string key;
  std::string cert;
};

// Makes them with openssl as key.pem and cert.pem in the folder, valid for a day; nothing when
// there is no openssl to run.
inline std::optional<SelfSignedCertificate> MakeSelfSignedCertificate(
    const std::filesystem::path& folder) {
  SelfSignedCertificate made{(folder / "key.pem").string(), (folder / "cert.pem").string()};
  std::vector<std::string> arguments = {
      "openssl", "req",    "-x509", "-nodes",        "-newkey", "rsa:2048",
      "-days",   "1",      "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
      "-keyout", made.key, "-out",  made.cert};
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error == ENOENT) return std::nullopt;
  if (error != 0) throw std::runtime_error("cannot start openssl");
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error("openssl req did not make the certificate");
  }
  return made;
}

// Accepts connections one after another; for each, reads the request head and hands the
// socket and the head to the handler.
class RawServer {
 public:
  using Handler = std::function<void(int socket, const std::string& request_head)>;

  explicit RawServer(Handler handler) : handler_(std::move(handler)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~RawServer() {
    stopping_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  std::vector<std::string> requests() {
    std::lock_guard lock(mutex_);
    return requests_;
  }

  static void Send(int socket, std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
      if (n <= 0) return;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
  }

 private:
  void Serve() {
    while (!stopping_) {
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) return;
      std::string head;
      char buffer[4096];
      while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        head.append(buffer, static_cast<std::size_t>(n));
      }
      {
        std::lock_guard lock(mutex_);
        requests_.push_back(head);
      }
      handler_(client, head);
      ::close(client);
    }
  }

  Handler handler_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// A proxy on 127.0.0.1 that answers every request, in whatever form, with this HTML page; its
// requests() are the heads it got.
inline std::unique_ptr<RawServer> PageProxy(std::string page) {
  return std::make_unique<RawServer>([page = std::move(page)](int socket, const std::string&) {
    RawServer::Send(socket, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                                std::to_string(page.size()) + "\r\n\r\n" + page);
  });
}

// A port of 127.0.0.1 that refuses every connection while this lives: bound, so that no other
// program can take it meanwhile, but never listening.
class RefusingPort {
 public:
  RefusingPort() : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("cannot bind 127.0.0.1");
    }
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { ::close(socket_); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  int port() const { return port_; }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  int socket_;
  int port_ = 0;
};

// A page for WebKit with its hints to reach hosts ahead of need made inert (one letter changed, so
// that its size stays): WebKit looks up the hosts of <link rel=dns-prefetch> whatever the page's
// Content-Security-Policy says, and nothing may leave 127.0.0.1. Preconnect hints alike.
inline std::string WithInertHints(std::string page) {
  for (const std::string_view hint : {"dns-prefetch", "preconnect"}) {
    for (std::size_t at = 0;
         (at = textutil::FindIgnoringAsciiCase(page, hint, at)) != std::string::npos;
         at += hint.size()) {
      page[at] = 'x';
    }
  }
  return page;
}

}  // namespace testing_servers
