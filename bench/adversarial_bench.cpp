// Our parser on hostile shapes at n = 4,000 ... 64,000, and a table of the times with the growth
// exponent log(t(64k) / t(4k)) / log(16) of each shape, which must stay at or below 1.2 (linear is
// 1, quadratic 2). gumbo 0.10.1 runs the small sizes of a few shapes for contrast: it is
// quadratic on them and needs minutes for the large ones.
//
//   adversarial_bench [Google Benchmark flags]
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "htmldoc/html_document.h"
#include "tests/oracle/adversarial_shapes.h"
#include "tests/oracle/gumbo_elements.h"

namespace htmldoc::bench {
namespace {

constexpr std::size_t kSizes[] = {4'000, 8'000, 16'000, 32'000, 64'000};
constexpr std::size_t kGumboSizes[] = {4'000, 8'000};
constexpr std::string_view kGumboShapes[] = {"nested_div", "nested_b_i_open", "many_attributes"};
constexpr double kAllowedExponent = 1.2;

// One option of n elements, then n selectedcontent elements: each one's insertion copies the
// selected option into the first. Here only, as gumbo's comparison cannot follow so long a copy.
std::string SelectedcontentAfterLargeOption(std::size_t n) {
  std::string out = "<select><option>";
  for (std::size_t i = 0; i < n; ++i) out += "<b>x</b>";
  out += "</option>";
  for (std::size_t i = 0; i < n; ++i) out += "<selectedcontent></selectedcontent>";
  return out + "</select>";
}

// Selects nested n deep, each in a table cell inside the option of the one outside, in template
// contents (where no selectedcontent is disabled): each option's copy carries the copies below
// it, so the HTML Standard's own steps double the copies at each level.
std::string NestedSelectedcontent(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) {
    out += "<template><table><tr><td><select><selectedcontent></selectedcontent><option>A";
  }
  return out;
}

// A selected option left open, with n selectedcontent elements inserted into it: each one
// copies the option as it is so far into the first.
std::string SelectedcontentInOpenOption(std::size_t n) {
  std::string out = "<select><selectedcontent></selectedcontent><option>";
  for (std::size_t i = 0; i < n; ++i) out += "<b>x</b><selectedcontent></selectedcontent>";
  return out;
}

// Below the depth cap, n misnested formatting elements around a block: each end tag moves the
// block, and the depths of the open elements are found again.
std::string AdoptionAtTheDepthCap(std::size_t n) {
  std::string out;
  for (int i = 0; i < 600; ++i) out += "<div>";
  for (std::size_t i = 0; i < n; ++i) out += "<b><div>x</b>";
  return out;
}

// One anchor around n inline-block pairs, then n end tags: each one's adoption agency takes an
// inline element out of the stack and lifts the open elements above it by one level.
std::string AdoptionLiftingBlocks(std::size_t n) {
  std::string out = "<a>";
  for (std::size_t i = 0; i < n; ++i) out += "<span><div>";
  for (std::size_t i = 0; i < n; ++i) out += "</a>";
  return out;
}

const std::vector<oracle::AdversarialShape>& BenchShapes() {
  static const std::vector<oracle::AdversarialShape> shapes = [] {
    std::vector<oracle::AdversarialShape> all = oracle::AdversarialShapes();
    all.push_back({"selectedcontent_many", SelectedcontentAfterLargeOption});
    all.push_back({"selectedcontent_nested", NestedSelectedcontent});
    all.push_back({"selectedcontent_open_option", SelectedcontentInOpenOption});
    all.push_back({"adoption_at_depth_cap", AdoptionAtTheDepthCap});
    all.push_back({"adoption_lifting_blocks", AdoptionLiftingBlocks});
    return all;
  }();
  return shapes;
}

using Clock = std::chrono::steady_clock;

// The fastest time per parse seen in any run of a benchmark, keyed by (shape and engine, n):
// the minimum is the figure least disturbed by other work on the machine.
std::map<std::pair<std::string, std::size_t>, double> g_best_ms;

// The input of the benchmark running now; built once per (shape, n), as the largest take a while.
const std::string& InputFor(const oracle::AdversarialShape& shape, std::size_t n) {
  static std::pair<std::string_view, std::size_t> key;
  static std::string input;
  if (key != std::make_pair(shape.name, n) || input.empty()) {
    input = shape.build(n);
    key = {shape.name, n};
  }
  return input;
}

void Record(benchmark::State& state, const std::string& row, std::size_t n, std::size_t bytes,
            Clock::duration elapsed) {
  const double ms = std::chrono::duration<double, std::milli>(elapsed).count() /
                    static_cast<double>(state.iterations());
  auto [it, inserted] = g_best_ms.emplace(std::make_pair(row, n), ms);
  if (!inserted) it->second = std::min(it->second, ms);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void ParseWithHtmldoc(benchmark::State& state, const oracle::AdversarialShape& shape) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::string& input = InputFor(shape, n);
  std::size_t elements = 0;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    HTMLDocument doc;
    doc.write(input);
    elements = static_cast<std::size_t>(doc.element_count());
    benchmark::DoNotOptimize(elements);
  }
  Record(state, std::string(shape.name), n, input.size(), Clock::now() - start);
  state.counters["elements"] = static_cast<double>(elements);
}

void ParseWithGumbo(benchmark::State& state, const oracle::AdversarialShape& shape) {
  const auto n = static_cast<std::size_t>(state.range(0));
  const std::string& input = InputFor(shape, n);
  std::size_t elements = 0;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    oracle::GumboParse doc(input);
    elements = oracle::CountGumboElements(doc.output());
    benchmark::DoNotOptimize(elements);
  }
  Record(state, std::string(shape.name) + " (gumbo)", n, input.size(), Clock::now() - start);
  state.counters["elements"] = static_cast<double>(elements);
}

