// What pagelinks costs on top of WebKit's own load of a page. For each page, in one process:
//
//   bare       a plain WebKit web view made as pagelinks' strip makes its own (an ephemeral
//              network session, a web context with the same memory-pressure settings, no
//              signal handlers of the strip's) in a window of the strip's size, 384 x 73; timed
//              from webkit_web_view_load_uri to the load's WEBKIT_LOAD_FINISHED.
//   pagelinks  a pagelinks window with the page's address in Edit1; Button1Click timed, which
//              returns when the run is over (the page loaded, completed, and its links listed
//              in Memo1, which must not be empty then).
//   listing    browser::ListLinks on a strip in a window of its own, as listlinks --render runs
//              it.
//
// Both listings settle before they read (the window's default: 500 ms without a change, at most
// 10 s): their time leaves the settling out, and "+settle" gives it beside, in milliseconds.
//
// All are warm: each loads the page once untimed, then the rounds alternate them, on the
// same view and the same window throughout. The table gives the medians and their ratio, which
// must stay within kBound; the exit status is 1 when a page misses it or fails to load.
//
// The pages: a one-line page, the real pages of TEST_PAGES (skipped when that folder is absent),
// the sample site's pages, the generated 1.8 MB and 18 MB pages (targets medium_page and
// large_page; bench/run builds them), and the scale pages made here: 500,000 anchors each in a
// <div>, and 500,000 a line (`<a>...</a><br>`), run --scale_runs rounds (2 unless told). Beside
// each time, "MB" gives the page process's peak resident memory during the runs (bare, pagelinks,
// listing), read from /proc. Last, a listing of 2,000,000 anchors in <div>s, past the page
// process's memory bound: it must end with "The browser's page process ran out of memory" within
// kMemoryEndBound of the process passing the bound, the page process and this program never far
// past it. All are served from 127.0.0.1 under a policy that fetches none of the resources they
// name, their DNS-prefetch hints made inert; the sample site's fetch their own. Needs a display
// (bench/run gives it Xvfb's), and up to a few GB of memory for the 18 MB page: run one such
// program at a time.
//
// Then the settle's cases (tests/support/settle_pages.h), each run by pagelinks and by the listing
// in a window of listlinks --render's viewport, 1280 x 900, with the option that governs it: the
// settle's time beside what a person waits for (the quiet time after the page's last change that
// the listing reads, after its last one-shot timer, or the bound for a page that never stops
// adding links), and whether the list is whole. A case whose settle passes that by more than the
// quiet time, or whose list is not whole, sets the exit status to 1 too.
//
//   render_bench [--runs=N] [--scale_runs=N] [--pages=SUBSTRING] [--medium_page=FILE]
//                [--large_page=FILE]
#include <glibmm/main.h>
#include <gtkmm/window.h>
#include <unistd.h>
#include <webkit/webkit.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bare_view.h"
#include "browser/link_listing.h"
#include "browser/page_process_watch.h"
#include "browser/web_browser.h"
#include "pagelinks/form1.h"
#include "tests/support/gtk_test_support.h"
#include "tests/support/loopback_servers.h"
#include "tests/support/read_file.h"
#include "tests/support/settle_pages.h"
#include "textutil/ascii.h"

namespace {

using bench::BareView;
using bench::Clock;
using bench::kLoadLimit;
using bench::kStripHeight;
using bench::kStripWidth;
using bench::Milliseconds;
using bench::Timing;

constexpr double kBound = 1.5;
// From the page process passing the memory bound to the listing's end.
constexpr double kMemoryEndBoundMs = 3000;
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Page {
  std::string name;
  std::string body;
  bool scale = false;
  // The policy it is served with: its own resources, or none.
  const char* policy = "default-src 'none'";
};

// `count` anchors, each in a <div> or each followed by a <br>.
std::string ScalePage(int count, bool divs) {
  std::string page = "<!DOCTYPE html><meta charset=\"utf-8\"><title>scale</title>\n";
  page.reserve(static_cast<std::size_t>(count) * 48);
  for (int i = 0; i < count; ++i) {
    const std::string n = std::to_string(i);
    page += divs ? "<div><a href=\"/p/" + n + "\">link " + n + "</a></div>"
                 : "<a href=\"/p/" + n + "\">link " + n + "</a><br>";
  }
  return page;
}

double Mib(unsigned long long bytes) { return static_cast<double>(bytes) / (1024 * 1024); }

unsigned long long OwnResidentBytes() {
  unsigned long long size = 0, resident = 0;
  if (std::FILE* file = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(file, "%llu %llu", &size, &resident) != 2) resident = 0;
    std::fclose(file);
  }
  return resident * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
}

