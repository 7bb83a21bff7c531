/*
 * Blocks the caller in a nested main loop until the dialog responds or hides, so the dialog can
 * live on the stack.
 */
#include "forms/error_display.h"

#include <glibmm/main.h>
#include <glibmm/miscutils.h>
#include <gtkmm/messagedialog.h>

namespace forms {

std::string ErrorDisplayText(std::string_view message) {
  std::string text(message);
  // In UTF-8 every byte of a character beyond ASCII is above 0x2E as well.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > 0x2E) text += '.';
  return text;
}

void ShowErrorDialog(Gtk::Window& parent, std::string_view message) {
  // The first false turns markup off, so "<" or "&" in a message shows as written.
  Gtk::MessageDialog dialog(parent, ErrorDisplayText(message), false, Gtk::MessageType::ERROR,
                            Gtk::ButtonsType::OK, true);
  dialog.set_title(Glib::get_application_name());
  // Closing hides the dialog instead of destroying it; the hide handler below then ends the loop.
  dialog.set_hide_on_close(true);
  auto loop = Glib::MainLoop::create();
  dialog.signal_response().connect([&](int) { loop->quit(); });
  dialog.signal_hide().connect([&] { loop->quit(); });
  dialog.show();
  loop->run();
}

}  // namespace forms
