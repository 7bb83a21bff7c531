// The error display of the programs' windows.
#pragma once

#include <gtkmm/window.h>

#include <string>
#include <string_view>

namespace forms {

// The message as the dialog shows it: "." appended when its last character's code is above
// U+002E (so a sentence gets a full stop and an address or a "." does not get a second one).
std::string ErrorDisplayText(std::string_view message);

// A modal error dialog over the window, titled with the application's name; returns when the
// user has dismissed it (other windows' events run meanwhile).
void ShowErrorDialog(Gtk::Window& parent, std::string_view message);

}  // namespace forms
