// Start-up of a program of one window: `program [ADDRESS]`, ADDRESS replacing the default page
// address in the window's address box.
#pragma once

#include <glibmm/miscutils.h>
#include <gtkmm/application.h>

#include <memory>
#include <optional>
#include <string>

namespace forms {

// Runs the application with a ProgramForm (constructed from the optional address) as its
// window. Every start is a program of its own (non-unique), as the user expects of a second
// start. Not make_window_and_run: it destroys its window as soon as the window is hidden, which
// a close during a run does while the run still uses the window; here the window lives until
// run() has returned.
template <typename ProgramForm>
int RunFormApplication(int argc, char** argv, const char* name, const char* application_id) {
  Glib::set_application_name(name);
  auto application = Gtk::Application::create(application_id, Gio::Application::Flags::NON_UNIQUE);
  std::optional<std::string> page_address;
  if (argc > 1) page_address = argv[1];
  std::unique_ptr<ProgramForm> Form1;
  application->signal_activate().connect([&] {
    Form1 = std::make_unique<ProgramForm>(page_address);
    application->add_window(*Form1);
    Form1->present();
  });
  // The address is ours: GTK sees no further arguments.
  return application->run(1, argv);
}

}  // namespace forms
