// pagelinks_screenshot OUTPUT.png ADDRESS: opens the window on the address, runs it once, and
// writes a picture of the window.
#include <glibmm/miscutils.h>

#include <iostream>

#include "../forms/gtk_test_support.h"
#include "pagelinks/form1.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: pagelinks_screenshot OUTPUT.png ADDRESS\n";
    return 2;
  }
  Glib::set_application_name("pagelinks");
  auto application = gtk_testing::StartGtk("org.linklisters.pagelinks.screenshot");
  pagelinks::TForm1 form(argv[2]);
  form.present();
  gtk_testing::RunUntil([&] { return form.get_mapped(); });
  form.Button1Click();
  // Let the result lay out and draw.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  gtk_testing::RunUntil([&] { return std::chrono::steady_clock::now() > until; });
  if (!gtk_testing::SaveWindowPicture(form, argv[1])) {
    std::cerr << "pagelinks_screenshot: cannot render the window\n";
    return 1;
  }
  return 0;
}
