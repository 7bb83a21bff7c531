// Our parser and gumbo 0.10.1 side by side in one run, on the large generated page and on the
// real pages: throughput, peak heap and element counts of each, and the ratios we hold ourselves
// to (at least 5 times gumbo's throughput, at most a quarter of its peak heap).
//
//   parse_bench [--large_page=FILE] [--pages=FOLDER] [Google Benchmark flags]
//
// Our heap is read through the program's counting operator new; gumbo's through its allocator
// hooks. Both figures leave out the input text, which lives before the parse and after it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "counting_gumbo_allocator.h"
#include "counting_operator_new.h"
#include "htmldoc/encoding/encoding.h"
#include "htmldoc/html_document.h"
#include "tests/oracle/gumbo_elements.h"
#include "tests/support/read_file.h"

namespace htmldoc::bench {
namespace {

constexpr double kRequiredSpeedup = 5.0;
constexpr double kAllowedMemoryFraction = 0.25;

struct Input {
  std::string name;
  std::string bytes;  // as read from the file
  std::string text;   // UTF-8, as both parsers get it
};

// What one engine did on one input in the last measured run of its benchmark.
struct Measurement {
  double seconds_per_parse = 0;
  std::size_t peak_bytes = 0;
  std::size_t elements = 0;
  std::size_t bytes = 0;
};

// Keyed by input name, then engine name.
std::map<std::string, std::map<std::string, Measurement>> g_measurements;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Publish(benchmark::State& state, const Input& input, const std::string& engine, double seconds,
             std::size_t peak, std::size_t elements) {
  const auto iterations = static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(input.text.size()));
  state.counters["elements"] = static_cast<double>(elements);
  state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
  g_measurements[input.name][engine] = {seconds / iterations, peak, elements, input.text.size()};
}

// HTMLDocument::write on the decoded text, then the element count; the document is destroyed
// inside the timed part as gumbo's tree is.
void ParseWithHtmldoc(benchmark::State& state, const Input& input) {
  HeapCounter& heap = OperatorNewHeap();
  double seconds = 0;
  std::size_t peak = 0;
  std::size_t elements = 0;
  for (auto _ : state) {
    heap.ResetPeak();
    const std::size_t before = heap.live();
    const Clock::time_point start = Clock::now();
    {
      HTMLDocument doc;
      doc.write(input.text);
      elements = static_cast<std::size_t>(doc.element_count());
      benchmark::DoNotOptimize(elements);
    }
    seconds += Seconds(Clock::now() - start);
    peak = std::max(peak, heap.peak() - before);
  }
  Publish(state, input, "htmldoc", seconds, peak, elements);
}

// What a downloader does with the body: WritePage, which decodes and writes. Not part of the
// ratios.
void DecodeAndParseWithHtmldoc(benchmark::State& state, const Input& input) {
  HeapCounter& heap = OperatorNewHeap();
  double seconds = 0;
  std::size_t peak = 0;
  std::size_t elements = 0;
  for (auto _ : state) {
    heap.ResetPeak();
    const std::size_t before = heap.live();
    const Clock::time_point start = Clock::now();
    {
      HTMLDocument doc;
      doc.WritePage(input.bytes, "text/html");
      elements = static_cast<std::size_t>(doc.element_count());
      benchmark::DoNotOptimize(elements);
    }
    seconds += Seconds(Clock::now() - start);
    peak = std::max(peak, heap.peak() - before);
  }
  Publish(state, input, "htmldoc+decode", seconds, peak, elements);
}

// gumbo_parse_with_options, a walk counting the elements, gumbo_destroy_output.
void ParseWithGumbo(benchmark::State& state, const Input& input) {
  CountingGumboAllocator allocator;
  const GumboOptions options = allocator.Options();
  double seconds = 0;
  std::size_t peak = 0;
  std::size_t elements = 0;
  for (auto _ : state) {
    allocator.heap().ResetPeak();
    const std::size_t before = allocator.heap().live();
    const Clock::time_point start = Clock::now();
    GumboOutput* output = gumbo_parse_with_options(&options, input.text.data(), input.text.size());
    elements = oracle::CountGumboElements(*output);
    benchmark::DoNotOptimize(elements);
    gumbo_destroy_output(&options, output);
    seconds += Seconds(Clock::now() - start);
    peak = std::max(peak, allocator.heap().peak() - before);
  }
  Publish(state, input, "gumbo", seconds, peak, elements);
}

struct Ratio {
  double speedup = 0;          // gumbo's time per parse over ours
  double memory_fraction = 0;  // our peak over gumbo's
  bool ok() const {
    return speedup >= kRequiredSpeedup && memory_fraction <= kAllowedMemoryFraction;
  }
};

// Several inputs count as one: the times add up, the peak is the largest.
Measurement Combined(const std::vector<std::string>& inputs, const std::string& engine) {
  Measurement total;
  for (const std::string& input : inputs) {
    const Measurement& m = g_measurements[input][engine];
    total.seconds_per_parse += m.seconds_per_parse;
    total.peak_bytes = std::max(total.peak_bytes, m.peak_bytes);
    total.elements += m.elements;
    total.bytes += m.bytes;
  }
  return total;
}

Ratio RatioOf(const Measurement& ours, const Measurement& gumbo) {
  Ratio r;
  if (ours.seconds_per_parse > 0) r.speedup = gumbo.seconds_per_parse / ours.seconds_per_parse;
  if (gumbo.peak_bytes > 0) {
    r.memory_fraction =
        static_cast<double>(ours.peak_bytes) / static_cast<double>(gumbo.peak_bytes);
  }
  return r;
}

// Registered after the engines' benchmarks of the same inputs, so it runs after them and reads
// what they measured.
void CompareEngines(benchmark::State& state, const std::vector<std::string>& inputs) {
  for (auto _ : state) {
  }
  const Ratio r = RatioOf(Combined(inputs, "htmldoc"), Combined(inputs, "gumbo"));
  state.counters["speedup"] = r.speedup;
  state.counters["memory_fraction"] = r.memory_fraction;
  state.counters["ok"] = r.ok() ? 1 : 0;
}

std::vector<Input> LoadPages(const std::filesystem::path& folder) {
  std::vector<Input> pages;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".html") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    Input page{file.stem().string(), test_files::ReadFile(file), {}};
    page.text = DecodeBody(page.bytes, "text/html").view();
    pages.push_back(std::move(page));
  }
  return pages;
}

