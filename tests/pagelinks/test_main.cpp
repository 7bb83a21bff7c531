// The pagelinks test programs' start: GTK set up once (not for listing the tests, which needs
// no display), and a home folder of their own, where a download that was not cancelled would
// land.
#include <glibmm/miscutils.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <system_error>

#include "pagelinks_test_support.h"
#include "tests/support/gtk_test_support.h"

namespace pagelinks_testing {
std::filesystem::path test_home;
}

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  char home[] = "/tmp/pagelinks-tests-XXXXXX";
  if (!mkdtemp(home)) return 1;
  pagelinks_testing::test_home = home;
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"}) {
    setenv(variable, home, 1);
  }
  Glib::set_application_name("pagelinks");
  int status = 0;
  {
    auto application = gtk_testing::StartGtk("org.linklisters.pagelinks.tests");
    status = RUN_ALL_TESTS();
  }
  // The page processes may still be ending and writing their shader cache into the folder: a
  // file that goes during the removal has it tried again, and a folder left behind in /tmp fails
  // no test (an exception here would abort the program after its tests passed).
  std::error_code error;
  for (int attempt = 0; attempt < 5 && std::filesystem::exists(home, error); ++attempt) {
    std::filesystem::remove_all(home, error);
  }
  return status;
}
