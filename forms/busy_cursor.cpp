/*
 * Sets or clears the cursor on the toplevel windows that exist at that moment, so a window opened
 * during the scope is cleared too.
 */
#include "forms/busy_cursor.h"

#include <gdkmm/display.h>
#include <gtkmm/window.h>

namespace forms {
namespace {

void SetCursorOnEveryWindow(const char* name) {
  for (Gtk::Window* window : Gtk::Window::list_toplevels()) {
    if (name != nullptr) {
      window->set_cursor(name);
    } else {
      // An empty pointer removes the window's own cursor.
      window->set_cursor(Glib::RefPtr<Gdk::Cursor>());
    }
  }
  if (auto display = Gdk::Display::get_default()) display->flush();
}

}  // namespace

BusyCursor::BusyCursor() { SetCursorOnEveryWindow("wait"); }

BusyCursor::~BusyCursor() { SetCursorOnEveryWindow(nullptr); }

}  // namespace forms
