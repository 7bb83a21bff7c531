// fetchlinks_screenshot OUTPUT.png ADDRESS: opens the window on the address, runs it once with
// the absolute option ticked, and writes a picture of the window.
#include <glibmm/miscutils.h>

#include <iostream>

#include "../forms/gtk_test_support.h"
#include "fetchlinks/form1.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: fetchlinks_screenshot OUTPUT.png ADDRESS\n";
    return 2;
  }
  Glib::set_application_name("fetchlinks");
  auto application = gtk_testing::StartGtk("org.linklisters.fetchlinks.screenshot");
  fetchlinks::TForm1 form(argv[2]);
  form.present();
  gtk_testing::RunUntil([&] { return form.get_mapped(); });
  form.CheckBox1.set_active(true);
  form.Button1Click();
  // Let the result lay out and draw.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  gtk_testing::RunUntil([&] { return std::chrono::steady_clock::now() > until; });
  if (!gtk_testing::SaveWindowPicture(form, argv[1])) {
    std::cerr << "fetchlinks_screenshot: cannot render the window\n";
    return 1;
  }
  return 0;
}
