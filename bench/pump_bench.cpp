// What the windows' message pump costs the walk: the large page walked with a pump that does
// nothing, with the throttled pump the windows hand to the walk, and with one that runs the
// main context at every element.
//
//   pump_bench [--large_page=FILE] [Google Benchmark flags]
#include <benchmark/benchmark.h>
#include <glibmm/init.h>

#include <cstring>
#include <string>

#include "forms/message_pump.h"
#include "htmldoc/html_document.h"
#include "linkcollect/collect_links.h"
#include "tests/support/read_file.h"

namespace {

std::string g_large_page = LARGE_PAGE;

const htmldoc::HTMLDocument& Document() {
  static htmldoc::HTMLDocument* document = [] {
    auto* d = new htmldoc::HTMLDocument;
    d->WritePage(test_files::ReadFile(g_large_page), "text/html");
    return d;
  }();
  return *document;
}

void Walk(benchmark::State& state, const std::function<void()>& pump) {
  const htmldoc::HTMLDocument& document = Document();
  std::size_t links = 0;
  for (auto _ : state) {
    linkcollect::LinkList list = linkcollect::CollectLinks(
        document, "http://www.example.com/a/page.htm", 0, "BACKGROUND", [] { return true; }, pump);
    links = list.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["elements"] = static_cast<double>(document.element_count());
  state.counters["links"] = static_cast<double>(links);
}

void BM_WalkWithoutPump(benchmark::State& state) {
  Walk(state, [] {});
}
BENCHMARK(BM_WalkWithoutPump)->Unit(benchmark::kMillisecond);

void BM_WalkWithWindowPump(benchmark::State& state) {
  forms::MessagePump pump;
  Walk(state, [&] { pump(); });
}
BENCHMARK(BM_WalkWithWindowPump)->Unit(benchmark::kMillisecond);

void BM_WalkWithPumpAtEveryElement(benchmark::State& state) {
  forms::MessagePump pump;
  Walk(state, [&] { pump.RunPending(); });
}
BENCHMARK(BM_WalkWithPumpAtEveryElement)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--large_page=", 13) == 0) g_large_page = argv[i] + 13;
  }
  Glib::init();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
