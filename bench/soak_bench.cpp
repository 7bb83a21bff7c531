// A long day in one window: one pagelinks window runs page after page, the same cycle of pages
// over and over, and nothing may be lost on the way: every run gives the result its page gives,
// the window's and the page process's memory stay flat, and the browser strip keeps its height
// whatever the page.
//
// The cycle: pages after which the page process is ended (a subresource held past the run's
// wait, redirects to other schemes), the real pages of TEST_PAGES (skipped when that folder is
// absent), the generated 1.8 MB and 18 MB pages (targets medium_page and large_page; bench/run
// builds them), more pages that work against the lister (dialogs, busy scripts, error statuses,
// closed ports, a document that is not HTML, a page that moves on while it loads, one of 50,000
// anchors, a download), and last a one-line page. All are
// served from 127.0.0.1 under a policy that fetches nothing the pages name, their hints to reach
// hosts made inert; the pages that need a script or a subresource get only those, and name none
// outside 127.0.0.1.
//
// After each run: whether the run lost nothing (Memo1 holds what the page gives; an error dialog
// is a loss unless the page is one that gives it), the window's memory (this process's VmRSS),
// the page process's (the WebKitWebProcess under this process; the sum when there are several)
// and the strip's height, which must stay 73. Memory is compared after the same page of the
// cycle, its last one (the one-line page): the cycle is 30 pages with the real pages present, so
// that with a number of runs that is a multiple of 30 these are runs 30 and the last. Exit status
// 1 when a run lost something, when either memory after the one-line page's last run is more than
// kMemoryBound times that after its first run from run 30 on, or when the strip's height changed.
//
// Needs a display (bench/run gives it Xvfb's), and a few GB of memory for the 18 MB page: run one
// such program at a time.
//
//   soak_bench [--runs=N] [--pages=SUBSTRING,...] [--medium_page=FILE] [--large_page=FILE]
//              [--rest=SECONDS]
//
// --pages keeps the pages whose names hold one of the substrings, to look at a few closely.
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pagelinks/form1.h"
#include "tests/support/gtk_test_support.h"
#include "tests/support/loopback_servers.h"
#include "tests/support/read_file.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kDefaultRuns = 300;
constexpr int kStripHeight = 73;
// Bodies from this size on are sent without a copy.
constexpr std::size_t kCopiedBodyLimit = std::size_t{1} << 20;
constexpr double kMemoryBound = 1.2;
// Memory is first compared from here on: by then every page has run at least once.
constexpr int kBaselineRun = 30;

constexpr const char* kNoLinks = "リンク情報なし";
constexpr const char* kNothing = "default-src 'none'";
constexpr const char* kScripts = "default-src 'none'; script-src 'unsafe-inline'";
constexpr const char* kImages = "default-src 'none'; img-src 'self'";

// How long the held subresource is held, and the wait of the run that loads its page: the page
// does not complete within the run, which lists it as it is and ends its process; the response
// then goes, so that no server thread stays taken.
constexpr std::chrono::seconds kHold(5);
constexpr std::chrono::seconds kHeldPageWait(2);

