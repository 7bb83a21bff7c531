// What a listlinks --render run leaves behind: nothing, however it ends. A run (and a --jobs 3
// run) is killed with each signal while its page is loading, and afterwards none of its
// processes runs, its folder and its display's socket are gone, WebKit's sandbox left no folder,
// and the runtime folder the environment names but that does not exist was not made. A run
// ended by SIGKILL cannot clean up: the next run does. And a page with media (whose libraries
// warn about missing plug-ins and buses) writes nothing on standard error but our own messages.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "run_listlinks.h"
#include "tests/support/loopback_servers.h"
#include "tests/support/read_file.h"

namespace {

namespace fs = std::filesystem;
using listlinks_testing::Result;

// The longest a step may take on a loaded machine before the test fails: a bound for failing,
// never a wait that the test relies on.
constexpr auto kLimit = std::chrono::seconds(60);

// A page whose load does not end: its script is held by the server until the test lets it go,
// so a run is found loading it, with all its processes started.
class HeldPage {
 public:
  HeldPage() {
    server_.server().Get("/page.html", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<a href=a.htm>a</a><script src=held.js></script>", "text/html");
    });
    server_.server().Get("/held.js", [this](const httplib::Request&, httplib::Response& r) {
      std::unique_lock lock(mutex_);
      ++held_;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
      r.set_content("", "text/javascript");
    });
    server_.Start();
  }
  ~HeldPage() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }

  std::string Url(const std::string& query) const { return server_.Url("/page.html" + query); }

  // Whether n requests for the script have come within the limit.
  bool WaitForRequests(int n) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kLimit, [&] { return held_ >= n; });
  }

 private:
  testing_servers::HttpServer server_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int held_ = 0;
  bool released_ = false;
};

// A file's text, empty when it cannot be read (a process that has just ended).
std::string ReadIfThere(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The processes under pid, found by their parents.
std::vector<pid_t> Descendants(pid_t pid) {
  std::vector<std::pair<pid_t, pid_t>> parents;  // process, parent
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const std::string stat = ReadIfThere(entry.path() / "stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    int parent = 0;
    if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2) {
      parents.emplace_back(std::stoi(name), parent);
    }
  }
  std::vector<pid_t> found{pid};
  for (std::size_t i = 0; i < found.size(); ++i) {
    for (const auto& [process, parent] : parents) {
      if (parent == found[i]) found.push_back(process);
    }
  }
  found.erase(found.begin());
  return found;
}

// A process's name, for the messages.
std::string Name(pid_t pid) {
  std::string name = ReadIfThere("/proc/" + std::to_string(pid) + "/comm");
  if (!name.empty() && name.back() == '\n') name.pop_back();
  return std::to_string(pid) + " " + name;
}

// A handle on a process that tells when it has ended (become a zombie or gone).
class ProcessHandle {
 public:
  explicit ProcessHandle(pid_t pid)
      : pid_(pid), fd_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))), name_(Name(pid)) {}
  ~ProcessHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  ProcessHandle(ProcessHandle&& other) noexcept
      : pid_(other.pid_), fd_(std::exchange(other.fd_, -1)), name_(std::move(other.name_)) {}
  ProcessHandle(const ProcessHandle&) = delete;

  // Whether it has ended, waiting at most timeout_ms for it.
  bool Ended(int timeout_ms) const {
    if (fd_ < 0) return true;  // ended before it could be held
    pollfd wait{fd_, POLLIN, 0};
    return ::poll(&wait, 1, timeout_ms) == 1;
  }
  const std::string& name() const { return name_; }

 private:
  pid_t pid_;
  int fd_;
  std::string name_;
};

// The run's folders (TMPDIR is the test's folder) and the displays they recorded, "N PID".
std::vector<fs::path> RunFolders(const fs::path& tmp) {
  std::vector<fs::path> folders;
  for (const fs::directory_entry& entry : fs::directory_iterator(tmp)) {
    if (entry.path().filename().string().starts_with("listlinks-render-")) {
      folders.push_back(entry.path());
    }
  }
  return folders;
}

// Whether the display's socket is gone, or is another server's by now: the run's server has
// ended, so a socket that accepts a connection is another's, and one that refuses it is stale.
bool DisplayGone(const std::string& record) {
  int number = -1, server = -1;
  if (std::sscanf(record.c_str(), "%d %d", &number, &server) != 2) return false;
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
  if (!fs::exists(fs::symlink_status(path))) return true;
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  const bool accepted =
      ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(s);
  return accepted;
}

class LeftoversTest : public listlinks_testing::FolderTest {
 protected:
  void SetUp() override {
    FolderTest::SetUp();
    fs::create_directories(dir_ / "home");
    fs::create_directories(dir_ / "tmp");
  }

  // The environment of a run: no display, the test's folder for temporary files and as HOME
  // (where WebKit's sandbox would leave its folders without a runtime folder), and a runtime
  // folder that does not exist.
  std::vector<std::string> Environment() const {
    std::vector<std::string> environment;
    const std::vector<std::string> replaced{
        "DISPLAY=",         "WAYLAND_DISPLAY=", "TMPDIR=",    "HOME=",
        "XDG_RUNTIME_DIR=", "XDG_CACHE_HOME=",  "XAUTHORITY="};
    for (char** e = environ; *e != nullptr; ++e) {
      const std::string entry = *e;
      if (std::none_of(replaced.begin(), replaced.end(),
                       [&](const std::string& name) { return entry.starts_with(name); })) {
        environment.push_back(entry);
      }
    }
    environment.push_back("TMPDIR=" + (dir_ / "tmp").string());
    environment.push_back("HOME=" + (dir_ / "home").string());
    environment.push_back("XDG_RUNTIME_DIR=" + MissingRuntime().string());
    return environment;
  }
  fs::path MissingRuntime() const { return dir_ / "runtime-that-is-not-there"; }

