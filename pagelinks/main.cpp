// pagelinks [ADDRESS]: the window; ADDRESS replaces the default page address in the address box.
#include <glibmm/miscutils.h>
#include <gtkmm/application.h>

#include "pagelinks/form1.h"

int main(int argc, char** argv) {
  Glib::set_application_name("pagelinks");
  auto application =
      Gtk::Application::create("org.linklisters.pagelinks", Gio::Application::Flags::NON_UNIQUE);
  std::optional<std::string> page_address;
  if (argc > 1) page_address = argv[1];
  std::unique_ptr<pagelinks::TForm1> Form1;
  application->signal_activate().connect([&] {
    Form1 = std::make_unique<pagelinks::TForm1>(page_address);
    application->add_window(*Form1);
    Form1->present();
  });
  return application->run(1, argv);
}
