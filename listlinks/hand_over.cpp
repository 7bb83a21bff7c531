// listlinks: a page address goes to listlinks-download, and --render to listlinks-render, found
// beside this program's own file (in the build tree as where installed), so that listlinks
// itself never loads the HTTP stack, GTK or WebKit.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "listlinks/page_at_address.h"

namespace listlinks {
namespace {

// Becomes the program at `relative` from this program's folder, run with argv; returns only
// when it cannot, with the reason.
std::string BecomeHelper(const char* relative, char* const argv[]) {
  std::error_code error;
  // The program's file itself, links resolved: a link to listlinks elsewhere still finds it.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  const std::string name = std::filesystem::path(relative).filename().string();
  if (error) return "cannot find " + name + ": /proc/self/exe: " + error.message();
  const std::string helper = (self.parent_path() / relative).lexically_normal().string();
  ::execv(helper.c_str(), argv);
  return "cannot run " + helper + ": " + std::strerror(errno);
}

}  // namespace

bool LoadPageAtAddress(const Options&, char* const argv[], htmldoc::HTMLDocument&,
                       std::string& reason) {
  reason = BecomeHelper(LISTLINKS_DOWNLOADER, argv);
  return false;
}

std::string HandOverToRenderer(char* const argv[]) {
  return BecomeHelper(LISTLINKS_RENDERER, argv);
}

}  // namespace listlinks
