// The look the windows share: fonts and the compact control sizes of the layout.
#pragma once

#include <gtkmm/cssprovider.h>
#include <gtkmm/window.h>

namespace forms {

// CSS class of the result area.
inline constexpr const char* kMemoClass = "memo";

// The window's style, installed for its display while the window lives.
class FormStyle {
 public:
  explicit FormStyle(Gtk::Window& window);
  ~FormStyle();
  FormStyle(const FormStyle&) = delete;
  FormStyle& operator=(const FormStyle&) = delete;

 private:
  Glib::RefPtr<Gdk::Display> display_;
  Glib::RefPtr<Gtk::CssProvider> provider_;
};

}  // namespace forms
