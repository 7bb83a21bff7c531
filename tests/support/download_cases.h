// What the download tests serve beside plain pages: bodies compressed with zlib, a response held
// until the test releases it, a server that stalls, and a body dripped one byte a second.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tests/support/loopback_servers.h"

namespace testing_servers {

// zlib's stream formats, as its windowBits name them.
enum class ZlibFormat { kGzip = 16 + 15, kZlib = 15, kRawDeflate = -15 };

// The piece repeated `times` times, compressed: a large repeat makes a small bomb.
inline std::string Compress(std::string_view piece, ZlibFormat format, std::size_t times = 1) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, static_cast<int>(format), 9,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("deflateInit2 failed");
  }
  std::string out;
  char buffer[1 << 16];
  for (std::size_t i = 0; i <= times; ++i) {
    const bool last = i == times;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(last ? "" : piece.data()));
    stream.avail_in = last ? 0 : static_cast<uInt>(piece.size());
    do {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
      out.append(buffer, sizeof buffer - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return out;
}

// A response head of status 200 with the extra header lines given (each ending in CR LF) and a
// Content-Length for the body, then the body.
inline std::string RawResponse(std::string_view headers, std::string_view body) {
  return "HTTP/1.1 200 OK\r\n" + std::string(headers) +
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
         std::string(body);
}

// A page server whose one response waits, once the request is in, until the test releases it
// or the client hangs up: a download that lasts exactly as long as the test wants.
class HeldResponse {
 public:
  explicit HeldResponse(std::string response) : response_(std::move(response)) {}
  ~HeldResponse() { Release(); }

  std::string Url(const std::string& path) const { return server_.Url(path); }

  // Whether a request has come in and is being held.
  bool holding() const { return holding_; }

  // Lets the held response (and any later one) go out.
  void Release() {
    std::lock_guard lock(mutex_);
    if (!released_) {
      released_ = true;
      (void)!::write(release_.fds[1], "r", 1);
    }
  }

  // Waits until a request has come in: it is held from then until the release, unless the
  // client hangs up.
  void WaitUntilHolding() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return holding_ || handled_count_ > 0; });
  }

  // Waits until a request has been answered or dropped; true when the client closed the
  // connection before the release.
  bool WaitUntilHandled() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return handled_count_ > 0; });
    return closed_by_client_;
  }

 private:
  struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() {
      if (::pipe(fds) != 0) throw std::runtime_error("pipe failed");
    }
    ~Pipe() {
      ::close(fds[0]);
      ::close(fds[1]);
    }
  };

  void Hold(int socket) {
    {
      std::lock_guard lock(mutex_);
      holding_ = true;
      changed_.notify_all();
    }
    pollfd fds[2] = {{socket, POLLIN, 0}, {release_.fds[0], POLLIN, 0}};
    bool closed = false;
    for (;;) {
      ::poll(fds, 2, -1);
      if (fds[1].revents != 0) break;
      char byte;
      if (fds[0].revents != 0 && ::recv(socket, &byte, 1, 0) <= 0) {
        closed = true;
        break;
      }
    }
    if (!closed) RawServer::Send(socket, response_);
    std::lock_guard lock(mutex_);
    holding_ = false;
    closed_by_client_ = closed;
    ++handled_count_;
    changed_.notify_all();
  }

  const std::string response_;
  Pipe release_;
  std::mutex mutex_;
  std::condition_variable changed_;  // holding_ or handled_count_
  std::atomic<bool> holding_ = false;
  bool released_ = false;
  bool closed_by_client_ = false;
  int handled_count_ = 0;
  // Last: it serves (on a thread of its own) only while everything above exists.
  RawServer server_{[this](int socket, const std::string&) { Hold(socket); }};
};

// Reads what the client sends, answering nothing, until it hangs up: a server that stalls, for
// as long as the client waits.
inline void ReadUntilClosed(int socket) {
  char buffer[256];
  while (::recv(socket, buffer, sizeof buffer, 0) > 0) {
  }
}

// Sends the head, then one byte of the body a second until the client hangs up: a transfer
// that never stalls and never ends.
inline void DripUntilClosed(int socket, std::string_view head, char byte = ' ') {
  RawServer::Send(socket, head);
  pollfd fd{socket, POLLIN, 0};
  while (::poll(&fd, 1, 1000) == 0) {
    if (::send(socket, &byte, 1, MSG_NOSIGNAL) != 1) return;
  }
}

}  // namespace testing_servers
