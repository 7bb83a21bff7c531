// The frame both programs' windows share: the caption, a title bar with only the close button,
// and the client area's first size.
#pragma once

#include <gtkmm/entry.h>
#include <gtkmm/headerbar.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/textview.h>
#include <gtkmm/window.h>

namespace forms {

// Puts the caption and title bar on the window and sizes it so that `client` (the window's
// child) is width x height at first. The default size counts the title bar too, and, without a
// compositor, the frame GTK then draws around the window: the first frame corrects for what
// the title bar's measure leaves out.
void SetUpFormFrame(Gtk::Window& window, Gtk::HeaderBar& title_bar, Gtk::Widget& client,
                    const char* caption, int width, int height);

// The address box: "Edit1" at first, left 9 and top 5, 365 wide and 21 high in a client area
// client_width wide, widening and narrowing with the window.
void SetUpAddressBox(Gtk::Entry& edit, int client_width);

// The result area: "Memo1" at first, editable, long lines wrapped at its width with no hyphen
// added at the breaks, both scroll bars always there beside the text (overlay ones resize as
// the pointer passes), filling the rest of the window.
void SetUpResultArea(Gtk::ScrolledWindow& scroller, Gtk::TextView& memo);

// The name a screen reader says for the widget (else it says the widget's class name).
void SetAccessibleName(Gtk::Widget& widget, const char* name);

}  // namespace forms
