#include "listlinks/run_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "textutil/ascii.h"

namespace listlinks {
namespace {

constexpr std::string_view kPrefix = "listlinks-render-";
// Made once the lock is held: a folder without it is one whose run is just starting.
constexpr const char* kOwned = "owned";
constexpr const char* kDisplay = "display";
// A folder left without the mark (its run killed between making it and locking it) is old
// after this.
constexpr auto kUnmarkedAge = std::chrono::minutes(1);

std::string TemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

std::string ReadSmallFile(const std::string& path) {
  std::string text;
  if (std::FILE* file = std::fopen(path.c_str(), "r")) {
    char buffer[128];
    text.assign(buffer, std::fread(buffer, 1, sizeof buffer, file));
    std::fclose(file);
  }
  return text;
}

// Whether the process has ended: gone, or a zombie that no one has reaped.
bool ProcessEnded(int pid) {
  if (pid <= 0) return true;
  if (::kill(pid, 0) != 0 && errno == ESRCH) return true;
  const std::string stat = ReadSmallFile("/proc/" + std::to_string(pid) + "/stat");
  // "PID (NAME) STATE ...": the name may hold anything but its last ")".
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// Whether a server accepts connections on the socket: a socket that no one listens on refuses.
bool Listened(const std::string& socket_path) {
  const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0) return true;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  const bool refused =
      ::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
      errno == ECONNREFUSED;
  ::close(s);
  return !refused;
}

// The socket and lock file an X server leaves when it is killed outright, for the display the
// ended run recorded ("N PID"), while no other server has taken that display.
void RemoveStaleDisplay(const std::string& record) {
  int number = -1, server = -1;
  if (std::sscanf(record.c_str(), "%d %d", &number, &server) != 2 || number < 0) return;
  const std::string n = std::to_string(number);
  const std::string lock = "/tmp/.X" + n + "-lock";
  const std::string socket = "/tmp/.X11-unix/X" + n;
  const std::string holder = ReadSmallFile(lock);
  const int holder_pid = std::atoi(std::string(textutil::TrimAsciiWhitespace(holder)).c_str());
  if (!holder.empty() && holder_pid != server && !ProcessEnded(holder_pid)) return;
  if (!Listened(socket)) ::unlink(socket.c_str());
  if (!holder.empty() && ProcessEnded(holder_pid)) ::unlink(lock.c_str());
}

// The folder, if its run has ended: the lock is free and the run had marked it (or it is old).
void RemoveIfStale(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return;
  struct stat info {};
  const bool ours = ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid();
  if (!ours || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return;
  }
  bool stale = ::faccessat(fd, kOwned, F_OK, 0) == 0;
  if (!stale) {
    const auto made = std::chrono::system_clock::from_time_t(info.st_mtime);
    stale = std::chrono::system_clock::now() - made > kUnmarkedAge;
  }
  if (stale) {
    RemoveStaleDisplay(ReadSmallFile(folder + "/" + kDisplay));
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  ::close(fd);
}

}  // namespace

void RunFolder::RemoveStaleRuns() {
  const std::string tmp = TemporaryFolder();
  DIR* dir = ::opendir(tmp.c_str());
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    if (std::string_view(entry->d_name).starts_with(kPrefix)) {
      RemoveIfStale(tmp + "/" + entry->d_name);
    }
  }
  ::closedir(dir);
}

RunFolder::RunFolder() {
  RemoveStaleRuns();
  std::string path = TemporaryFolder() + "/" + std::string(kPrefix) + "XXXXXX";
  if (::mkdtemp(path.data()) == nullptr) {
    throw std::runtime_error(path + ": " + std::strerror(errno));
  }
  path_ = path;
  lock_ = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  const int owned = lock_ < 0 || ::flock(lock_, LOCK_EX) != 0
                        ? -1
                        : ::openat(lock_, kOwned, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (owned < 0) {
    const std::string why = path_ + ": " + std::strerror(errno);
    if (lock_ >= 0) ::close(lock_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
    throw std::runtime_error(why);
  }
  ::close(owned);
}

RunFolder::~RunFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  ::close(lock_);
}

void RunFolder::RecordDisplay(const std::string& name, int server) const {
  const std::string record = name.substr(1) + " " + std::to_string(server) + "\n";
  if (std::FILE* file = std::fopen((path_ + "/" + kDisplay).c_str(), "we")) {
    std::fwrite(record.data(), 1, record.size(), file);
    std::fclose(file);
  }
}

}  // namespace listlinks
