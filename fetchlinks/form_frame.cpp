/*
 * Sizes the window in two steps: an estimate from the title bar's natural height, then one
 * correction from the size the client was really given.
 */
#include "fetchlinks/form_frame.h"

#include <gdkmm/frameclock.h>

namespace forms {

void SetUpFormFrame(Gtk::Window& window, Gtk::HeaderBar& title_bar, Gtk::Widget& client,
                    const char* caption, int width, int height) {
  window.set_title(caption);
  title_bar.set_decoration_layout(":close");
  window.set_titlebar(title_bar);
  int title_height = 0, unused = 0;
  title_bar.measure(Gtk::Orientation::VERTICAL, -1, unused, title_height, unused, unused);
  window.set_default_size(width, height + title_height);
  client.add_tick_callback([&window, &client, width, height](const Glib::RefPtr<Gdk::FrameClock>&) {
    // A width of 0 means no layout yet; returning true keeps the callback for the next frame.
    if (client.get_width() == 0) return true;
    int default_width = 0, default_height = 0;
    window.get_default_size(default_width, default_height);
    // Adds the shortfall: wanted 384, default 384 and client 380 give a default of 388.
    window.set_default_size(default_width + width - client.get_width(),
                            default_height + height - client.get_height());
    return false;
  });
}

}  // namespace forms
