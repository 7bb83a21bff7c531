#include "listlinks/cookie_jar.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>

#include "listlinks/link_output.h"

namespace listlinks {
namespace {

constexpr std::string_view kHttpOnlyPrefix = "#HttpOnly_";

std::runtime_error Failure(const std::string& path, const std::string& why) {
  return std::runtime_error("cookie jar " + ShownSource(path) + ": " + why);
}

// What identifies a cookie: its domain, path and name (fields 1, 3 and 6).
std::string Key(std::string_view line) {
  if (line.starts_with(kHttpOnlyPrefix)) line.remove_prefix(kHttpOnlyPrefix.size());
  std::string key;
  std::size_t field = 0;
  for (std::size_t at = 0; at <= line.size(); ++field) {
    std::size_t end = line.find('\t', at);
    if (end == std::string_view::npos) end = line.size();
    if (field == 0 || field == 2 || field == 5)
      key.append(line.substr(at, end - at)).push_back('\t');
    at = end + 1;
  }
  return key;
}

bool IsCookieLine(std::string_view line) { return std::count(line.begin(), line.end(), '\t') == 6; }

// Refuses what the jar must never be written through or over.
void CheckPlace(const std::string& path, struct stat& status, bool& exists) {
  exists = ::lstat(path.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) throw Failure(path, std::strerror(errno));
  if (!exists) return;
  if (S_ISLNK(status.st_mode)) {
    throw Failure(path,
                  "is a symbolic link (a jar is replaced, never written through a link: name "
                  "the file it points to)");
  }
  if (!S_ISREG(status.st_mode)) throw Failure(path, "is not a regular file");
}

}  // namespace

std::vector<std::string> ReadCookieFile(const std::string& path) {
  struct stat status {};
  bool exists = false;
  CheckPlace(path, status, exists);
  std::vector<std::string> lines;
  if (!exists) return lines;
  std::FILE* in = std::fopen(path.c_str(), "r");
  if (in == nullptr) throw Failure(path, std::strerror(errno));
  char* buffer = nullptr;
  std::size_t room = 0;
  bool cookies = true;
  for (ssize_t n; (n = ::getline(&buffer, &room, in)) >= 0;) {
    std::string_view line(buffer, static_cast<std::size_t>(n));
    if (line.ends_with('\n')) line.remove_suffix(1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    const bool comment = line.starts_with('#') && !line.starts_with(kHttpOnlyPrefix);
    if (line.empty() || comment) continue;
    if (!IsCookieLine(line)) {
      cookies = false;
      break;
    }
    lines.emplace_back(line);
  }
  std::free(buffer);
  const bool failed = std::ferror(in) != 0;
  const int error = errno;
  std::fclose(in);
  if (failed) throw Failure(path, std::strerror(error));
  if (!cookies) throw Failure(path, "is not a cookie file (Netscape's format)");
  return lines;
}

void WriteCookieFile(const std::string& path, const std::vector<std::string>& lines) {
  struct stat status {};
  bool exists = false;
  CheckPlace(path, status, exists);
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string temporary =
      folder + "." + path.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) throw Failure(path, std::string("cannot write: ") + std::strerror(errno));
  std::string text = "# Netscape HTTP Cookie File\n";
  for (const std::string& line : lines) text.append(line).push_back('\n');
  int error = 0;
  // A jar that is replaced keeps its permissions; a new one is the user's alone (mkostemp's).
  if (exists && ::fchmod(fd, status.st_mode & 07777) != 0) error = errno;
  for (std::size_t at = 0; error == 0 && at < text.size();) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno != EINTR) error = errno;
    if (n > 0) at += static_cast<std::size_t>(n);
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(temporary.c_str());
    throw Failure(path, std::string("cannot write: ") + std::strerror(error));
  }
}

CookieJar::CookieJar(std::string path)
    : path_(std::move(path)), read_(ReadCookieFile(path_)), lines_(read_) {}

void CookieJar::Update(const std::vector<std::string>& held) {
  std::vector<std::string> held_keys;
  for (const std::string& line : held) held_keys.push_back(Key(line));
  for (const std::string& line : read_) {
    if (std::find(held_keys.begin(), held_keys.end(), Key(line)) != held_keys.end()) continue;
    std::erase_if(lines_, [&](const std::string& kept) { return Key(kept) == Key(line); });
  }
  for (std::size_t i = 0; i < held.size(); ++i) {
    // One as it was read is no change: another run may have changed or removed it.
    if (std::find(read_.begin(), read_.end(), held[i]) != read_.end()) continue;
    auto kept = std::find_if(lines_.begin(), lines_.end(),
                             [&](const std::string& line) { return Key(line) == held_keys[i]; });
    if (kept != lines_.end()) {
      *kept = held[i];
    } else {
      lines_.push_back(held[i]);
    }
  }
}

}  // namespace listlinks
