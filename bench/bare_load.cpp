// WebKit's bare load of one page as a whole process, the yardstick of `listlinks --render`: the
// program starts GTK on the display it is given, loads the address in a web view made as the
// browser strip makes its own, and ends at WEBKIT_LOAD_FINISHED. Exit status 0 when the load
// ended without an error.
//
//   bare_load ADDRESS
#include <gtk/gtk.h>
#include <gtkmm/init.h>

#include <cstdio>

#include "bare_view.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bare_load ADDRESS\n");
    return 2;
  }
  if (!gtk_init_check()) {
    std::fprintf(stderr, "bare_load: cannot open the display\n");
    return 2;
  }
  Gtk::init_gtkmm_internals();
  bench::BareView view;
  const bench::Timing timing = view.Load(argv[1]);
  if (!timing.error.empty()) std::fprintf(stderr, "bare_load: %s\n", timing.error.c_str());
  return timing.error.empty() ? 0 : 1;
}
