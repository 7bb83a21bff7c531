// listlinks-render: `listlinks --render ADDRESS`, the links of the document the browser builds
// for the page, scripts and all, as the pagelinks window lists them, written as listlinks writes
// a list. The browser's window is on a display of the run's own, so that it shows on no screen
// and the run needs none.
#include <glibmm/miscutils.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>
#include <gtkmm/window.h>

#include <chrono>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "browser/link_listing.h"
#include "htmldoc/encoding/encoding.h"
#include "listlinks/json_lines.h"
#include "listlinks/link_output.h"
#include "listlinks/options.h"
#include "listlinks/private_display.h"

namespace {

using listlinks::Complain;
using listlinks::kFailure;
using listlinks::ShownSource;

// As in the window: each wait, and each answer of the page.
constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(60);

int Render(const listlinks::Options& options) {
  // No window limits the page: it sees the viewport asked for (a desktop's, 1280x900, unless
  // told), on a screen of that size.
  const listlinks::PrivateDisplay display(options.viewport_width, options.viewport_height);
  // No screen reader reads a run without a screen: neither GTK nor the page's process look for
  // the accessibility bus (and warn when there is none).
  setenv("GTK_A11Y", "none", 1);
  setenv("WEBKIT_A11Y_BUS_ADDRESS", "", 1);
  Glib::set_application_name("listlinks");
  if (!gtk_init_check()) {
    Complain("listlinks: cannot render " + ShownSource(options.source) + ": cannot open display " +
             display.name());
    return kFailure;
  }
  Gtk::init_gtkmm_internals();
  Gtk::Window window;
  window.set_default_size(options.viewport_width, options.viewport_height);
  window.set_decorated(false);
  browser::WebBrowser strip;
  strip.SetRequestOptions({.headers = options.headers,
                           .cookie = options.cookie,
                           .user_agent = options.user_agent,
                           .proxy = options.proxy,
                           .proxy_from_environment = options.proxy_from_env});
  window.set_child(strip);
  window.present();
  forms::MessagePump pump;
  listlinks::LinkRecords records;
  const browser::Listing listing = [&] {
    try {
      return browser::ListLinks(
          strip, options.source, options.expand ? 4 : 0,
          {.pump = pump,
           .wait_limit = kWaitLimit,
           .absolute_option = [&] { return options.absolute; },
           .on_link = options.json ? records.Observer() : linkcollect::LinkObserver(),
           .settle = {.quiet = std::chrono::milliseconds(options.settle_ms),
                      .most = std::chrono::milliseconds(options.settle_max_ms),
                      .scroll = options.scroll,
                      .scroll_most = std::chrono::milliseconds(options.scroll_max_ms)},
           .shadow_roots = options.shadow_roots,
           .all_kinds = options.all_kinds,
           .character_set = options.absolute});
    } catch (...) {
      // The reason the page did not load comes first.
      if (!strip.load_failure()) throw;
      return browser::Listing{};
    }
  }();
  if (strip.load_failure()) {
    Complain("listlinks: cannot load " + ShownSource(options.source) + ": " +
             *strip.load_failure());
    return kFailure;
  }
  switch (listing.end) {
    case browser::Listing::End::not_loaded:
      Complain("listlinks: cannot load " + ShownSource(options.source) +
               ": the page did not come within " + std::to_string(kWaitLimit.count() / 1000) +
               " s");
      return kFailure;
    case browser::Listing::End::no_document:
      Complain("listlinks: cannot load " + ShownSource(options.source) +
               ": the address gave no page (a download is not followed)");
      return kFailure;
    case browser::Listing::End::listed:
      break;
  }
  linkcollect::LinkList links = listing.links;
  // -a writes a query in the document's encoding, as our own documents do.
  std::unique_ptr<weburl::QueryEncoding> encoding;
  if (options.absolute) {
    try {
      encoding = htmldoc::QueryEncodingFor(listing.character_set);
    } catch (const std::invalid_argument&) {
      // A name the Encoding Standard does not know: UTF-8.
    }
  }
  if (options.json) return records.Print(links, options.absolute, encoding.get());
  return listlinks::PrintLinks(links, options.absolute, encoding.get());
}

}  // namespace

int main(int argc, char** argv) {
  listlinks::Options options;
  try {
    options = listlinks::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.render) throw listlinks::UsageError("listlinks-render needs --render");
  } catch (const listlinks::UsageError& e) {
    Complain(std::string("listlinks: ") + e.what() + "\n" + listlinks::kUsage);
    return kFailure;
  }
  try {
    return Render(options);
  } catch (const std::exception& e) {
    Complain("listlinks: cannot render " + ShownSource(options.source) + ": " + e.what());
    return kFailure;
  }
}
