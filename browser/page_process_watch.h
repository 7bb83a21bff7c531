// The page processes' memory, watched from outside: WebKit's own memory monitor measures on the
// page process's main thread, which a page that parses or computes for a long time keeps busy
// (2,000,000 anchors grew past 6.9 GB before it measured once).
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace browser {

// A thread that reads, every kInterval, the resident memory of each WebKit page process this
// program has started (WebKitWebProcess among its descendants), and ends at once (SIGKILL) any
// that has passed the bound. The view whose process it was learns of it as a crash; it asks
// ended_for_memory() whether that is why. The watch sees the processes of every view of the
// program, not only of the view that owns it: with several views (a benchmark, a test
// program) one watch may end another view's process, which that view then sees as a crash.
class PageProcessWatch {
 public:
  static constexpr int kIntervalMs = 200;

  explicit PageProcessWatch(unsigned bound_mib);
  ~PageProcessWatch();
  PageProcessWatch(const PageProcessWatch&) = delete;
  PageProcessWatch& operator=(const PageProcessWatch&) = delete;

  // How many processes the watch has ended, from any thread.
  int ended_for_memory() const { return ended_.load(); }

 private:
  void Run();

  const unsigned long long bound_bytes_;
  std::atomic<int> ended_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  std::thread thread_;
};

// The resident bytes of each WebKit page process that descends from this process, by process
// id, read from /proc.
struct PageProcessMemory {
  pid_t pid;
  unsigned long long resident_bytes;
};
std::vector<PageProcessMemory> PageProcessesOfThisProgram();

}  // namespace browser
