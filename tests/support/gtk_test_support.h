// Running real windows in a test program: GTK set up once, the main context driven until
// something has happened, and what a test does inside a run, at a point of the run it chooses
// (never after a delay: a loaded machine moves every delay to another point of the run).
#pragma once

#include <glibmm/main.h>
#include <gtk/gtk.h>
#include <gtkmm/application.h>
#include <gtkmm/button.h>
#include <gtkmm/messagedialog.h>
#include <gtkmm/shortcut.h>
#include <gtkmm/shortcutaction.h>
#include <gtkmm/shortcutcontroller.h>
#include <gtkmm/shortcuttrigger.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "forms/message_pump.h"

namespace gtk_testing {

// Initialises GTK through an application that is registered but never run.
inline Glib::RefPtr<Gtk::Application> StartGtk(const std::string& id) {
  auto application = Gtk::Application::create(id, Gio::Application::Flags::NON_UNIQUE);
  application->register_application();
  return application;
}

// Runs events until the condition holds. There is no deadline: a condition that never comes
// is caught by the test's time-out in CTest.
inline void RunUntil(const std::function<bool()>& condition) {
  auto context = Glib::MainContext::get_default();
  while (!condition()) {
    // Some conditions change on another thread (a server's), which does not wake the context.
    if (!context->iteration(false)) std::this_thread::yield();
  }
}

// Runs everything that is pending now.
inline void RunPending() {
  auto context = Glib::MainContext::get_default();
  while (context->iteration(false)) {
  }
}

// Runs an action inside a window's pump, at the start of one of its calls (before that call's
// events): the call-th one from now (1: the next), or the first at which a condition holds.
// While this lives; an action that has not run by then never runs.
class InsidePump {
 public:
  InsidePump(forms::MessagePump& pump, unsigned call, std::function<void()> action)
      : InsidePump(
            pump, [call, calls = 0u]() mutable { return ++calls >= call; }, std::move(action)) {}
  InsidePump(forms::MessagePump& pump, std::function<bool()> when, std::function<void()> action)
      : pump_(pump) {
    pump_.SetCallHook([this, when = std::move(when), action = std::move(action)] {
      if (!when()) return true;
      ran_ = true;
      action();
      return false;
    });
  }
  ~InsidePump() { pump_.SetCallHook(nullptr); }
  InsidePump(const InsidePump&) = delete;
  InsidePump& operator=(const InsidePump&) = delete;

  bool ran() const { return ran_; }

 private:
  forms::MessagePump& pump_;
  bool ran_ = false;
};

// As a click on the button does it.
inline void Click(Gtk::Button& button) { g_signal_emit_by_name(button.gobj(), "clicked"); }

// The text a memo (a result area) shows.
inline std::string MemoText(Gtk::TextView& memo) { return memo.get_buffer()->get_text().raw(); }

// What is wrong with the name that assistive technologies are given for the widget (its
// accessible label, as GTK hands it to them), or "" when it is name.
inline std::string AccessibleNameProblem(Gtk::Widget& widget, const char* name) {
  char* problem = gtk_test_accessible_check_property(GTK_ACCESSIBLE(widget.gobj()),
                                                     GTK_ACCESSIBLE_PROPERTY_LABEL, name);
  const std::string text = problem ? problem : "";
  g_free(problem);
  return text;
}

// Answers with OK every message dialog that opens while it lives, from inside the dialog's own
// loop, and keeps the title and text of the last one.
class DialogAnswerer {
 public:
  DialogAnswerer() : toplevels_(Gtk::Window::get_toplevels()) {
    // A window is added while it is being made, before the dialog's loop runs: it is looked at
    // when the loop first runs the main context's events.
    added_ = toplevels_->signal_items_changed().connect([this](guint, guint, guint added) {
      if (added == 0) return;
      answer_.disconnect();
      answer_ = Glib::signal_idle().connect([this] {
        Answer();
        return false;
      });
    });
  }
  ~DialogAnswerer() {
    added_.disconnect();
    answer_.disconnect();
  }
  DialogAnswerer(const DialogAnswerer&) = delete;
  DialogAnswerer& operator=(const DialogAnswerer&) = delete;

  int answered() const { return answered_; }
  const std::string& title() const { return title_; }
  const std::string& text() const { return text_; }

 private:
  void Answer() {
    for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
      auto* dialog = dynamic_cast<Gtk::MessageDialog*>(window);
      if (dialog == nullptr || !dialog->get_visible()) continue;
      title_ = dialog->get_title();
      text_ = dialog->property_text().get_value().raw();
      ++answered_;
      dialog->response(Gtk::ResponseType::OK);
    }
  }

  Glib::RefPtr<Gio::ListModel> toplevels_;
  sigc::connection added_;
  sigc::connection answer_;
  int answered_ = 0;
  std::string title_;
  std::string text_;
};

// Activates the widget's shortcut for the key, as the shortcut controller does once a key press
// has matched its trigger; false when no shortcut controller of the widget has one for exactly
// that key and those modifiers, or its action did nothing.
inline bool ActivateShortcut(Gtk::Widget& widget, guint keyval, Gdk::ModifierType modifiers) {
  const auto controllers = widget.observe_controllers();
  for (guint i = 0; i < controllers->get_n_items(); ++i) {
    const auto shortcuts =
        std::dynamic_pointer_cast<Gtk::ShortcutController>(controllers->get_object(i));
    if (!shortcuts) continue;
    for (guint j = 0; j < shortcuts->get_n_items(); ++j) {
      const auto shortcut = std::dynamic_pointer_cast<Gtk::Shortcut>(shortcuts->get_object(j));
      const auto trigger = std::dynamic_pointer_cast<Gtk::KeyvalTrigger>(shortcut->get_trigger());
      if (trigger && trigger->get_keyval() == keyval && trigger->get_modifiers() == modifiers) {
        return shortcut->get_action()->activate(widget);
      }
    }
  }
  return false;
}

// How the user closes a window: by its close button (the action the button activates), or by a
// key with Ctrl.
struct CloseWay {
  const char* name;
  guint key;  // 0: the close button
};

inline constexpr CloseWay kCloseWays[] = {
    {"close button", 0}, {"Ctrl+W", GDK_KEY_w}, {"Ctrl+Q", GDK_KEY_q}};

// Closes the window that way; false when the window has no such way.
inline bool CloseBy(const CloseWay& way, Gtk::Window& window) {
  if (way.key == 0) return window.activate_action("window.close");
  return ActivateShortcut(window, way.key, Gdk::ModifierType::CONTROL_MASK);
}

// Whether one tag of the view's buffer that turns off Pango's hyphens at line breaks covers
// its whole text.
inline bool NoHyphensOverTheWholeText(Gtk::TextView& view) {
  const auto buffer = view.get_buffer();
  const auto begin = buffer->begin();
  for (const auto& tag : begin.get_tags()) {
    if (!tag->property_insert_hyphens_set() || tag->property_insert_hyphens()) continue;
    auto toggle = begin;
    toggle.forward_to_tag_toggle(tag);
    if (toggle == buffer->end()) return true;
  }
  return false;
}

// Whether the window is shown: a toplevel still, and visible. (A window closed between runs is
// destroyed, and only this may be asked of it.)
inline bool Shown(const Gtk::Window& window) {
  for (Gtk::Window* toplevel : Gtk::Window::list_toplevels()) {
    if (toplevel == &window) return toplevel->get_visible();
  }
  return false;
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
