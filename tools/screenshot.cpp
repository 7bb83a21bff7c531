// screenshot fetchlinks|pagelinks OUTPUT.png ADDRESS: opens the program's window on the
// address, runs it once (fetchlinks with the absolute option ticked), and writes a picture of
// the window. scripts/screenshot makes the README's pictures with it.
#include <glibmm/miscutils.h>

#include <chrono>
#include <iostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "fetchlinks/form1.h"
#include "pagelinks/form1.h"
#include "tests/support/gtk_test_support.h"

namespace {

template <typename Form>
int Shoot(std::string_view program, const char* output, const char* address) {
  Glib::set_application_name(std::string(program).c_str());
  auto application =
      gtk_testing::StartGtk("org.linklisters." + std::string(program) + ".screenshot");
  Form form(address);
  form.present();
  gtk_testing::RunUntil([&] { return form.get_mapped(); });
  if constexpr (std::is_same_v<Form, fetchlinks::TForm1>) form.CheckBox1.set_active(true);
  form.Button1Click();
  // Let the result lay out and draw.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
  gtk_testing::RunUntil([&] { return std::chrono::steady_clock::now() > until; });
  if (!gtk_testing::SaveWindowPicture(form, output)) {
    std::cerr << "screenshot: cannot render the window\n";
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view program = argc == 4 ? argv[1] : "";
  if (program == "fetchlinks") return Shoot<fetchlinks::TForm1>(program, argv[2], argv[3]);
  if (program == "pagelinks") return Shoot<pagelinks::TForm1>(program, argv[2], argv[3]);
  std::cerr << "usage: screenshot fetchlinks|pagelinks OUTPUT.png ADDRESS\n";
  return 2;
}
