// Running real windows in a test program: GTK set up once, and the main context driven until
// something has happened.
#pragma once

#include <glibmm/main.h>
#include <gtkmm/application.h>
#include <gtkmm/window.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace gtk_testing {

// Initialises GTK through an application that is registered but never run.
inline Glib::RefPtr<Gtk::Application> StartGtk(const std::string& id) {
  auto application = Gtk::Application::create(id, Gio::Application::Flags::NON_UNIQUE);
  application->register_application();
  return application;
}

// Runs pending events until the condition holds or the deadline passes; the condition's last
// value.
inline bool RunUntil(const std::function<bool()>& condition,
                     std::chrono::milliseconds deadline = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  auto context = Glib::MainContext::get_default();
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    context->iteration(false);
  }
  return true;
}

// Runs everything that is pending now.
inline void RunPending() {
  auto context = Glib::MainContext::get_default();
  while (context->iteration(false)) {
  }
}

// Runs the action from the main loop as soon as the main context next dispatches (that is,
// inside whatever pump is running then).
inline void SoonInsidePump(std::function<void()> action) {
  Glib::signal_idle().connect_once(std::move(action));
}

// The windows other than the given one that are visible now (dialogs, say).
inline std::vector<Gtk::Window*> OtherVisibleWindows(const Gtk::Window& except) {
  std::vector<Gtk::Window*> windows;
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (window != &except && window->get_visible()) windows.push_back(window);
  }
  return windows;
}

}  // namespace gtk_testing
