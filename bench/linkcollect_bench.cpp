// Duplicate removal at growing list sizes (its time per entry must stay flat) and the resolver's
// throughput on a mix of link shapes.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "linkcollect/absolute_url.h"
#include "linkcollect/collect_links.h"

namespace {

// n entries of which about a third repeat earlier ones, in the shape of real page links.
linkcollect::LinkList MakeLinks(std::int64_t n) {
  linkcollect::LinkList list;
  for (std::int64_t i = 0; i < n; ++i) {
    // Every third entry takes a smaller id: i = 5 gives 1, already used by entry 1, while i = 8
    // gives 2, which first appears there.
    const std::int64_t id = (i % 3 == 2) ? i / 3 : i;
    list.Append("https://www.example.com/articles/2026/12/" + std::to_string(id) + "/index.html");
  }
  return list;
}

void BM_DeleteDuplicates(benchmark::State& state) {
  const linkcollect::LinkList links = MakeLinks(state.range(0));
  for (auto _ : state) {
    // DeleteDuplicates works on the list in place, so each iteration needs a fresh copy, made with
    // the clock stopped. The copy is destroyed at the end of the body with the clock running, so
    // its release is timed.
    state.PauseTiming();
    linkcollect::LinkList list = links;
    state.ResumeTiming();
    linkcollect::DeleteDuplicates(list);
    benchmark::DoNotOptimize(list);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Over this tenfold step, linear work takes about ten times as long and keeps items per second
// level; quadratic work would take a hundred times.
BENCHMARK(BM_DeleteDuplicates)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_GetAbsoluteURL(benchmark::State& state) {
  const std::vector<std::string> links = {"x.htm",
                                          "../img/logo.png",
                                          "/static/app.js?v=3",
                                          "//cdn.example.net/lib.js",
                                          "https://other.example.org/a/b",
                                          "#top",
                                          "./news/2026/item.html",
                                          "a/b/../c.htm",
                                          "mailto:someone@example.com",
                                          " spaced.htm "};
  const std::string page = "http://www.example.com/section/sub/page.htm?id=7";
  std::size_t bytes = 0;
  for (auto _ : state) {
    // One iteration resolves all ten links, so the reported time is for ten calls; items per
    // second is per link.
    for (const std::string& link : links) {
      std::string resolved = linkcollect::GetAbsoluteURL(page, link);
      bytes += link.size();
      benchmark::DoNotOptimize(resolved);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(links.size()));
  // Already summed over all iterations, hence no multiplication here; it counts the links' bytes,
  // not the page address.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_GetAbsoluteURL);

}  // namespace

BENCHMARK_MAIN();
