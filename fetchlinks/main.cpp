// fetchlinks [ADDRESS]: the window; ADDRESS replaces the default page address in the address box.
#include <glibmm/miscutils.h>
#include <gtkmm/application.h>

#include "fetchlinks/form1.h"

int main(int argc, char** argv) {
  Glib::set_application_name("fetchlinks");
  auto application =
      Gtk::Application::create("org.linklisters.fetchlinks", Gio::Application::Flags::NON_UNIQUE);
  std::optional<std::string> page_address;
  if (argc > 1) page_address = argv[1];
  std::unique_ptr<fetchlinks::TForm1> Form1;
  application->signal_activate().connect([&] {
    Form1 = std::make_unique<fetchlinks::TForm1>(page_address);
    application->add_window(*Form1);
    Form1->present();
  });
  return application->run(1, argv);
}
