// pagelinks' snapshot of the large page in the real browser: the whole snapshot call (the page's
// script and the reading of its answer), and the reading alone. Needs a display (bench/run
// gives it Xvfb's).
//
//   snapshot_bench [--large_page=FILE] [Google Benchmark flags]
#include <benchmark/benchmark.h>
#include <gtkmm/window.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "browser/browser_document.h"
#include "browser/web_browser.h"
#include "tests/support/gtk_test_support.h"
#include "tests/support/loopback_servers.h"
#include "tests/support/read_file.h"

namespace {

std::string g_large_page = LARGE_PAGE;
constexpr std::chrono::seconds kAnswerLimit(120);

// The large page loaded in a browser strip of its own window, served from 127.0.0.1 under a
// policy that loads none of the addresses it names.
class LoadedPage {
 public:
  LoadedPage() : page_(test_files::ReadFile(g_large_page)) {
    server_.server().Get("/large.html", [this](const httplib::Request&, httplib::Response& r) {
      r.set_header("Content-Security-Policy", "default-src 'none'");
      r.set_content(page_, "text/html; charset=utf-8");
    });
    server_.Start();
    window_.set_child(browser_);
    window_.set_default_size(320, 200);
    window_.present();
    browser_.Navigate(server_.Url("/large.html"));
    const auto deadline = std::chrono::steady_clock::now() + kAnswerLimit;
    const auto complete = [this] {
      return browser_.ReadyState() == browser::WebBrowser::kComplete;
    };
    gtk_testing::RunUntil(
        [&] { return complete() || std::chrono::steady_clock::now() > deadline; });
    loaded_ = complete();
  }

  bool loaded() const { return loaded_; }
  browser::WebBrowser& browser() { return browser_; }

 private:
  std::string page_;
  testing_servers::HttpServer server_;
  Gtk::Window window_;
  browser::WebBrowser browser_;
  bool loaded_ = false;
};

LoadedPage* g_page = nullptr;

void BM_Snapshot(benchmark::State& state) {
  if (!g_page->loaded()) return state.SkipWithError("the large page did not load");
  std::int32_t elements = 0;
  for (auto _ : state) {
    auto all = g_page->browser().Document(kAnswerLimit)->all();
    elements = all->length();
  }
  state.counters["elements"] = elements;
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_ReadSnapshot(benchmark::State& state) {
  if (!g_page->loaded()) return state.SkipWithError("the large page did not load");
  const std::string text = browser::detail::SnapshotText(g_page->browser(), kAnswerLimit);
  std::size_t elements = 0;
  for (auto _ : state) {
    elements = browser::detail::ParseSnapshot(text).size();
  }
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["json_bytes"] = static_cast<double>(text.size());
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ReadSnapshot)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--large_page=", 13) == 0) g_large_page = argv[i] + 13;
  }
  benchmark::Initialize(&argc, argv);
  auto application = gtk_testing::StartGtk("org.linklisters.pagelinks.bench");
  {
    LoadedPage page;
    g_page = &page;
    benchmark::RunSpecifiedBenchmarks();
    g_page = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
