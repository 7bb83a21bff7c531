// The message pump handed to the walk and the loading waits.
#pragma once

#include <glibmm/main.h>

#include <chrono>

namespace forms {

// Runs the main context's pending events, at most once every few milliseconds: a round of
// events costs microseconds, more than walking an element, while a few milliseconds keep the
// window answering within a frame. Even reading the clock costs a tenth of an element's walk,
// so the clock is read only every kCallsPerClockRead calls.
class MessagePump {
 public:
  static constexpr std::chrono::milliseconds kInterval{4};
  static constexpr unsigned kCallsPerClockRead = 32;

  explicit MessagePump(Glib::RefPtr<Glib::MainContext> context = Glib::MainContext::get_default())
      : context_(std::move(context)) {}

  void operator()() {
    if (++calls_ % kCallsPerClockRead != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_run_ < kInterval) return;
    RunPending();
    last_run_ = std::chrono::steady_clock::now();
  }

  // Runs every pending event now.
  void RunPending() {
    while (context_->iteration(false)) {
    }
  }

 private:
  Glib::RefPtr<Glib::MainContext> context_;
  std::chrono::steady_clock::time_point last_run_{};
  unsigned calls_ = kCallsPerClockRead - 1;  // the first call reads the clock
};

}  // namespace forms