  // Starts listlinks with the arguments, its outputs in files of the test's folder.
  pid_t Start(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{"listlinks"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment = Environment();
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, (dir_ / "out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_ / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    const int error =
        ::posix_spawn(&pid, LISTLINKS_PATH, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? pid : -1;
  }

  static int Wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }

  // Nothing of the runs is left in the test's folders: no run folder, no runtime folder made,
  // no sandbox folder under HOME.
  void ExpectNoFiles() {
    EXPECT_EQ(RunFolders(dir_ / "tmp").size(), 0u);
    EXPECT_FALSE(fs::exists(MissingRuntime()));
    EXPECT_FALSE(fs::exists(dir_ / "home/.cache/.flatpak"));
  }
};

struct KillCase {
  int signal;
  int sources;  // 1, or 3 with --jobs 3
};

TEST_F(LeftoversTest, AKilledRunLeavesNoProcessAndNoFile) {
  const KillCase cases[] = {{SIGINT, 1}, {SIGTERM, 1}, {SIGHUP, 1}, {SIGKILL, 1},
                            {SIGINT, 3}, {SIGTERM, 3}, {SIGHUP, 3}, {SIGKILL, 3}};
  for (const KillCase& c : cases) {
    SCOPED_TRACE(std::string(sigabbrev_np(c.signal)) + " of a run of " + std::to_string(c.sources));
    std::vector<std::string> displays;
    std::vector<ProcessHandle> processes;
    {
      HeldPage page;
      std::vector<std::string> arguments{"--render"};
      if (c.sources > 1) arguments.insert(arguments.end(), {"--jobs", "3"});
      for (int i = 0; i < c.sources; ++i) arguments.push_back(page.Url("?" + std::to_string(i)));
      const pid_t run = Start(arguments);
      ASSERT_GT(run, 0);
      ASSERT_TRUE(page.WaitForRequests(c.sources)) << test_files::ReadFile(dir_ / "err");
      for (const pid_t pid : Descendants(run)) processes.emplace_back(pid);
      for (const fs::path& folder : RunFolders(dir_ / "tmp")) {
        displays.push_back(ReadIfThere(folder / "display"));
      }
      // Each run's display server, its two browser processes and the sandbox's.
      EXPECT_GE(processes.size(), static_cast<std::size_t>(c.sources) * 5);
      EXPECT_EQ(displays.size(), static_cast<std::size_t>(c.sources));
      ASSERT_EQ(::kill(run, c.signal), 0);
      const int status = Wait(run);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << status;
    }
    if (c.signal == SIGKILL) {
      // What a killed run leaves ends by itself; the next run removes the rest.
      for (const ProcessHandle& process : processes) {
        EXPECT_TRUE(process.Ended(static_cast<int>(kLimit / std::chrono::milliseconds(1))))
            << process.name();
      }
      testing_servers::HttpServer next;
      next.server().Get("/next.html", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("<a href=next.htm>n</a>", "text/html");
      });
      next.Start();
      const pid_t run =
          Start({"--render", "--settle", "0", "--settle-max", "0", next.Url("/next.html")});
      ASSERT_GT(run, 0);
      const int status = Wait(run);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << status << test_files::ReadFile(dir_ / "err");
      EXPECT_EQ(test_files::ReadFile(dir_ / "out"), "next.htm\n");
    } else {
      // Ended before the run did.
      for (const ProcessHandle& process : processes) {
        EXPECT_TRUE(process.Ended(0)) << process.name();
      }
      EXPECT_EQ(test_files::ReadFile(dir_ / "err"), "");
    }
    for (const std::string& display : displays) EXPECT_TRUE(DisplayGone(display)) << display;
    ExpectNoFiles();
  }
}

// The libraries' warnings about a page with media (a missing session bus, WebVTT encoder, video
// sink) stay off standard error; our own message does not.
TEST_F(LeftoversTest, MediaPagesWriteNothingButOurMessagesOnStandardError) {
  testing_servers::HttpServer server;
  const std::string media =
      "<video src=/v.webm controls></video><audio src=/a.ogg></audio>"
      "<video><source src=/v.mp4><track src=/t.vtt></video>";
  server.server().Get("/links.html", [&](const httplib::Request&, httplib::Response& r) {
    r.set_content(media + "<a href=a.htm>a</a>", "text/html");
  });
  server.server().Get("/none.html", [&](const httplib::Request&, httplib::Response& r) {
    r.set_content(media, "text/html");
  });
  server.Start();
  struct Row {
    std::string page;
    int status;
    std::string out, err;
  };
  const Row rows[] = {
      {"/links.html", 0, "a.htm\n", ""},
      {"/none.html", 1, "", "リンク情報なし\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.page);
    const pid_t run = Start({"--render", server.Url(row.page)});
    ASSERT_GT(run, 0);
    const int status = Wait(run);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == row.status) << status;
    EXPECT_EQ(test_files::ReadFile(dir_ / "out"), row.out);
    EXPECT_EQ(test_files::ReadFile(dir_ / "err"), row.err);
  }
  ExpectNoFiles();
}

}  // namespace