void PrintSummaryLine(const std::string& input, const std::string& engine, const Measurement& m) {
  if (m.seconds_per_parse == 0) return;  // filtered out of this run
  std::printf(
      "%-22s %-15s %10.1f %10.1f %10zu %9.1f\n", input.c_str(), engine.c_str(),
      m.seconds_per_parse > 0 ? static_cast<double>(m.bytes) / 1e6 / m.seconds_per_parse : 0.0,
      static_cast<double>(m.peak_bytes) / 1e6, m.elements, m.seconds_per_parse * 1e3);
}

// One plain table after Google Benchmark's own output; false when the large page's ratios miss
// their bounds (the real pages are small: there a fixed start-up cost weighs, so their ratios
// are shown for information).
bool PrintSummary(const std::vector<std::pair<std::string, std::vector<std::string>>>& groups) {
  bool all_ok = true;
  std::printf("\n%-22s %-15s %10s %10s %10s %9s\n", "input", "engine", "MB/s", "peak_MB",
              "elements", "ms");
  for (const auto& [group, inputs] : groups) {
    if (inputs.size() == 1 && g_measurements.count(inputs[0]) != 0) {
      for (const auto& [engine, m] : g_measurements[inputs[0]]) PrintSummaryLine(group, engine, m);
    } else {
      for (const char* engine : {"htmldoc", "gumbo"}) {
        PrintSummaryLine(group, engine, Combined(inputs, engine));
      }
    }
  }
  std::printf("\n");
  for (const auto& [group, inputs] : groups) {
    const Measurement ours = Combined(inputs, "htmldoc");
    const Measurement gumbo = Combined(inputs, "gumbo");
    if (ours.seconds_per_parse == 0 || gumbo.seconds_per_parse == 0) continue;
    const Ratio r = RatioOf(ours, gumbo);
    const bool binding = group == "large_page";
    std::printf(
        "%-22s speedup %.2fx (needs >= %.0fx), peak heap %.3f of gumbo's (needs <= %.2f): %s%s\n",
        group.c_str(), r.speedup, kRequiredSpeedup, r.memory_fraction, kAllowedMemoryFraction,
        r.ok() ? "OK" : "MISSED", binding ? "" : " (for information)");
    if (ours.elements != gumbo.elements) {
      std::printf("%-22s element counts differ: ours %zu, gumbo %zu\n", group.c_str(),
                  ours.elements, gumbo.elements);
    }
    if (binding) all_ok = all_ok && r.ok();
  }
  return all_ok;
}

