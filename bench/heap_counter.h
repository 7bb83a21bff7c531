// Live and peak heap bytes of one allocator, for the memory figures of the benchmarks.
#pragma once

#include <atomic>
#include <cstddef>

namespace htmldoc::bench {

class HeapCounter {
 public:
  void Add(std::size_t bytes) {
    const std::size_t live = live_.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    std::size_t peak = peak_.load(std::memory_order_relaxed);
    while (live > peak && !peak_.compare_exchange_weak(peak, live, std::memory_order_relaxed)) {
    }
  }
  void Remove(std::size_t bytes) { live_.fetch_sub(bytes, std::memory_order_relaxed); }

  std::size_t live() const { return live_.load(std::memory_order_relaxed); }
  std::size_t peak() const { return peak_.load(std::memory_order_relaxed); }
  // Starts a new measurement: the peak drops to what is live now.
  void ResetPeak() { peak_.store(live(), std::memory_order_relaxed); }

 private:
  std::atomic<std::size_t> live_{0};
  std::atomic<std::size_t> peak_{0};
};

}  // namespace htmldoc::bench
