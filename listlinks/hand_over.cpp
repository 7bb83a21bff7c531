// listlinks: a page address goes to listlinks-download, found beside this program's own file
// (in the build tree as where installed), so that listlinks itself never loads the HTTP stack.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "listlinks/page_at_address.h"

namespace listlinks {

bool LoadPageAtAddress(const Options&, char* const argv[], htmldoc::HTMLDocument&,
                       std::string& reason) {
  std::error_code error;
  // The program's file itself, links resolved: a link to listlinks elsewhere still finds it.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    reason = "cannot find listlinks-download: /proc/self/exe: " + error.message();
    return false;
  }
  const std::string downloader =
      (self.parent_path() / LISTLINKS_DOWNLOADER).lexically_normal().string();
  ::execv(downloader.c_str(), argv);
  reason = "cannot run " + downloader + ": " + std::strerror(errno);
  return false;
}

}  // namespace listlinks
