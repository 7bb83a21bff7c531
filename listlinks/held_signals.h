// SIGINT, SIGTERM and SIGHUP held back (blocked) while the object lives, so that a program that
// has started processes takes them when it is ready to end those first, and then ends by the
// signal itself (Raise), as its caller expects of it.
#pragma once

#include <signal.h>

namespace listlinks {

class HeldSignals {
 public:
  // Holds back the three, and SIGCHLD too when with_child_ends. Before any thread is started:
  // they would take the signals instead.
  explicit HeldSignals(bool with_child_ends = false);
  // Lets them through again.
  ~HeldSignals();
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

  const sigset_t& held() const { return held_; }
  // The mask before: the one for the processes this one starts.
  const sigset_t& previous() const { return previous_; }

  // Ends this process by the signal, as it would have ended had the signal not been held back.
  [[noreturn]] static void Raise(int signal);

 private:
  sigset_t held_;
  sigset_t previous_;
};

}  // namespace listlinks