// The peak resident memory of the page processes that grew while it measured (the others hold
// the earlier pages of the other views), and of this program, sampled every 50 ms.
class PeakMemory {
 public:
  PeakMemory() : thread_([this] { Run(); }) {}
  ~PeakMemory() {
    stop_ = true;
    thread_.join();
  }
  PeakMemory(const PeakMemory&) = delete;
  PeakMemory& operator=(const PeakMemory&) = delete;

  void Start() {
    const std::lock_guard lock(mutex_);
    start_.clear();
    peak_.clear();
    first_passed_.clear();
    for (const auto& page : browser::PageProcessesOfThisProgram()) {
      start_[page.pid] = page.resident_bytes;
    }
    own_peak_ = OwnResidentBytes();
    measuring_ = true;
  }
  // The page processes' peak and this program's, in bytes.
  std::pair<unsigned long long, unsigned long long> Stop() {
    const std::lock_guard lock(mutex_);
    measuring_ = false;
    unsigned long long most = 0;
    for (const auto& [pid, peak] : peak_) {
      const auto start = start_.find(pid);
      if (start == start_.end() || peak > start->second + (16 << 20)) most = std::max(most, peak);
    }
    return {most, own_peak_};
  }
  // When a page process first passed the bytes since Start, if one has.
  std::optional<Clock::time_point> passed(unsigned long long bytes) const {
    const std::lock_guard lock(mutex_);
    for (const auto& [at, size] : first_passed_) {
      if (size >= bytes) return at;
    }
    return std::nullopt;
  }

