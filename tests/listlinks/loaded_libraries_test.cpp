// Which libraries listlinks maps: libcurl (and the TLS, Kerberos, LDAP and SSH libraries behind
// it) only when it downloads. Each run is held while it waits for its page (a pipe the test
// holds, or a server that has not answered yet) and its /proc/PID/maps read meanwhile, which
// shows the libraries whether the program is linked statically or dynamically.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_listlinks.h"
#include "tests/support/download_cases.h"
#include "tests/support/read_file.h"

namespace {

std::string ReadProcFile(pid_t pid, const std::string& name) {
  return test_files::ReadFile("/proc/" + std::to_string(pid) + "/" + name);
}

// listlinks started with the arguments, standard input from stdin_fd (or /dev/null when -1), its
// outputs in files of dir.
class HeldRun {
 public:
  HeldRun(const std::vector<std::string>& arguments, int stdin_fd, const std::filesystem::path& dir)
      : dir_(dir) {
    std::vector<std::string> words = {LISTLINKS_PATH};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdin_fd >= 0) {
      posix_spawn_file_actions_adddup2(&actions, stdin_fd, 0);
    } else {
      posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, (dir / "out").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "err").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int error = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) throw std::runtime_error("cannot start listlinks");
  }
  ~HeldRun() {
    if (pid_ > 0) Wait();
  }

  pid_t pid() const { return pid_; }

  // Whether this process may read listlinks' system call: a parent may, unless ptrace is
  // restricted to administrators (kernel.yama.ptrace_scope 2 or 3).
  bool SyscallReadable() const {
    const int fd = ::open(("/proc/" + std::to_string(pid_) + "/syscall").c_str(), O_RDONLY);
    if (fd >= 0) ::close(fd);
    return fd >= 0 || (errno != EACCES && errno != EPERM);
  }

  // Waits until listlinks is blocked reading from the pipe or FIFO of which the test holds
  // held_fd: the other end of one of listlinks' descriptors, checked by inode.
  void WaitUntilReading(int held_fd) const {
    struct stat held {};
    ASSERT_EQ(::fstat(held_fd, &held), 0);
    for (int i = 0; i < 60000; ++i) {
      // "0 0xFD ..." while the process is blocked in read(FD, ...).
      std::istringstream line(ReadProcFile(pid_, "syscall"));
      std::string number, fd_text;
      line >> number >> fd_text;
      if (number == "0" && fd_text.rfind("0x", 0) == 0) {
        const std::string fd = std::to_string(std::stoul(fd_text, nullptr, 16));
        struct stat reading {};
        if (::stat(("/proc/" + std::to_string(pid_) + "/fd/" + fd).c_str(), &reading) == 0 &&
            reading.st_ino == held.st_ino && reading.st_dev == held.st_dev) {
          return;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    FAIL() << "listlinks never waited for its page";
  }

  // The exit status; out() then holds what it wrote.
  int Wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string out() const { return test_files::ReadFile(dir_ / "out"); }

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
};

void ExpectLibcurl(pid_t pid, bool mapped) {
  const std::string maps = ReadProcFile(pid, "maps");
  // The maps were read: the program's own file is always there.
  ASSERT_NE(maps.find("listlinks"), std::string::npos) << maps;
  const std::size_t libcurl = maps.find("libcurl");
  EXPECT_EQ(libcurl != std::string::npos, mapped)
      << (libcurl != std::string::npos ? maps.substr(maps.rfind('\n', libcurl) + 1, 200)
                                       : "no libcurl in the maps");
}

class LoadedLibraries : public listlinks_testing::FolderTest {};

TEST_F(LoadedLibraries, NoLibcurlForAFileOrStandardInput) {
  const std::string fifo = (dir_ / "page.html").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Row {
    std::string name;
    std::vector<std::string> arguments;
    std::string out;
  };
  const std::vector<Row> rows = {
      {"File", {fifo}, "x\n"},
      {"StandardInput", {"-"}, "x\n"},
      {"FileWithAnAddressAsBase",
       {"--base", "http://127.0.0.1/", "-a", fifo},
       "http://127.0.0.1/x\n"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The test writes the page: into the FIFO (opened for reading too, so that neither side's
    // open waits for the other), or into the pipe on listlinks' standard input.
    int writer = -1;
    int stdin_fd = -1;
    int pipe_ends[2] = {-1, -1};
    if (row.arguments.back() == "-") {
      ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
      stdin_fd = pipe_ends[0];
      writer = pipe_ends[1];
    } else {
      writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
      ASSERT_GE(writer, 0);
    }
    HeldRun run(row.arguments, stdin_fd, dir_);
    if (stdin_fd >= 0) ::close(stdin_fd);
    if (!run.SyscallReadable()) {
      ::close(writer);
      GTEST_SKIP() << "/proc/PID/syscall of a child is not readable here (ptrace restricted)";
    }
    ASSERT_NO_FATAL_FAILURE(run.WaitUntilReading(writer));
    ExpectLibcurl(run.pid(), false);
    ASSERT_EQ(::write(writer, "<a href=x>\n", 11), 11);
    ::close(writer);
    EXPECT_EQ(run.Wait(), 0);
    EXPECT_EQ(run.out(), row.out);
  }
}

TEST_F(LoadedLibraries, LibcurlForADownload) {
  testing_servers::HeldResponse held(
      testing_servers::RawResponse("Content-Type: text/html\r\n", "<a href=x>\n"));
  HeldRun run({held.Url("/one.html")}, -1, dir_);
  held.WaitUntilHolding();
  ExpectLibcurl(run.pid(), true);
  held.Release();
  EXPECT_EQ(run.Wait(), 0);
  EXPECT_EQ(run.out(), "x\n");
}

}  // namespace