// "shape n ms exponent": the exponent of each row against the shape's smallest n; the last row of
// each of our shapes is the figure that must stay at or below kAllowedExponent.
bool PrintTable() {
  bool all_ok = true;
  std::printf("\n%-28s %7s %11s %9s\n", "shape", "n", "ms", "exponent");
  std::string previous;
  double first_ms = 0;
  std::size_t first_n = 0;
  std::vector<std::pair<std::string, double>> verdicts;
  for (auto it = g_best_ms.begin(); it != g_best_ms.end(); ++it) {
    const auto& [key, ms] = *it;
    const auto& [row, n] = key;
    if (row != previous) {
      previous = row;
      first_ms = ms;
      first_n = n;
      std::printf("%-28s %7zu %11.3f\n", row.c_str(), n, ms);
      continue;
    }
    const double exponent = std::log(ms / first_ms) / std::log(static_cast<double>(n) / first_n);
    const auto next = std::next(it);
    const bool last = next == g_best_ms.end() || next->first.first != row;
    const bool ours = row.find(" (gumbo)") == std::string::npos;
    std::string verdict;
    if (last && ours) {
      if (first_n != kSizes[0] || n != kSizes[std::size(kSizes) - 1]) {
        verdict = "  (sizes filtered)";
      } else {
        const bool ok = exponent <= kAllowedExponent;
        verdict = ok ? "  ok" : "  TOO STEEP";
        all_ok = all_ok && ok;
      }
    }
    std::printf("%-28s %7zu %11.3f %9.2f%s\n", row.c_str(), n, ms, exponent, verdict.c_str());
  }
  std::printf("\nexponent = log(t(n) / t(%zu)) / log(n / %zu); ours must stay <= %.1f at n = %zu\n",
              kSizes[0], kSizes[0], kAllowedExponent, kSizes[std::size(kSizes) - 1]);
  return all_ok;
}

}  // namespace
}  // namespace htmldoc::bench

int main(int argc, char** argv) {
  using namespace htmldoc::bench;
  // glibc serves blocks above 32 MB with fresh mappings every time, whose first-touch page faults
  // cost more per byte than reused heap: the largest inputs (a 64 MB attribute value) would look
  // superlinear for a reason outside the parser. Keep every block on the reusable heap.
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
  for (const oracle::AdversarialShape& shape : BenchShapes()) {
    const oracle::AdversarialShape* s = &shape;
    auto* ours = benchmark::RegisterBenchmark(
        ("adversarial/" + std::string(shape.name) + "/htmldoc").c_str(),
        [s](benchmark::State& state) { ParseWithHtmldoc(state, *s); });
    for (std::size_t n : kSizes) ours->Arg(static_cast<std::int64_t>(n));
    ours->Unit(benchmark::kMillisecond);
    if (std::find(std::begin(kGumboShapes), std::end(kGumboShapes), shape.name) !=
        std::end(kGumboShapes)) {
      auto* gumbo = benchmark::RegisterBenchmark(
          ("adversarial/" + std::string(shape.name) + "/gumbo").c_str(),
          [s](benchmark::State& state) { ParseWithGumbo(state, *s); });
      for (std::size_t n : kGumboSizes) gumbo->Arg(static_cast<std::int64_t>(n));
      gumbo->Unit(benchmark::kMillisecond);
    }
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return PrintTable() ? 0 : 1;
}
