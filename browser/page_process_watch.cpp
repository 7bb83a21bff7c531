/*
 * Walks /proc to find the WebKit page processes descended from this program, and kills those whose
 * resident memory exceeds a bound. A thread that starts with the watch object repeats the scan at
 * a fixed interval, building a fresh process table each time. The destructor wakes that thread and
 * joins it.
 */
#include "browser/page_process_watch.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace browser {
namespace {

// The command name and parent of a process, from /proc/PID/stat ("PID (COMM) STATE PPID ...");
// the name may hold spaces and parentheses, so it ends at the last ")".
bool ReadStat(pid_t pid, std::string& name, pid_t& parent) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(file, text)) return false;
  const std::size_t open = text.find('(');
  const std::size_t close = text.rfind(')');
  // In "7 (a b) S 1", the last ")" is at 6 and the parent's number at 10, hence the offset of 4.
  if (open == std::string::npos || close == std::string::npos || close + 4 > text.size()) {
    return false;
  }
  name = text.substr(open + 1, close - open - 1);
  parent = static_cast<pid_t>(std::strtol(text.c_str() + close + 4, nullptr, 10));
  return true;
}

unsigned long long ResidentBytes(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/statm");
  unsigned long long size = 0, resident = 0;
  // A process that has gone reads as 0 bytes, so it never passes the bound.
  if (!(file >> size >> resident)) return 0;
  return resident * static_cast<unsigned long long>(sysconf(_SC_PAGESIZE));
}

}  // namespace

std::vector<PageProcessMemory> PageProcessesOfThisProgram() {
  struct Process {
    std::string name;
    pid_t parent;
  };
  // Holds processes of every name, since the climb to this program passes through other parents.
  std::unordered_map<pid_t, Process> processes;
  if (DIR* proc = opendir("/proc")) {
    while (const dirent* entry = readdir(proc)) {
      char* end = nullptr;
      const long pid = std::strtol(entry->d_name, &end, 10);
      if (pid <= 0 || *end != '\0') continue;
      Process process;
      if (ReadStat(static_cast<pid_t>(pid), process.name, process.parent)) {
        processes.emplace(static_cast<pid_t>(pid), std::move(process));
      }
    }
    closedir(proc);
  }
  const pid_t self = getpid();
  std::vector<PageProcessMemory> pages;
  for (const auto& [pid, process] : processes) {
    // The kernel cuts the name to 15 bytes.
    if (process.name.rfind("WebKitWebProces", 0) != 0) continue;
    // Under WebKit's sandbox the page process is a grandchild or further (bwrap between).
    bool ours = false;
    pid_t up = process.parent;
    // The depth limit ends the climb even if entries read at different moments form a loop.
    for (int depth = 0; depth < 16 && up > 1 && !ours; ++depth) {
      ours = up == self;
      const auto found = processes.find(up);
      if (found == processes.end()) break;
      up = found->second.parent;
    }
    if (ours) pages.push_back({pid, ResidentBytes(pid)});
  }
  return pages;
}

// Widened before multiplying: 4096 MiB would overflow 32 bits. thread_ is declared last, so Run()
// finds the other members initialized.
PageProcessWatch::PageProcessWatch(unsigned bound_mib)
    : bound_bytes_(static_cast<unsigned long long>(bound_mib) * 1024 * 1024),
      thread_([this] { Run(); }) {}

PageProcessWatch::~PageProcessWatch() {
  {
    // The lock must be released before join(), because Run() needs it to finish.
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void PageProcessWatch::Run() {
  std::unique_lock lock(mutex_);
  // A timeout gives false and starts a scan; stop_ gives true and ends the loop without waiting
  // out the interval.
  while (!wake_.wait_for(lock, std::chrono::milliseconds(kIntervalMs), [this] { return stop_; })) {
    lock.unlock();
    for (const PageProcessMemory& page : PageProcessesOfThisProgram()) {
      if (page.resident_bytes > bound_bytes_ && kill(page.pid, SIGKILL) == 0) ++ended_;
    }
    lock.lock();
  }
}

}  // namespace browser
