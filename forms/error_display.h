// The error display of the programs' windows.
#pragma once

#include <gtkmm/window.h>

#include <string>
#include <string_view>

namespace forms {

// The message as the dialog shows it: "." appended when its last character's code is above
// U+002E, so a message ending in a letter, a digit or "/" gets a full stop, and one ending in
// ".", "!", ")" or a space does not.
std::string ErrorDisplayText(std::string_view message);

// A modal error dialog over the window, titled with the application's name; returns when the
// user has dismissed it (other windows' events run meanwhile).
void ShowErrorDialog(Gtk::Window& parent, std::string_view message);

}  // namespace forms
