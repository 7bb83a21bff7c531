// A display of the run's own for listlinks-render: an X server without a screen (Xvfb), which
// answers only clients that hold the key this process made (kept in the run's folder), so that
// the browser's window shows on no one's screen, and a run works where there is no display at all
// (over ssh, on a server).
#pragma once

#include <sys/types.h>

#include <string>

namespace listlinks {

class PrivateDisplay {
 public:
  // Starts the server with a screen of width × height, its key in the folder, and points this
  // process at it (DISPLAY, XAUTHORITY, GDK_BACKEND; WAYLAND_DISPLAY unset). The server ends as
  // on SIGTERM (removing its socket) when this process ends, however it ends. Throws
  // std::runtime_error saying why it could not.
  PrivateDisplay(const std::string& folder, int width, int height);
  // Ends the server and waits for it.
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;

  // The display's name, ":N".
  const std::string& name() const { return name_; }
  // The server's process.
  pid_t server() const { return server_; }

 private:
  pid_t server_ = -1;
  std::string name_;
};

}  // namespace listlinks
