#include "listlinks/link_output.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "linkcollect/collect_links.h"
#include "listlinks/terminal_text.h"
#include "weburl/url.h"

namespace listlinks {
namespace {

// The process's one choice of where its messages go, as standard error itself is.
std::atomic<int>& MessageDescriptor() {
  static std::atomic<int> fd{STDERR_FILENO};
  return fd;
}

}  // namespace

void SendMessagesTo(int fd) { MessageDescriptor() = fd; }

void Complain(const std::string& message) {
  const std::string line = message + "\n";
  const int fd = MessageDescriptor();
  if (fd == STDERR_FILENO) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    return;
  }
  for (std::size_t at = 0; at < line.size();) {
    const ssize_t n = ::write(fd, line.data() + at, line.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += static_cast<std::size_t>(n);
  }
}

std::string ShownSource(std::string_view source) {
  // Counted in characters, cut between them: a UTF-8 continuation byte starts none.
  std::size_t characters = 0;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if ((static_cast<unsigned char>(source[i]) & 0xC0) == 0x80) continue;
    if (characters++ == kShownSourceLength) return std::string(source.substr(0, i)) + "…";
  }
  return std::string(source);
}

std::string WrittenAsUrl(const std::string& link, const weburl::QueryEncoding* encoding) {
  return weburl::Resolve(link, nullptr, encoding).value_or(link);
}

bool WriteOut(std::string_view text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0) {
    return true;
  }
  const int error = errno;
  Complain(std::string("listlinks: cannot write output: ") + std::strerror(error));
  return false;
}

int PrintLinks(linkcollect::LinkList& links, bool as_urls, const weburl::QueryEncoding* encoding) {
  if (links.empty()) {
    Complain(std::string(linkcollect::kNoLinksMessage));
    return kNoLinks;
  }
  if (as_urls) {
    linkcollect::LinkList written;
    for (const std::string& link : links.entries()) written.Append(WrittenAsUrl(link, encoding));
    links = std::move(written);
  }
  // The repeats go as LinkResultText removes them; its CR LF text is not needed here.
  linkcollect::DeleteDuplicates(links);
  std::size_t out_size = 0;
  for (const std::string& link : links.entries()) out_size += link.size() + 1;
  std::string out;
  out.reserve(out_size);
  // A terminal shows a link's controls escaped; a pipe or a file gets the link's own bytes.
  const bool terminal = OutputIsTerminal();
  for (const std::string& link : links.entries()) {
    out += terminal ? ShownOnTerminal(link) : link;
    out += '\n';
  }
  return WriteOut(out) ? kLinksFound : kFailure;
}

}  // namespace listlinks
