// Running real windows in a test program: GTK set up once, and the main context driven until
// something has happened.
#pragma once

#include <glibmm/main.h>
#include <gtk/gtk.h>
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

// Writes a PNG picture of the window as it is drawn now; false when it cannot be rendered.
inline bool SaveWindowPicture(Gtk::Window& window, const char* path) {
  GtkWidget* widget = GTK_WIDGET(window.gobj());
  GdkPaintable* paintable = gtk_widget_paintable_new(widget);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, snapshot, gtk_widget_get_width(widget),
                         gtk_widget_get_height(widget));
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  bool saved = false;
  if (node != nullptr) {
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(widget));
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, nullptr);
    saved = gdk_texture_save_to_png(texture, path);
    g_object_unref(texture);
    gsk_render_node_unref(node);
  }
  g_object_unref(paintable);
  return saved;
}

}  // namespace gtk_testing