double Milliseconds(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

double Megabytes(long kilobytes) { return kilobytes / 1024.0; }

// Every entry followed by CR LF, as Memo1 shows a list.
std::string Lines(std::initializer_list<std::string> entries) {
  std::string text;
  for (const std::string& entry : entries) text += entry + "\r\n";
  return text;
}

struct Page {
  std::string name;
  std::string address;
  // The texts Memo1 may hold after the run; none listed: any list of links.
  std::vector<std::string> results;
  // The error the run shows, for the page that gives one.
  std::string dialog;
  // The run's wait limit, when not the window's own.
  std::optional<std::chrono::milliseconds> wait_limit;
};

Page Entry(std::string name, std::string address, std::vector<std::string> results = {}) {
  Page page;
  page.name = std::move(name);
  page.address = std::move(address);
  page.results = std::move(results);
  return page;
}

// VmRSS of /proc/PID/status in kB; nullopt once the process has gone (or is a zombie).
std::optional<long> ResidentKilobytes(const std::string& pid) {
  std::ifstream status("/proc/" + pid + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return std::nullopt;
}

struct PageProcesses {
  long rss_kb = 0;
  std::vector<int> pids;
};

// The WebKitWebProcess processes under this one (the sandbox puts bwrap between them). WebKit's
// API does not give the page process's id; there is one strip here, so normally one process.
PageProcesses FindPageProcesses() {
  struct Entry {
    int parent = 0;
    bool web_process = false;
  };
  std::map<int, Entry> processes;
  if (DIR* proc = ::opendir("/proc")) {
    while (dirent* entry = ::readdir(proc)) {
      const int pid = std::atoi(entry->d_name);
      if (pid <= 0) continue;
      std::ifstream stat_file(std::string("/proc/") + entry->d_name + "/stat");
      std::string stat((std::istreambuf_iterator<char>(stat_file)),
                       std::istreambuf_iterator<char>());
      // pid (comm) state ppid ...; comm may hold spaces and parentheses, and is cut to 15 bytes.
      const std::size_t open = stat.find('(');
      const std::size_t close = stat.rfind(')');
      if (open == std::string::npos || close == std::string::npos) continue;
      std::istringstream rest(stat.substr(close + 1));
      std::string state;
      int parent = 0;
      rest >> state >> parent;
      processes[pid] = {parent, stat.substr(open + 1, close - open - 1) == "WebKitWebProces"};
    }
    ::closedir(proc);
  }
  const int self = ::getpid();
  PageProcesses found;
  for (const auto& [pid, entry] : processes) {
    if (!entry.web_process) continue;
    bool ours = false;
    for (int up = entry.parent, steps = 0; up > 1 && steps < 16; ++steps) {
      if (up == self) {
        ours = true;
        break;
      }
      const auto parent = processes.find(up);
      if (parent == processes.end()) break;
      up = parent->second.parent;
    }
    if (!ours) continue;
    if (const auto rss = ResidentKilobytes(std::to_string(pid))) {
      found.rss_kb += *rss;
      found.pids.push_back(pid);
    }
  }
  return found;
}

std::optional<std::string> Flag(std::string_view argument, std::string_view name) {
  if (argument.substr(0, name.size()) != name) return std::nullopt;
  return std::string(argument.substr(name.size()));
}

// The routes of the cycle's pages. Every response carries its own policy (not a default header,
// which would come as a second policy beside a page's own, and both would hold).
class PageServer {
 public:
  PageServer() {
    server().set_keep_alive_max_count(1);
    server().set_keep_alive_timeout(1);
    // What no route answers (a 404) gets the policy too.
    server().set_error_handler([](const httplib::Request&, httplib::Response& response) {
      if (!response.has_header("Content-Security-Policy")) {
        response.set_header("Content-Security-Policy", kNothing);
      }
    });
  }

  httplib::Server& server() { return server_.server(); }
  void Start() { server_.Start(); }
  std::string Url(const std::string& path) const { return server_.Url(path); }

  void Serve(const std::string& path, std::string body, const char* policy = kNothing,
             int status = 200, const char* type = "text/html",
             httplib::Headers headers = httplib::Headers()) {
    auto shared =
        std::make_shared<const std::string>(testing_servers::WithInertHints(std::move(body)));
    server().Get(path, [shared, policy, status, type, headers](const httplib::Request&,
                                                               httplib::Response& response) {
      response.status = status;
      response.set_header("Content-Security-Policy", policy);
      for (const auto& [name, value] : headers) response.set_header(name.c_str(), value);
      // A large page is sent from the one copy: a copy that a response made would stay
      // resident in the malloc arena of the server thread that sent it, and count as the
      // window's memory. (A body of an error status is set, as httplib's error handling asks.)
      if (shared->size() < kCopiedBodyLimit) {
        response.set_content(*shared, type);
        return;
      }
      response.set_content_provider(
          shared->size(), type,
          [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            return sink.write(shared->data() + offset, length);
          });
    });
  }
  void Redirect(const std::string& path, std::string to) {
    server().Get(path, [to](const httplib::Request&, httplib::Response& response) {
      response.set_header("Content-Security-Policy", kNothing);
      response.set_redirect(to);
    });
  }
  // Sent after kHold.
  void Held(const std::string& path, std::string body, const char* type) {
    server().Get(path, [body, type](const httplib::Request&, httplib::Response& response) {
      std::this_thread::sleep_for(kHold);
      response.set_header("Content-Security-Policy", kNothing);
      response.set_content(body, type);
    });
  }

 private:
  testing_servers::HttpServer server_;
};

// Pages that work against the lister, as the window's tests have them. Those after which the
// page process is ended (and the redirects that lead to the last of them) open the cycle, so
// that the process measured after the one-line page at its end has lived through all the others.
void AddPagesThatEndTheProcess(PageServer& server, std::vector<Page>& pages) {
  server.Serve("/held.html", R"(<a href="held-link.html">h</a><img src="/held.png">)", kImages);
  server.Held("/held.png", "", "image/png");
  pages.push_back(Entry("held_subresource", server.Url("/held.html"),
                        {Lines({"held-link.html", "/held.png"})}));
  pages.back().wait_limit = kHeldPageWait;

  const auto redirect = [&](const std::string& name, std::string to) {
    server.Redirect("/" + name, std::move(to));
    pages.push_back(Entry(name, server.Url("/" + name), {kNoLinks}));
  };
  redirect("to_data", R"(data:text/html,<a href="from-data.html">d</a>)");
  redirect("to_javascript", "javascript:'<a href=from-javascript.html>j</a>'");
  redirect("to_mailto", "mailto:someone@example.org");
  // WebKit ends the page process before it tells of this one.
  redirect("to_file", "file:///etc/passwd");
}

// The other pages that work against the lister, as the window's tests have them.
void AddHostilePages(PageServer& server, const testing_servers::RefusingPort& refusing,
                     std::vector<Page>& pages) {
  const auto page = [&](const std::string& name, std::string body, const char* policy,
                        std::vector<std::string> results) {
    server.Serve("/" + name + ".html", std::move(body), policy);
    pages.push_back(Entry(name, server.Url("/" + name + ".html"), std::move(results)));
  };
  page("dialogs", R"(<script>alert("a");
document.write('<a href="confirm-' + confirm("c") + '-prompt-' + prompt("p", "t") +
               '.html">d</a>');
</script>)",
       kScripts, {Lines({"confirm-false-prompt-null.html"})});
  page("busy_while_parsed", R"(<a href="busy.html">b</a><script>
const end = Date.now() + 2000;
while (Date.now() < end) {}
</script>)",
       kScripts, {Lines({"busy.html"})});
  page("busy_from_load_event", R"(<a href="busy.html">b</a><script>
onload = () => { const end = Date.now() + 2000; while (Date.now() < end) {} };
</script>)",
       kScripts, {Lines({"busy.html"})});

  server.Serve("/not-found.html", "", kNothing, 404);
  pages.push_back(Entry("not_found", server.Url("/not-found.html"), {kNoLinks}));
  server.Serve("/not-found-page.html", R"(<a href="home.html">home</a>)", kNothing, 404);
  pages.push_back(
      Entry("not_found_with_page", server.Url("/not-found-page.html"), {Lines({"home.html"})}));
  server.Serve("/password.html", R"(<a href="refused.html">r</a>)", kNothing, 401, "text/html",
               {{"WWW-Authenticate", R"(Basic realm="pagelinks")"}});
  pages.push_back(Entry("password", server.Url("/password.html"), {Lines({"refused.html"})}));

  pages.push_back(Entry("refused_port", refusing.Url("/"), {kNoLinks}));
  // A port WebKit keeps closed to web pages: it does not connect.
  pages.push_back(Entry("port_1", "http://127.0.0.1:1/", {kNoLinks}));
  server.Serve(
      "/drawing.svg",
      R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">
<a xlink:href="svg-link.html"><text y="20">s</text></a></svg>)",
      kNothing, 200, "image/svg+xml");
  // Not an HTML document: the run's error.
  pages.push_back(Entry("svg_document", server.Url("/drawing.svg"), {""}));
  pages.back().dialog = "Interface not supported.";

  // Either document may be the one read, depending on when the move comes.
  server.Serve("/moved.html", R"(<a href="moved-link.html">m</a>)");
  page("moves_while_loading",
       R"(<a href="moves-link.html">m</a><script>location.href = "/moved.html";</script>)",
       kScripts, {Lines({"moves-link.html"}), Lines({"moved-link.html"})});
  page("leaves_for_blob", R"(<a href="own-link.html">o</a><script>
location.href = URL.createObjectURL(
    new Blob(['<a href="from-blob.html">b</a>'], {type: "text/html"}));
</script>)",
       kScripts, {Lines({"own-link.html"})});
  // The next page of the cycle leaves it.
  page("asks_before_leaving", R"(<a href="leave-link.html">l</a><script>
addEventListener("beforeunload", (event) => {
  event.preventDefault();
  event.returnValue = "stay";
});
</script>)",
       kScripts, {Lines({"leave-link.html"})});

  std::string anchors = "<!DOCTYPE html><title>anchors</title>\n";
  std::string anchor_links;
  for (int i = 0; i < 50000; ++i) {
    const std::string href = "/a/" + std::to_string(i);
    anchors += "<a href=\"" + href + "\">" + std::to_string(i) + "</a>\n";
    anchor_links += href + "\r\n";
  }
  page("anchors_50000", std::move(anchors), kNothing, {anchor_links});

  // Cancelled: the result stays empty.
  server.Serve("/download.bin", std::string(64 * 1024, 'x'), kNothing, 200,
               "application/octet-stream",
               {{"Content-Disposition", R"(attachment; filename="download.bin")"}});
  pages.push_back(Entry("download", server.Url("/download.bin"), {""}));
}

