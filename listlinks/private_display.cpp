#include "listlinks/private_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/random.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string_view>

namespace listlinks {
namespace {

// How long the server may take to open its display.
constexpr int kStartLimitMs = 10000;

// One entry of an X authority file (the Xau format): a 16-bit family, then address, display
// number, scheme name and key, each a 16-bit big-endian length and the bytes. The family
// FamilyWild with an empty number matches every display, as the number is known only once the
// server has chosen it.
std::string AuthorityEntry(std::string_view key) {
  std::string entry;
  const auto counted = [&entry](std::string_view bytes) {
    entry += static_cast<char>(bytes.size() >> 8);
    entry += static_cast<char>(bytes.size() & 0xFF);
    entry += bytes;
  };
  entry += "\xFF\xFF";  // FamilyWild
  counted("");
  counted("");
  counted("MIT-MAGIC-COOKIE-1");
  counted(key);
  return entry;
}

[[noreturn]] void Fail(const std::string& why) {
  throw std::runtime_error("cannot start a display of its own: " + why);
}

}  // namespace

PrivateDisplay::PrivateDisplay(const std::string& folder, int width, int height) {
  std::array<char, 16> key{};
  if (getrandom(key.data(), key.size(), 0) != static_cast<ssize_t>(key.size())) {
    Fail(std::string("no random key: ") + std::strerror(errno));
  }
  const std::string authority_file = folder + "/key";
  // Readable by this user alone.
  const int file = open(authority_file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (file < 0) Fail(authority_file + ": " + std::strerror(errno));
  const std::string entry = AuthorityEntry({key.data(), key.size()});
  const bool written =
      write(file, entry.data(), entry.size()) == static_cast<ssize_t>(entry.size());
  close(file);
  if (!written) Fail(authority_file + ": " + std::strerror(errno));

  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) {
    Fail(std::string("pipe: ") + std::strerror(errno));
  }
  const std::string fd = std::to_string(ready[1]);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // No GLX: neither GTK nor WebKit draws with it here, and the server starts in half the time.
  const char* const arguments[] = {
      "Xvfb",       "-displayfd", fd.c_str(), "-auth", authority_file.c_str(), "-nolisten", "tcp",
      "-extension", "GLX",        "-screen",  "0",     screen.c_str(),         nullptr};
  const pid_t parent = getpid();
  server_ = fork();
  if (server_ < 0) {
    close(ready[0]);
    close(ready[1]);
    Fail(std::string("fork: ") + std::strerror(errno));
  }
  if (server_ == 0) {
    // The server ends with this process, however it ends, and as on SIGTERM: it removes its
    // socket and lock file itself.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    // The signals this process holds back for itself are the server's to take.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    fcntl(ready[1], F_SETFD, 0);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execvp(arguments[0], const_cast<char* const*>(arguments));
    _exit(127);
  }
  close(ready[1]);
  // The server writes its display number and a line break once it accepts clients.
  std::string number;
  for (;;) {
    pollfd wait{ready[0], POLLIN, 0};
    if (poll(&wait, 1, kStartLimitMs) <= 0) break;
    char c;
    if (read(ready[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(ready[0]);
  if (number.empty()) {
    kill(server_, SIGKILL);
    int status = 0;
    waitpid(server_, &status, 0);
    server_ = -1;
    Fail(WIFEXITED(status) && WEXITSTATUS(status) == 127
             ? "Xvfb is not installed (Debian's package xvfb)"
             : "Xvfb did not open a display");
  }
  name_ = ":" + number;
  setenv("DISPLAY", name_.c_str(), 1);
  setenv("XAUTHORITY", authority_file.c_str(), 1);
  setenv("GDK_BACKEND", "x11", 1);
  unsetenv("WAYLAND_DISPLAY");
}

PrivateDisplay::~PrivateDisplay() {
  if (server_ > 0) {
    kill(server_, SIGTERM);
    while (waitpid(server_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

}  // namespace listlinks
