/*
 * Blocks its signals for as long as an object lives, then puts back the mask it found; Raise needs
 * no object.
 */
#include "listlinks/held_signals.h"

#include <unistd.h>

#include <cstdio>
#include <initializer_list>

namespace listlinks {

HeldSignals::HeldSignals(bool with_child_ends) {
  sigemptyset(&held_);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held_, signal);
  if (with_child_ends) sigaddset(&held_, SIGCHLD);
  ::sigprocmask(SIG_BLOCK, &held_, &previous_);
}

HeldSignals::~HeldSignals() { ::sigprocmask(SIG_SETMASK, &previous_, nullptr); }

void HeldSignals::Raise(int signal) {
  // Death by a signal writes out nothing that stdio still buffers.
  std::fflush(nullptr);
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  ::_exit(128 + signal);
}

}  // namespace listlinks
