// What the pagelinks tests share: a loopback HTTP server whose pages the cases add, responses
// held until a case lets them go, and the record of which paths were asked for.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>

#include "tests/support/gtk_test_support.h"
#include "tests/support/loopback_servers.h"

namespace pagelinks_testing {

// The home folder the test program runs with (test_main.cpp).
extern std::filesystem::path test_home;

// How long the tests let a page take to answer: past the test's own time limit, so that answers
// are not timed; one that never comes is caught by the test's time-out in CTest.
inline constexpr std::chrono::milliseconds kAnswerLimit = std::chrono::minutes(10);

// Holds responses until opened. It opens when it goes, so that the server, which waits for its
// handlers when it stops, stops: declare it after the server.
class Gate {
 public:
  ~Gate() { Open(); }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// A loopback server on which the cases put pages; it records every path asked for.
class PageServer {
 public:
  PageServer() {
    // One request per connection, and connections without one (the browser opens some ahead
    // of need) dropped after a second: the server's stop waits for idle connections to end.
    server().set_keep_alive_max_count(1);
    server().set_keep_alive_timeout(1);
    server_.server().set_pre_routing_handler(
        [this](const httplib::Request& request, httplib::Response&) {
          std::lock_guard lock(mutex_);
          asked_.insert(request.path);
          return httplib::Server::HandlerResponse::Unhandled;
        });
  }

  httplib::Server& server() { return server_.server(); }
  void Start() { server_.Start(); }
  int port() const { return server_.port(); }
  std::string Url(const std::string& path) const { return server_.Url(path); }

  // An HTML page; nothing it names lies outside 127.0.0.1 except anchors, never fetched.
  void Page(const std::string& path, std::string html, std::string type = "text/html") {
    server().Get(path, [html = std::move(html), type = std::move(type)](
                           const httplib::Request&, httplib::Response& response) {
      response.set_content(html, type.c_str());
    });
  }
  // A response that waits for the gate.
  void Held(const std::string& path, Gate& gate, std::string body, std::string type) {
    server().Get(path, [&gate, body = std::move(body), type = std::move(type)](
                           const httplib::Request&, httplib::Response& response) {
      gate.Wait();
      response.set_content(body, type.c_str());
    });
  }

  bool Asked(const std::string& path) {
    std::lock_guard lock(mutex_);
    return asked_.count(path) > 0;
  }

 private:
  testing_servers::HttpServer server_;
  std::mutex mutex_;
  std::set<std::string> asked_;
};

// Every entry followed by CR LF, as the result area shows a list.
inline std::string Lines(std::initializer_list<std::string> entries) {
  std::string text;
  for (const std::string& entry : entries) text += entry + "\r\n";
  return text;
}

}  // namespace pagelinks_testing
