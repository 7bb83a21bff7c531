// listlinks-render: `listlinks --render ADDRESS`, the links of the document the browser builds
// for the page, scripts and all, as the pagelinks window lists them, written as listlinks writes
// a list. The browser's window is on a display of the run's own, so that it shows on no screen
// and the run needs none; the browser runs in a child process, under a guard that ends all of
// the run's processes and removes its files however the run ends.
#include <fcntl.h>
#include <glibmm/miscutils.h>
#include <gtk/gtk.h>
#include <gtkmm/init.h>
#include <gtkmm/window.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "browser/link_listing.h"
#include "htmldoc/encoding/encoding.h"
#include "listlinks/guarded_run.h"
#include "listlinks/json_lines.h"
#include "listlinks/link_output.h"
#include "listlinks/options.h"
#include "listlinks/private_display.h"
#include "listlinks/run_folder.h"

namespace {

using listlinks::Complain;
using listlinks::kFailure;
using listlinks::ShownSource;

// As in the window: each wait, and each answer of the page.
constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(60);

// The browser's processes keep their files (WebKit's sandbox's among them) in a runtime folder
// of the run's own, which goes with the run; the user's XDG_RUNTIME_DIR is left as it is, also
// when it names no folder. The session bus found there stays the run's bus.
void UseRuntimeFolder(const std::string& run_folder) {
  const std::string runtime = run_folder + "/runtime";
  if (::mkdir(runtime.c_str(), 0700) != 0) {
    throw std::runtime_error(runtime + ": " + std::strerror(errno));
  }
  const char* user_runtime = std::getenv("XDG_RUNTIME_DIR");
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr && user_runtime != nullptr) {
    const std::string bus = std::string(user_runtime) + "/bus";
    struct stat info {};
    if (::stat(bus.c_str(), &info) == 0 && S_ISSOCK(info.st_mode)) {
      setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + bus).c_str(), 1);
    }
  }
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

// What GLib, GTK, GStreamer and WebKit write on standard error (their warnings about a missing
// session bus, plug-in or sink) goes to /dev/null, in this process and in the browser's, which
// inherit it; the run's own messages go to the standard error it was given.
void QuietLibraries() {
  const int kept = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (kept < 0 || null < 0) return;
  std::fflush(stderr);
  listlinks::SendMessagesTo(kept);
  ::dup2(null, STDERR_FILENO);
  ::close(null);
}

int Render(const listlinks::Options& options, const std::string& display) {
  QuietLibraries();
  // No screen reader reads a run without a screen: neither GTK nor the page's process look for
  // the accessibility bus (and warn when there is none).
  setenv("GTK_A11Y", "none", 1);
  setenv("WEBKIT_A11Y_BUS_ADDRESS", "", 1);
  Glib::set_application_name("listlinks");
  if (!gtk_init_check()) {
    Complain("listlinks: cannot render " + ShownSource(options.source) + ": cannot open display " +
             display);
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
  // A page the server answered with an error status fails as its download does (the window lists
  // it, as a browser shows it); the listing stops once the page has come.
  const auto error_status = [&]() -> std::optional<std::string> {
    const unsigned status = strip.page_status();
    if (status == 0 || (status >= 200 && status <= 299)) return std::nullopt;
    return "the server answered with status " + std::to_string(status);
  };
  struct ErrorStatus {};
  const browser::Listing listing = [&] {
    try {
      return browser::ListLinks(
          strip, options.source, options.expand ? 4 : 0,
          {.pump = pump,
           .wait_limit = kWaitLimit,
           .entering =
               [&](browser::ListingStage stage) {
                 if (stage == browser::ListingStage::waiting_for_document && error_status()) {
                   throw ErrorStatus{};
                 }
               },
           .absolute_option = [&] { return options.absolute; },
           .on_link = options.json ? records.Observer() : linkcollect::LinkObserver(),
           .settle = {.quiet = std::chrono::milliseconds(options.settle_ms),
                      .most = std::chrono::milliseconds(options.settle_max_ms),
                      .scroll = options.scroll,
                      .scroll_most = std::chrono::milliseconds(options.scroll_max_ms)},
           .shadow_roots = options.shadow_roots,
           .all_kinds = options.all_kinds,
           .character_set = options.absolute});
    } catch (const ErrorStatus&) {
      return browser::Listing{};
    } catch (...) {
      // The reason the page did not load comes first.
      if (!strip.load_failure() && !error_status()) throw;
      return browser::Listing{};
    }
  }();
  if (strip.load_failure()) {
    Complain("listlinks: cannot load " + ShownSource(options.source) + ": " +
             *strip.load_failure());
    return kFailure;
  }
  if (const std::optional<std::string> status = error_status()) {
    Complain("listlinks: cannot load " + ShownSource(options.source) + ": " + *status);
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
  listlinks::GuardedRun guard;
  listlinks::GuardedRun::End end{.status = kFailure};
  try {
    const listlinks::RunFolder folder;
    UseRuntimeFolder(folder.path());
    // No window limits the page: it sees the viewport asked for (a desktop's, 1280x900, unless
    // told), on a screen of that size.
    const listlinks::PrivateDisplay display(folder.path(), options.viewport_width,
                                            options.viewport_height);
    folder.RecordDisplay(display.name(), display.server());
    end = guard.Run(
        [&] {
          try {
            return Render(options, display.name());
          } catch (const std::exception& e) {
            Complain("listlinks: cannot render " + ShownSource(options.source) + ": " + e.what());
            return kFailure;
          }
        },
        display.server());
  } catch (const std::exception& e) {
    Complain("listlinks: cannot render " + ShownSource(options.source) + ": " + e.what());
  }
  // The display has ended and the folder is gone.
  if (end.signal != 0) listlinks::HeldSignals::Raise(end.signal);
  if (end.child_signal != 0) {
    Complain("listlinks: cannot render " + ShownSource(options.source) +
             ": the browser ended on signal " + std::to_string(end.child_signal) + " (" +
             strsignal(end.child_signal) + ")");
  }
  return end.status;
}
