// The frame both programs' windows share: the caption, a title bar with only the close button,
// and the client area's first size.
#pragma once

#include <gtkmm/headerbar.h>
#include <gtkmm/window.h>

namespace forms {

// Puts the caption and title bar on the window and sizes it so that `client` (the window's
// child) is width x height at first. The default size counts the title bar too, and, without a
// compositor, the frame GTK then draws around the window: the first frame corrects for what
// the title bar's measure leaves out.
void SetUpFormFrame(Gtk::Window& window, Gtk::HeaderBar& title_bar, Gtk::Widget& client,
                    const char* caption, int width, int height);

}  // namespace forms
