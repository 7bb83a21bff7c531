// listlinks-render's guard over the processes of a run: the browser's work runs in a child
// process, and this one waits for it or for SIGINT, SIGTERM or SIGHUP; either way it then ends
// every process started under it (WebKit's among them, which become its children as their
// parents end) before the run's display and folder go, so that when the run has ended nothing of
// it runs any more.
#pragma once

#include <sys/types.h>

#include <functional>

#include "listlinks/held_signals.h"

namespace listlinks {

class GuardedRun {
 public:
  // How the run ended: the child's exit status, the signal that ended the child itself (a
  // crash), or the signal this process was sent, which ends it once all is cleaned up (Raise).
  struct End {
    int status = 0;
    int child_signal = 0;
    int signal = 0;
  };

  // Holds SIGINT, SIGTERM, SIGHUP and SIGCHLD back from here on (first of all, before any other
  // process or thread is started, which would inherit other dispositions), and makes this
  // process the one that the orphans of its descendants go to.
  GuardedRun();
  GuardedRun(const GuardedRun&) = delete;
  GuardedRun& operator=(const GuardedRun&) = delete;

  // Runs work in a child process, which exits with its result, and waits for it to end or for
  // one of the signals (the child is then ended at once). Returns once every descendant but
  // keep (the display's server) has ended. Throws std::runtime_error when it cannot start it.
  End Run(const std::function<int()>& work, pid_t keep);

 private:
  HeldSignals held_{true};
};

}  // namespace listlinks
