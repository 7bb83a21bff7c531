#include "listlinks/guarded_run.h"

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "listlinks/link_output.h"

namespace listlinks {
namespace {

// This process's children: its own and the orphans it has taken over. The kernel lists them for
// the one thread this process has (a scan of every process's parent where it does not).
std::vector<pid_t> Children() {
  std::vector<pid_t> children;
  const pid_t self = ::getpid();
  const std::string list = "/proc/self/task/" + std::to_string(self) + "/children";
  if (std::FILE* file = std::fopen(list.c_str(), "re")) {
    for (int pid; std::fscanf(file, "%d", &pid) == 1;) children.push_back(pid);
    std::fclose(file);
    return children;
  }
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return children;
  while (const dirent* entry = ::readdir(proc)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    const std::string path = std::string("/proc/") + entry->d_name + "/stat";
    std::FILE* file = std::fopen(path.c_str(), "re");
    if (file == nullptr) continue;
    char buffer[512];
    const std::size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
    std::fclose(file);
    buffer[n] = '\0';
    // "PID (NAME) STATE PPID ...": the name may hold anything but its last ")".
    const char* close = std::strrchr(buffer, ')');
    char state = 0;
    int parent = 0;
    if (close != nullptr && std::sscanf(close + 1, " %c %d", &state, &parent) == 2 &&
        parent == self) {
      children.push_back(static_cast<pid_t>(std::atoi(entry->d_name)));
    }
  }
  ::closedir(proc);
  return children;
}

void Reap(pid_t pid, int* status = nullptr) {
  while (::waitpid(pid, status, 0) < 0 && errno == EINTR) {
  }
}

// Kills every descendant but keep. The grandchildren of one that is killed become this
// process's children before it can be reaped, so the next round finds them.
void EndDescendants(pid_t keep) {
  for (;;) {
    std::vector<pid_t> children = Children();
    std::erase(children, keep);
    if (children.empty()) return;
    for (const pid_t child : children) ::kill(child, SIGKILL);
    for (const pid_t child : children) Reap(child);
  }
}

}  // namespace

GuardedRun::GuardedRun() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }

GuardedRun::End GuardedRun::Run(const std::function<int()>& work, pid_t keep) {
  const pid_t self = ::getpid();
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (child == 0) {
    // Ended with this process, however it ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != self) ::_exit(kFailure);
    ::sigprocmask(SIG_SETMASK, &held_.previous(), nullptr);
    int status = kFailure;
    try {
      status = work();
    } catch (const std::exception& e) {
      Complain(std::string("listlinks: ") + e.what());
    } catch (...) {
    }
    std::fflush(nullptr);
    std::exit(status);
  }
  End end;
  for (;;) {
    siginfo_t info;
    const int signal = ::sigwaitinfo(&held_.held(), &info);
    if (signal < 0) continue;
    if (signal == SIGCHLD) {
      int status = 0;
      if (::waitpid(child, &status, WNOHANG) != child) continue;
      end.status = WIFEXITED(status) ? WEXITSTATUS(status) : kFailure;
      end.child_signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      break;
    }
    end.signal = signal;
    ::kill(child, SIGKILL);
    Reap(child);
    break;
  }
  EndDescendants(keep);
  return end;
}

}  // namespace listlinks