// Takes "--name=value" out of the arguments, leaving the rest for Google Benchmark.
std::string TakeFlag(int& argc, char** argv, std::string_view name, std::string fallback) {
  const std::string prefix = "--" + std::string(name) + "=";
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) {
      std::string value = argv[i] + prefix.size();
      std::copy(argv + i + 1, argv + argc, argv + i);
      --argc;
      return value;
    }
  }
  return fallback;
}

}  // namespace
}  // namespace htmldoc::bench

int main(int argc, char** argv) {
  using namespace htmldoc::bench;
  const std::filesystem::path large_page = TakeFlag(argc, argv, "large_page", LARGE_PAGE);
  const std::filesystem::path pages_folder = TakeFlag(argc, argv, "pages", TEST_PAGES);

  // Inputs live until the end of main: the benchmarks refer to them.
  std::vector<Input> inputs;
  inputs.reserve(64);
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;

  if (std::filesystem::exists(large_page)) {
    Input page{"large_page", test_files::ReadFile(large_page), {}};
    page.text = page.bytes;  // written as UTF-8 by the generator
    inputs.push_back(std::move(page));
    groups.push_back({"large_page", {"large_page"}});
  } else {
    std::printf("parse_bench: %s is missing (bench/generate_large_page.py writes it); skipped\n",
                large_page.c_str());
  }
  if (std::filesystem::is_directory(pages_folder)) {
    std::vector<std::string> names;
    for (Input& page : LoadPages(pages_folder)) {
      names.push_back(page.name);
      inputs.push_back(std::move(page));
    }
    if (!names.empty()) groups.push_back({"real_pages(all)", names});
  } else {
    std::printf("parse_bench: no real pages at %s; skipped\n", pages_folder.c_str());
  }

  for (const Input& input : inputs) {
    const Input* in = &input;
    // Several parses of the large page at least, so that one slow moment weighs less.
    const double min_time = input.name == "large_page" ? 3.0 : 0.5;
    benchmark::RegisterBenchmark(("parse/" + input.name + "/htmldoc").c_str(),
                                 [in](benchmark::State& s) { ParseWithHtmldoc(s, *in); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(min_time);
    benchmark::RegisterBenchmark(("parse/" + input.name + "/gumbo").c_str(),
                                 [in](benchmark::State& s) { ParseWithGumbo(s, *in); })
        ->Unit(benchmark::kMillisecond)
        ->MinTime(min_time);
    if (input.name == "large_page") {
      benchmark::RegisterBenchmark(("parse/" + input.name + "/htmldoc+decode").c_str(),
                                   [in](benchmark::State& s) { DecodeAndParseWithHtmldoc(s, *in); })
          ->Unit(benchmark::kMillisecond)
          ->MinTime(min_time);
    }
  }
  for (const auto& [group, names] : groups) {
    benchmark::RegisterBenchmark(("ratio/" + group).c_str(), [names = names](benchmark::State& s) {
      CompareEngines(s, names);
    })->Iterations(1);
  }

  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return PrintSummary(groups) ? 0 : 1;
}
