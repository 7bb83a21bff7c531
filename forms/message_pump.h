// The message pump handed to the walk and the loading waits.
#pragma once

#include <glibmm/main.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <utility>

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
    if (call_hook_) RunCallHook();
    if (++calls_ % kCallsPerClockRead != 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - last_run_ < kInterval) return;
    RunEvents();
    last_run_ = std::chrono::steady_clock::now();
  }

  // Runs every pending event now.
  void RunPending() {
    if (call_hook_) RunCallHook();
    RunEvents();
  }

  // Blocks in the main context until it has handled an event, or at_most has passed. (The
  // wake-up is GLib's own source: glibmm's wrapper of a source that has fired may be gone.)
  void WaitForEvent(std::chrono::milliseconds at_most) {
    GSource* wake_up =
        g_timeout_source_new(static_cast<guint>(std::max<long long>(0, at_most.count())));
    g_source_set_callback(
        wake_up, [](gpointer) { return gboolean(G_SOURCE_REMOVE); }, nullptr, nullptr);
    g_source_attach(wake_up, context_->gobj());
    context_->iteration(true);
    g_source_destroy(wake_up);
    g_source_unref(wake_up);
  }

  // For tests, which act at a point of a run rather than at a moment: the hook runs at the start
  // of every call of the pump (of either kind), before that call's events, for as long as it
  // returns true. The pump calls made inside the hook do not run it again.
  void SetCallHook(std::function<bool()> hook) { call_hook_ = std::move(hook); }

 private:
  void RunEvents() {
    while (context_->iteration(false)) {
    }
  }

  void RunCallHook() {
    std::function<bool()> hook = std::exchange(call_hook_, nullptr);
    if (hook() && !call_hook_) call_hook_ = std::move(hook);
  }

  Glib::RefPtr<Glib::MainContext> context_;
  std::chrono::steady_clock::time_point last_run_{};
  unsigned calls_ = kCallsPerClockRead - 1;  // the first call reads the clock
  std::function<bool()> call_hook_;
};

}  // namespace forms
