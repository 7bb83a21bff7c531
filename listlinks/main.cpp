// listlinks: the links of one page, by the rules of fetchlinks, in a terminal.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "fetchlinks/http_client.h"
#include "fetchlinks/load_document.h"
#include "htmldoc/encoding.h"
#include "htmldoc/html_document.h"
#include "linkcollect/collect_links.h"
#include "listlinks/options.h"

namespace {

constexpr int kLinksFound = 0;
constexpr int kNoLinks = 1;
constexpr int kFailure = 2;

// The bytes of a file, or of standard input for "-"; false when they cannot be read.
bool ReadSource(const std::string& source, std::string& bytes, std::string& reason) {
  std::FILE* file = source == "-" ? stdin : std::fopen(source.c_str(), "rb");
  if (file == nullptr) {
    reason = std::strerror(errno);
    return false;
  }
  // Straight into the string, sized once for a regular file (pages can be tens of megabytes);
  // in growing blocks for a pipe.
  struct stat info {};
  std::size_t block = std::size_t{1} << 20;
  if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    block = static_cast<std::size_t>(info.st_size) + 1;  // one more byte sees the end
  }
  std::size_t size = 0;
  for (;;) {
    bytes.resize(size + block);
    const std::size_t n = std::fread(bytes.data() + size, 1, block, file);
    size += n;
    if (n < block) break;
    block = size;  // doubles what is held
  }
  bytes.resize(size);
  const bool failed = std::ferror(file) != 0;
  if (failed) reason = std::strerror(errno);
  if (file != stdin) std::fclose(file);
  return !failed;
}

int Run(const listlinks::Options& options) {
  htmldoc::HTMLDocument document;
  const bool is_address = options.source.find("://") != std::string::npos;
  if (is_address) {
    fetchlinks::HttpClient http;
    if (options.timeout_seconds) {
      http.SetConnectTimeout(std::chrono::seconds(*options.timeout_seconds));
      http.SetIdleTimeout(std::chrono::seconds(*options.timeout_seconds));
    }
    std::string reason;
    if (!fetchlinks::LoadHTMLDocument(
            http, options.source, document, [] {}, &reason)) {
      std::cerr << "listlinks: cannot download " << options.source << ": " << reason << "\n";
      return kFailure;
    }
  } else {
    std::string bytes;
    std::string reason;
    if (!ReadSource(options.source, bytes, reason)) {
      std::cerr << "listlinks: cannot read " << options.source << ": " << reason << "\n";
      return kFailure;
    }
    document.write(htmldoc::DecodeOwnedBody(std::move(bytes), "text/html"));
  }

  const std::string page_address = options.base.value_or(options.source);
  linkcollect::LinkList links = linkcollect::CollectLinks(
      document, page_address, 0, "BACKGROUND", [&] { return options.absolute; }, [] {});
  const std::string text = linkcollect::LinkResultText(links);
  if (links.empty()) {
    std::cerr << text << "\n";
    return kNoLinks;
  }
  std::string out;
  out.reserve(text.size());
  for (const std::string& link : links.entries()) {
    out += link;
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? kLinksFound : kFailure;
}

}  // namespace

int main(int argc, char** argv) {
  listlinks::Options options;
  try {
    options = listlinks::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const listlinks::UsageError& e) {
    std::cerr << "listlinks: " << e.what() << "\n" << listlinks::kUsage << "\n";
    return kFailure;
  }
  if (options.help) {
    std::cout << listlinks::kUsage << "\n\n"
              << "Lists the links of a web page (frames, inline frames, the body's background,\n"
                 "linked resources, scripts, anchors and images), one per line, in document\n"
                 "order and without repeats; fragment links and .cgi addresses are left out.\n\n"
                 "  ADDRESS            a page address (holding \"://\"): downloaded over HTTP\n"
                 "  FILE, -            an HTML file, or standard input\n"
                 "  -a, --absolute     make every link absolute against the page address\n"
                 "  --base ADDRESS     the page address for --absolute (a file needs one)\n"
                 "  --timeout SECONDS  give up connecting, or a transfer that receives nothing,\n"
                 "                     after SECONDS (default 30 and 60)\n"
                 "  --help, --version\n\n"
                 "Exit status: 0 links found, 1 none, 2 a failed download, an unreadable file\n"
                 "or bad arguments.\n";
    return kLinksFound;
  }
  if (options.version) {
    std::cout << "listlinks " << LISTLINKS_VERSION << "\n";
    return kLinksFound;
  }
  try {
    return Run(options);
  } catch (const std::exception& e) {
    std::cerr << "listlinks: " << e.what() << "\n";
    return kFailure;
  }
}