 private:
  void Run() {
    while (!stop_) {
      {
        const std::lock_guard lock(mutex_);
        if (measuring_) {
          unsigned long long most = 0;
          for (const auto& page : browser::PageProcessesOfThisProgram()) {
            auto& peak = peak_[page.pid];
            peak = std::max(peak, page.resident_bytes);
            most = std::max(most, page.resident_bytes);
          }
          own_peak_ = std::max(own_peak_, OwnResidentBytes());
          if (first_passed_.empty() || most > first_passed_.back().second) {
            first_passed_.emplace_back(Clock::now(), most);
          }
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  mutable std::mutex mutex_;
  bool measuring_ = false;
  std::map<pid_t, unsigned long long> start_, peak_;
  unsigned long long own_peak_ = 0;
  std::vector<std::pair<Clock::time_point, unsigned long long>> first_passed_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// How often WebKit has ended a view's page process, past the memory bound or otherwise: the next
// load then starts a new process, and a run may still have succeeded.
class ProcessEnds {
 public:
  explicit ProcessEnds(WebKitWebView* view) : view_(view) {
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&ProcessEnds::OnEnded), this);
  }
  ~ProcessEnds() { g_signal_handlers_disconnect_by_data(view_, this); }
  ProcessEnds(const ProcessEnds&) = delete;
  ProcessEnds& operator=(const ProcessEnds&) = delete;

  int count() const { return count_; }

 private:
  static void OnEnded(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
    ++static_cast<ProcessEnds*>(data)->count_;
  }

  WebKitWebView* view_;
  int count_ = 0;
};

// A pagelinks run on the address: Button1Click, timed.
Timing PagelinksRun(pagelinks::TForm1& form, const gtk_testing::DialogAnswerer& dialogs,
                    const std::string& address) {
  gtk_testing::RunPending();
  form.Edit1.set_text(address);
  const int dialogs_before = dialogs.answered();
  // The settling is seen from the run's pump: from the first call in it to the walk's first.
  std::optional<Clock::time_point> settling, walking;
  form.message_pump().SetCallHook([&] {
    const auto stage = form.stage();
    if (stage == pagelinks::TForm1::RunStage::settling && !settling) settling = Clock::now();
    if (stage == pagelinks::TForm1::RunStage::walking && !walking) walking = Clock::now();
    return !walking;
  });
  const Clock::time_point start = Clock::now();
  form.Button1Click();
  const Clock::time_point end = Clock::now();
  form.message_pump().SetCallHook(nullptr);
  const double settle = walking ? Milliseconds(*walking - settling.value_or(*walking)) : 0;
  const double ms = Milliseconds(end - start) - settle;
  if (dialogs.answered() != dialogs_before) {
    return {ms, "pagelinks reported: " + dialogs.text(), settle};
  }
  if (gtk_testing::MemoText(form.Memo1).empty()) return {ms, "Memo1 is empty after the run"};
  return {ms, "", settle};
}

// The listing alone, as listlinks --render runs it: browser::ListLinks on a strip in a window
// of its own, timed.
Timing ListingRun(browser::WebBrowser& strip, const std::string& address) {
  gtk_testing::RunPending();
  forms::MessagePump pump;
  const std::chrono::milliseconds limit = kLoadLimit;
  Clock::time_point settling{}, walking{};
  const Clock::time_point start = Clock::now();
  browser::Listing listing;
  try {
    listing = browser::ListLinks(
        strip, address, 0,
        {.pump = pump, .wait_limit = limit, .entering = [&](browser::ListingStage stage) {
           if (stage == browser::ListingStage::settling) settling = Clock::now();
           if (stage == browser::ListingStage::walking) walking = Clock::now();
         }});
  } catch (const std::exception& e) {
    return {Milliseconds(Clock::now() - start), e.what()};
  }
  const double settle = settling == Clock::time_point{} ? 0 : Milliseconds(walking - settling);
  const double ms = Milliseconds(Clock::now() - start) - settle;
  if (listing.end != browser::Listing::End::listed || listing.links.empty()) {
    return {ms, "the listing gave no links", settle};
  }
  return {ms, "", settle};
}

// Runs events until the widget has the size, for at most a few seconds; false if it has not.
bool WaitForSize(Gtk::Widget& widget, int width, int height) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
  auto context = Glib::MainContext::get_default();
  while (widget.get_width() != width || widget.get_height() != height) {
    if (Clock::now() >= deadline) return false;
    if (!context->iteration(false)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// A page of the settle's cases, the listing's options for it, the links it must give and how
// long a person would wait on it after its load (no more than the quiet time past it).
struct SettleCase {
  const char* name;
  const char* body;
  std::string links;
  std::chrono::milliseconds expected;
  bool shadow_roots = false;
  bool scroll = false;
  bool window = true;  // pagelinks runs it too (it has neither option)
};

std::vector<SettleCase> SettleCases() {
  const browser::Settle settle;
  return {
      {"clock", settle_pages::kClock, settle_pages::kClockLinks, settle.quiet},
      {"timers", settle_pages::kTimers, settle_pages::kTimersSettled,
       std::chrono::milliseconds(3000) + settle.quiet},
      {"endless", R"(<a href="/static.html">s</a><script>
let n = 0;
setInterval(() => document.body.append(
    Object.assign(document.createElement('a'), {href: '/tick' + n++ + '.html'})), 100);
</script>)",
       "", settle.most},
      {"shadow_roots", settle_pages::kShadowRoots, settle_pages::ShadowRootsLinks(),
       std::chrono::milliseconds(2000) + settle.quiet, true, false, false},
      {"inner_list", settle_pages::kInnerList, settle_pages::InnerListLinks(150),
       std::chrono::milliseconds(0), false, true, false},
      {"lazy_images", settle_pages::kLazyImages, settle_pages::LazyImagesLinks(80),
       std::chrono::milliseconds(0), false, true, false},
  };
}

// The settle's time of one run and the links it gave, a line each.
struct SettleRun {
  double settle_ms = 0;
  std::string links;
  std::string error;
};

SettleRun CaseListing(browser::WebBrowser& strip, const std::string& address,
                      const SettleCase& settle_case) {
  gtk_testing::RunPending();
  forms::MessagePump pump;
  const std::chrono::milliseconds limit = kLoadLimit;
  Clock::time_point settling{}, walking{};
  browser::Settle settle;
  settle.scroll = settle_case.scroll;
  const browser::Listing listing =
      browser::ListLinks(strip, address, 0,
                         {.pump = pump,
                          .wait_limit = limit,
                          .entering =
                              [&](browser::ListingStage stage) {
                                if (stage == browser::ListingStage::settling) {
                                  settling = Clock::now();
                                }
                                if (stage == browser::ListingStage::walking) walking = Clock::now();
                              },
                          .settle = settle,
                          .shadow_roots = settle_case.shadow_roots});
  SettleRun run;
  if (listing.end != browser::Listing::End::listed) run.error = "the listing gave no links";
  run.settle_ms = settling == Clock::time_point{} ? 0 : Milliseconds(walking - settling);
  for (const std::string& link : listing.links.entries()) run.links += link + "\n";
  return run;
}

SettleRun CaseWindow(pagelinks::TForm1& form, const gtk_testing::DialogAnswerer& dialogs,
                     const std::string& address) {
  const Timing timing = PagelinksRun(form, dialogs, address);
  SettleRun run{timing.settle_ms, "", timing.error};
  for (const char c : gtk_testing::MemoText(form.Memo1)) {
    if (c != '\r') run.links += c;
  }
  return run;
}

// Runs the cases, prints their table; false when one misses its bound or its links.
bool RunSettleCases(testing_servers::HttpServer& server, const std::vector<SettleCase>& cases,
                    pagelinks::TForm1& form, const gtk_testing::DialogAnswerer& dialogs,
                    browser::WebBrowser& strip, int runs) {
  const std::chrono::milliseconds quiet = browser::Settle().quiet;
  std::printf(
      "\nsettle cases: %d runs each, median settle beside what a person waits (+ %lld ms)\n", runs,
      static_cast<long long>(quiet.count()));
  std::printf("%-14s %-10s %12s %12s %8s %6s\n", "case", "runner", "settle ms", "expected ms",
              "links", "within");
  bool all_within = true;
  for (const SettleCase& settle_case : cases) {
    const std::string address = server.Url(std::string("/settle/") + settle_case.name + ".html");
    for (const bool window : {true, false}) {
      if (window && !settle_case.window) continue;
      std::vector<double> settles;
      bool whole = true;
      std::string error;
      for (int round = 0; round < runs && error.empty(); ++round) {
        const SettleRun run =
            window ? CaseWindow(form, dialogs, address) : CaseListing(strip, address, settle_case);
        error = run.error;
        // A page that never stops adding links gives more of them the longer it is waited for.
        whole = whole && (settle_case.links.empty() || run.links == settle_case.links);
        settles.push_back(run.settle_ms);
      }
      const char* runner = window ? "pagelinks" : "listing";
      if (!error.empty()) {
        std::printf("%-14s %-10s  failed: %s\n", settle_case.name, runner, error.c_str());
        all_within = false;
        continue;
      }
      const double settle_ms = Median(settles);
      const double expected = static_cast<double>(settle_case.expected.count());
      const bool within = whole && (expected == 0 || settle_ms <= expected + quiet.count());
      all_within = all_within && within;
      std::printf("%-14s %-10s %12.0f %12s %8s %6s\n", settle_case.name, runner, settle_ms,
                  expected == 0 ? "-" : std::to_string(settle_case.expected.count()).c_str(),
                  whole ? "whole" : "MISSING", within ? "yes" : "NO");
      std::fflush(stdout);
    }
  }
  return all_within;
}

std::optional<std::string> Flag(std::string_view argument, std::string_view name) {
  if (argument.substr(0, name.size()) != name) return std::nullopt;
  return std::string(argument.substr(name.size()));
}

// The page in the file under the name, or a line saying why it is left out.
void AddFile(std::vector<Page>& pages, const std::string& name, const std::filesystem::path& file,
             const char* how_to_make) {
  if (!std::filesystem::exists(file)) {
    std::printf("skipped %s: %s is missing%s\n", name.c_str(), file.c_str(), how_to_make);
    return;
  }
  pages.push_back({name, testing_servers::WithInertHints(test_files::ReadFile(file))});
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  int scale_runs = 2;
  std::string only;
  std::string medium_page = MEDIUM_PAGE;
  std::string large_page = LARGE_PAGE;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (auto value = Flag(argument, "--runs=")) {
      runs = std::atoi(value->c_str());
      usage = usage || runs < 1;
    } else if (auto value = Flag(argument, "--scale_runs=")) {
      scale_runs = std::atoi(value->c_str());
      usage = usage || scale_runs < 1;
    } else if (auto value = Flag(argument, "--pages=")) {
      only = *value;
    } else if (auto value = Flag(argument, "--medium_page=")) {
      medium_page = *value;
    } else if (auto value = Flag(argument, "--large_page=")) {
      large_page = *value;
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::fprintf(stderr,
                 "usage: render_bench [--runs=N] [--scale_runs=N] [--pages=SUBSTRING] "
                 "[--medium_page=FILE] [--large_page=FILE]\n");
    return 2;
  }

  std::vector<Page> pages;
  pages.push_back({"one_line", R"(<!DOCTYPE html><title>t</title><a href="/next">next</a>)"});
  const std::filesystem::path real_pages = TEST_PAGES;
  if (std::filesystem::is_directory(real_pages)) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(real_pages)) {
      if (entry.path().extension() == ".html") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) AddFile(pages, file.stem().string(), file, "");
  } else {
    std::printf("skipped the real pages: no folder %s\n", real_pages.c_str());
  }
  // The sample site's pages, served with the site's own resources.
  const std::filesystem::path site = EXAMPLES_SITE;
  std::vector<std::filesystem::path> site_pages;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(site)) {
    // Not the page without links: every run here must list some.
    if (entry.path().extension() == ".html" && entry.path().filename() != "empty.html") {
      site_pages.push_back(entry.path());
    }
  }
  std::sort(site_pages.begin(), site_pages.end());
  for (const auto& file : site_pages) {
    const std::string name = "site/" + file.lexically_relative(site).replace_extension().string();
    pages.push_back({name, test_files::ReadFile(file), false, "default-src 'self'"});
  }
  AddFile(pages, "generated_1.8MB", medium_page, " (cmake --build BUILD --target medium_page)");
  AddFile(pages, "generated_18MB", large_page, " (cmake --build BUILD --target large_page)");
  const auto wanted = [&](std::string_view name) { return name.find(only) != std::string::npos; };
  if (wanted("anchors_500k_div"))
    pages.push_back({"anchors_500k_div", ScalePage(500000, true), true});
  if (wanted("anchors_500k_line")) {
    pages.push_back({"anchors_500k_line", ScalePage(500000, false), true});
  }
  const bool over_bound = wanted("anchors_2m_div");
  const std::string over_bound_page = over_bound ? ScalePage(2000000, true) : std::string();
  std::erase_if(pages, [&](const Page& page) { return page.name.find(only) == std::string::npos; });

  // Nothing the pages name may be fetched, not even from 127.0.0.1: the real pages name outside
  // hosts. Each load opens a connection of its own, so that neither side gains from one kept
  // alive, and the server's stop does not wait for idle ones.
  testing_servers::HttpServer server;
  server.server().set_keep_alive_max_count(1);
  server.server().set_keep_alive_timeout(1);
  for (const Page& page : pages) {
    // No charset: the pages declare their own.
    server.server().Get("/" + page.name + ".html",
                        [&page](const httplib::Request&, httplib::Response& response) {
                          response.set_header("Content-Security-Policy", page.policy);
                          response.set_content(page.body, "text/html");
                        });
  }
  server.server().Get("/anchors_2m_div.html",
                      [&over_bound_page](const httplib::Request&, httplib::Response& response) {
                        response.set_content(over_bound_page, "text/html");
                      });
  // The sample site's other files; a page's links lead nowhere else.
  server.server().Get(R"(/site/(.+))",
                      [&site](const httplib::Request& request, httplib::Response& response) {
                        const std::filesystem::path file = site / std::string(request.matches[1]);
                        if (file.lexically_normal().string().rfind(site.string(), 0) != 0 ||
                            !std::filesystem::is_regular_file(file)) {
                          response.status = 404;
                          return;
                        }
                        const std::string extension = file.extension().string();
                        const char* type = extension == ".css"   ? "text/css"
                                           : extension == ".js"  ? "text/javascript"
                                           : extension == ".png" ? "image/png"
                                           : extension == ".vtt" ? "text/vtt"
                                                                 : "application/octet-stream";
                        response.set_header("Content-Security-Policy", "default-src 'self'");
                        response.set_content(test_files::ReadFile(file), type);
                      });
  std::vector<SettleCase> settle_cases = SettleCases();
  std::erase_if(settle_cases, [&](const SettleCase& settle_case) {
    return std::string_view(settle_case.name).find(only) == std::string_view::npos;
  });
  for (const SettleCase& settle_case : settle_cases) {
    server.server().Get(std::string("/settle/") + settle_case.name + ".html",
                        [&settle_case](const httplib::Request&, httplib::Response& response) {
                          response.set_header("Content-Security-Policy",
                                              "default-src 'self'; script-src 'unsafe-inline'; "
                                              "style-src 'unsafe-inline'");
                          response.set_content(settle_case.body, "text/html");
                        });
  }
  server.Start();

  auto application = gtk_testing::StartGtk("org.linklisters.pagelinks.render_bench");
  int status = 0;
  PeakMemory memory;
  if (over_bound) {
    // One listing, on a strip of its own, before the other views are made: each browser's watch
    // ends any page process of the program past its bound, and the view whose process it was
    // sees a crash unless its own watch ended it. The page passes the bound while it parses, when
    // WebKit's own monitor does not measure.
    const unsigned bound = browser::PageMemoryLimit();
    const std::string address = server.Url("/anchors_2m_div.html");
    Gtk::Window window;
    browser::WebBrowser strip;
    window.set_default_size(kStripWidth, kStripHeight);
    window.set_child(strip);
    window.present();
    memory.Start();
    const Timing run = ListingRun(strip, address);
    const Clock::time_point end = Clock::now();
    const auto [pages_peak, own_peak] = memory.Stop();
    // The samples come every 50 ms: the time from the last one under the bound, less its growth
    // until the next, is counted from when the page process was 256 MB short of it.
    const auto passed = memory.passed((static_cast<unsigned long long>(bound) - 256) << 20);
    const double after_ms = passed ? Milliseconds(end - *passed) : -1;
    const bool ok = run.error == "The browser's page process ran out of memory" && passed &&
                    after_ms <= kMemoryEndBoundMs;
    if (!ok) status = 1;
    std::printf("%-18s %10zu  ended after %.0f ms: %s\n", "anchors_2m_div", over_bound_page.size(),
                run.ms, run.error.empty() ? "listed" : run.error.c_str());
    std::printf(
        "  bound %u MB; ended %.0f ms after the page process came within 256 MB of it (within "
        "%.0f: %s); "
        "page process peak %.0f MB, this program %.0f MB\n",
        bound, after_ms, kMemoryEndBoundMs, ok ? "yes" : "NO", Mib(pages_peak), Mib(own_peak));
    std::printf("\n");
    std::fflush(stdout);
  }
  // A run's error would wait in a dialog for an answer.
  gtk_testing::DialogAnswerer dialogs;
  BareView bare;
  pagelinks::TForm1 form;
  form.present();
  Gtk::Window listing_window;
  browser::WebBrowser listing_strip;
  listing_window.set_default_size(kStripWidth, kStripHeight);
  listing_window.set_child(listing_strip);
  listing_window.present();
  // The settle's cases are listed as listlinks --render lists them, at a desktop's viewport.
  Gtk::Window render_window;
  browser::WebBrowser render_strip;
  render_window.set_default_size(1280, 900);
  render_window.set_child(render_strip);
  render_window.present();
  ProcessEnds bare_ends(bare.view());
  ProcessEnds pagelinks_ends(form.WebBrowser1.view());
  if (!WaitForSize(bare.view_widget(), kStripWidth, kStripHeight) ||
      !WaitForSize(form.WebBrowser1, kStripWidth, kStripHeight)) {
    std::printf("note: bare view %d x %d, pagelinks' strip %d x %d (not %d x %d)\n",
                bare.view_widget().get_width(), bare.view_widget().get_height(),
                form.WebBrowser1.get_width(), form.WebBrowser1.get_height(), kStripWidth,
                kStripHeight);
  }

  std::printf("%d rounds after one untimed load each; bound: pagelinks within %.1f x bare\n\n",
              runs, kBound);
  std::printf("%-18s %10s %10s %13s %6s %8s %11s %6s %8s  within %.1f\n", "page", "bytes",
              "bare ms", "pagelinks ms", "ratio", "+settle", "listing ms", "ratio", "+settle",
              kBound);
  std::fflush(stdout);
  for (const Page& page : pages) {
    const std::string address = server.Url("/" + page.name + ".html");
    std::vector<double> bare_ms, pagelinks_ms, listing_ms, pagelinks_settle, listing_settle;
    const int bare_ends_before = bare_ends.count();
    const int pagelinks_ends_before = pagelinks_ends.count();
    std::string error;
    // The page processes' peaks (bare, pagelinks, listing) and this program's.
    unsigned long long peaks[4] = {};
    const auto measured = [&](int i, auto run) {
      if (page.scale) memory.Start();
      auto timing = run();
      if (page.scale) {
        const auto [pages_peak, own_peak] = memory.Stop();
        peaks[i] = std::max(peaks[i], pages_peak);
        peaks[3] = std::max(peaks[3], own_peak);
      }
      return timing;
    };
    const int rounds = page.scale ? scale_runs : runs;
    int renewals = 0;
    for (int round = 0; round <= rounds && error.empty(); ++round) {
      // As the listings do after a large page (browser::kLargeListing), the bare view loads a
      // scale page in a new process: loaded again beside the last one's 2.7 GB, it did not end
      // within 120 s.
      if (page.scale) {
        webkit_web_view_terminate_web_process(bare.view());
        ++renewals;
      }
      const Timing a = measured(0, [&] { return bare.Load(address); });
      if (!a.error.empty()) {
        error = "bare: " + a.error;
        break;
      }
      const Timing b = measured(1, [&] { return PagelinksRun(form, dialogs, address); });
      if (!b.error.empty()) error = "pagelinks: " + b.error;
      const Timing c = measured(2, [&] { return ListingRun(listing_strip, address); });
      if (!c.error.empty()) error = "listing: " + c.error;
      // Round 0 warms them up.
      if (round > 0) {
        bare_ms.push_back(a.ms);
        pagelinks_ms.push_back(b.ms);
        listing_ms.push_back(c.ms);
        pagelinks_settle.push_back(b.settle_ms);
        listing_settle.push_back(c.settle_ms);
      }
    }
    if (!error.empty()) {
      std::printf("%-18s %10zu  failed: %s\n", page.name.c_str(), page.body.size(), error.c_str());
      status = 1;
    } else {
      const double bare_median = Median(bare_ms);
      const double pagelinks_median = Median(pagelinks_ms);
      const double listing_median = Median(listing_ms);
      const double ratio = pagelinks_median / bare_median;
      const double listing_ratio = listing_median / bare_median;
      const bool within = ratio <= kBound && listing_ratio <= kBound;
      if (!within) status = 1;
      std::printf("%-18s %10zu %10.1f %13.1f %6.2f %8.0f %11.1f %6.2f %8.0f  %s\n",
                  page.name.c_str(), page.body.size(), bare_median, pagelinks_median, ratio,
                  Median(pagelinks_settle), listing_median, listing_ratio, Median(listing_settle),
                  within ? "yes" : "NO");
    }
    if (page.scale) {
      std::printf(
          "  %-16s page process MB: bare %.0f, pagelinks %.0f, listing %.0f; this program "
          "%.0f MB\n",
          "", Mib(peaks[0]), Mib(peaks[1]), Mib(peaks[2]), Mib(peaks[3]));
    }
    const int bare_ended = std::max(0, bare_ends.count() - bare_ends_before - renewals);
    const int pagelinks_ended = pagelinks_ends.count() - pagelinks_ends_before;
    if (bare_ended > 0 || pagelinks_ended > 0) {
      std::printf("  (WebKit ended the page process %d times in the bare view, %d in pagelinks')\n",
                  bare_ended, pagelinks_ended);
    }
    std::fflush(stdout);
  }
  if (!RunSettleCases(server, settle_cases, form, dialogs, render_strip, std::max(1, runs / 2))) {
    status = 1;
  }
  return status;
}