struct Sample {
  int run = 0;
  long ui_kb = 0;
  long page_kb = 0;
};

}  // namespace

int main(int argc, char** argv) {
  int runs = kDefaultRuns;
  std::optional<std::string> only;
  std::string medium_page = MEDIUM_PAGE;
  std::string large_page = LARGE_PAGE;
  int rest_seconds = 0;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (auto value = Flag(argument, "--runs=")) {
      runs = std::atoi(value->c_str());
      usage = usage || runs < 1;
    } else if (auto value = Flag(argument, "--pages=")) {
      only = *value;
    } else if (auto value = Flag(argument, "--medium_page=")) {
      medium_page = *value;
    } else if (auto value = Flag(argument, "--large_page=")) {
      large_page = *value;
    } else if (auto value = Flag(argument, "--rest=")) {
      rest_seconds = std::atoi(value->c_str());
    } else {
      usage = true;
    }
  }
  if (usage) {
    std::fprintf(stderr,
                 "usage: soak_bench [--runs=N] [--pages=SUBSTRING,...] [--medium_page=FILE] "
                 "[--large_page=FILE] [--rest=SECONDS]\n");
    return 2;
  }

  PageServer server;
  const testing_servers::RefusingPort refusing;
  std::vector<Page> pages;
  const auto add_file = [&](const std::string& name, const std::filesystem::path& file,
                            const char* how_to_make) {
    if (!std::filesystem::exists(file)) {
      std::printf("skipped %s: %s is missing%s\n", name.c_str(), file.c_str(), how_to_make);
      return;
    }
    // No charset: the pages declare their own.
    server.Serve("/" + name + ".html", test_files::ReadFile(file));
    pages.push_back(Entry(name, server.Url("/" + name + ".html")));
  };
  AddPagesThatEndTheProcess(server, pages);
  const std::filesystem::path real_pages = TEST_PAGES;
  if (std::filesystem::is_directory(real_pages)) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(real_pages)) {
      if (entry.path().extension() == ".html") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) add_file(file.stem().string(), file, "");
  } else {
    std::printf("skipped the real pages: no folder %s\n", real_pages.c_str());
  }
  add_file("generated_1.8MB", medium_page, " (cmake --build BUILD --target medium_page)");
  add_file("generated_18MB", large_page, " (cmake --build BUILD --target large_page)");
  AddHostilePages(server, refusing, pages);
  // Last, where memory is compared.
  server.Serve("/one_line.html", R"(<!DOCTYPE html><title>t</title><a href="/next">next</a>)");
  pages.push_back(Entry("one_line", server.Url("/one_line.html"), {Lines({"/next"})}));
  if (only) {
    std::erase_if(pages, [&](const Page& page) {
      std::string_view rest = *only;
      while (true) {
        const std::string_view part = rest.substr(0, rest.find(','));
        if (page.name.find(part) != std::string::npos) return false;
        if (part.size() == rest.size()) return true;
        rest.remove_prefix(part.size() + 1);
      }
    });
    if (pages.empty()) {
      std::fprintf(stderr, "soak_bench: no page's name holds %s\n", only->c_str());
      return 2;
    }
  }
  const std::size_t measured_page = pages.size() - 1;
  server.Start();

  auto application = gtk_testing::StartGtk("org.linklisters.pagelinks.soak_bench");
  // A run's error would wait in a dialog for an answer.
  gtk_testing::DialogAnswerer dialogs;
  pagelinks::TForm1 form;
  form.present();
  {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    while (form.WebBrowser1.get_height() != kStripHeight && Clock::now() < deadline) {
      gtk_testing::RunPending();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::map<int, int> heights;
  std::printf("%d runs in one window over a cycle of %zu pages; strip %d px high at the start\n",
              runs, pages.size(), form.WebBrowser1.get_height());
  std::printf(
      "bounds: nothing lost, strip height %d, memory after the last %s within %.1f x "
      "after the first from run %d\n\n",
      kStripHeight, pages[measured_page].name.c_str(), kMemoryBound, kBaselineRun);
  std::fflush(stdout);

  // Per page, the runs that lost something, with the first reason.
  std::map<std::string, std::pair<std::vector<int>, std::string>> lost;
  // Per page, the runs after which the strip's height was not kStripHeight.
  std::map<std::string, std::vector<int>> off_heights;
  int off_heights_first = 0;
  std::string off_heights_first_pages;
  std::string previous_page = "the start";
  std::vector<Sample> measured;
  std::optional<Sample> after_baseline_run;
  Sample last;
  std::vector<int> last_pids;
  int process_changes = 0;
  int several_processes = 0;
  for (int run = 1; run <= runs; ++run) {
    const std::size_t index = static_cast<std::size_t>(run - 1) % pages.size();
    const Page& page = pages[index];
    gtk_testing::RunPending();
    form.Edit1.set_text(page.address);
    form.set_wait_limit(page.wait_limit.value_or(pagelinks::TForm1::kWaitLimit));
    const int dialogs_before = dialogs.answered();
    const Clock::time_point start = Clock::now();
    form.Button1Click();
    const double ms = Milliseconds(Clock::now() - start);
    gtk_testing::RunPending();

    const std::string memo = gtk_testing::MemoText(form.Memo1);
    const bool dialog = dialogs.answered() != dialogs_before;
    std::string loss;
    if (dialog && (page.dialog.empty() || dialogs.text() != page.dialog)) {
      loss = "error dialog: " + dialogs.text();
    } else if (!dialog && !page.dialog.empty()) {
      loss = "no error dialog (expected: " + page.dialog + ")";
    } else if (page.results.empty() ? memo.empty() || memo == kNoLinks
                                    : std::find(page.results.begin(), page.results.end(), memo) ==
                                          page.results.end()) {
      loss = memo.empty()
                 ? "Memo1 is empty"
                 : "Memo1 holds " + std::to_string(memo.size()) + " bytes: " + memo.substr(0, 80);
    }
    if (!loss.empty()) {
      auto& entry = lost[page.name];
      if (entry.first.empty()) entry.second = loss;
      entry.first.push_back(run);
    }

    const int height = form.WebBrowser1.get_height();
    ++heights[height];
    std::string height_note;
    if (height != kStripHeight) {
      if (off_heights.empty()) {
        off_heights_first = run;
        off_heights_first_pages = previous_page + " then " + page.name;
      }
      off_heights[page.name].push_back(run);
      // The strip asks for kStripHeight; more comes from what the web view would like.
      int minimum = 0, natural = 0, unused = 0;
      form.WebBrowser1.view_widget().measure(Gtk::Orientation::VERTICAL, -1, minimum, natural,
                                             unused, unused);
      height_note = " (web view's natural height " + std::to_string(natural) + ")";
    }
    previous_page = page.name;

    const PageProcesses processes = FindPageProcesses();
    const Sample sample{run, ResidentKilobytes("self").value_or(0), processes.rss_kb};
    if (processes.pids.size() > 1) ++several_processes;
    if (processes.pids != last_pids && !last_pids.empty()) ++process_changes;
    last_pids = processes.pids;
    last = sample;
    if (run == kBaselineRun) after_baseline_run = sample;
    if (index == measured_page) measured.push_back(sample);

    std::string pids;
    for (int pid : processes.pids) pids += (pids.empty() ? "" : ",") + std::to_string(pid);
    std::printf("run %4d %-22s %8.0f ms  ui %7.1f MB  page %7.1f MB (pid %s)  strip %d%s%s%s\n",
                run, page.name.c_str(), ms, Megabytes(sample.ui_kb), Megabytes(sample.page_kb),
                pids.empty() ? "none" : pids.c_str(), height, height_note.c_str(),
                loss.empty() ? "" : "  LOST: ", loss.c_str());
    std::fflush(stdout);
  }
  form.set_wait_limit(pagelinks::TForm1::kWaitLimit);
  // With --rest, the window idles that long after the last run, as between a user's runs, and
  // its memory is read again: what WebKit and GTK give back only when idle shows there.
  if (rest_seconds > 0) {
    bool rested = false;
    Glib::signal_timeout().connect_seconds(
        [&rested] {
          rested = true;
          return false;
        },
        static_cast<unsigned>(rest_seconds));
    auto context = Glib::MainContext::get_default();
    while (!rested) context->iteration(true);
    std::printf("after %d s at rest: ui %.1f MB\n", rest_seconds,
                ResidentKilobytes("self").value_or(0) / 1024.0);
  }

  int status = 0;
  int lost_runs = 0;
  for (const auto& [name, entry] : lost) lost_runs += static_cast<int>(entry.first.size());
  std::printf("\nruns done: %d\nruns lost: %d\n", runs, lost_runs);
  for (const auto& [name, entry] : lost) {
    std::string which;
    for (int run : entry.first) which += (which.empty() ? "" : " ") + std::to_string(run);
    std::printf("  %s (runs %s): %s\n", name.c_str(), which.c_str(), entry.second.c_str());
  }
  if (lost_runs > 0) status = 1;

  if (after_baseline_run) {
    std::printf("memory after run %d: ui %.1f MB, page %.1f MB\n", kBaselineRun,
                Megabytes(after_baseline_run->ui_kb), Megabytes(after_baseline_run->page_kb));
  }
  std::printf("memory after run %d (the last): ui %.1f MB, page %.1f MB\n", last.run,
              Megabytes(last.ui_kb), Megabytes(last.page_kb));
  // After the same page: the first time from kBaselineRun on, and the last time.
  const auto first = std::find_if(measured.begin(), measured.end(),
                                  [](const Sample& s) { return s.run >= kBaselineRun; });
  if (first == measured.end() || first->run == measured.back().run) {
    std::printf("memory not compared: %s ran fewer than twice from run %d on\n",
                pages[measured_page].name.c_str(), kBaselineRun);
  } else {
    const Sample& to = measured.back();
    const double ui_ratio = static_cast<double>(to.ui_kb) / first->ui_kb;
    const double page_ratio =
        first->page_kb > 0 ? static_cast<double>(to.page_kb) / first->page_kb : 0;
    // No page process after the one-line page would be a loss of its own.
    const bool within = ui_ratio <= kMemoryBound && page_ratio <= kMemoryBound &&
                        first->page_kb > 0 && to.page_kb > 0;
    std::printf(
        "memory after %s, run %d -> run %d: ui %.1f -> %.1f MB (ratio %.3f), page %.1f -> %.1f "
        "MB (ratio %.3f): %s\n",
        pages[measured_page].name.c_str(), first->run, to.run, Megabytes(first->ui_kb),
        Megabytes(to.ui_kb), ui_ratio, Megabytes(first->page_kb), Megabytes(to.page_kb), page_ratio,
        within ? "within the bound" : "PAST THE BOUND");
    if (!within) status = 1;
  }
  std::printf("page processes: changed after %d runs; more than one after %d runs\n",
              process_changes, several_processes);

  std::string seen;
  for (const auto& [height, count] : heights) {
    if (count > 0)
      seen += (seen.empty() ? "" : ", ") + std::to_string(height) + " px (" +
              std::to_string(count) + " runs)";
  }
  std::printf("strip heights seen after runs: %s\n", seen.c_str());
  if (!off_heights.empty()) {
    std::printf("  strip not %d px first after run %d (%s); after runs of:\n", kStripHeight,
                off_heights_first, off_heights_first_pages.c_str());
    for (const auto& [name, which] : off_heights) {
      std::string listed;
      for (std::size_t i = 0; i < which.size() && i < 12; ++i) {
        listed += (i == 0 ? "" : " ") + std::to_string(which[i]);
      }
      if (which.size() > 12) listed += " ...";
      std::printf("    %-22s %3zu runs: %s\n", name.c_str(), which.size(), listed.c_str());
    }
    status = 1;
  }
  std::printf("%s\n", status == 0 ? "PASS" : "FAIL");
  return status;
}
