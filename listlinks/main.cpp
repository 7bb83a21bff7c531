// listlinks: the links of one page, by the rules of fetchlinks, in a terminal.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "download/http_client.h"
#include "download/load_document.h"
#include "htmldoc/encoding/encoding.h"
#include "htmldoc/html_document.h"
#include "linkcollect/collect_links.h"
#include "listlinks/heap_setup.h"
#include "listlinks/options.h"

namespace {

constexpr int kLinksFound = 0;
constexpr int kNoLinks = 1;
constexpr int kFailure = 2;

// The bytes of a file or of standard input, in a buffer that is not cleared first (pages can be
// tens of megabytes).
class SourceBytes {
 public:
  std::string_view view() const { return {data_.get(), size_}; }
  // The end of the buffer, which may be longer than the bytes read.
  const char* buffer_end() const { return data_.get() + capacity_; }

  // False, with the reason, when the source ("-" for standard input) cannot be read.
  bool Read(const std::string& source, std::string& reason) {
    std::FILE* file = source == "-" ? stdin : std::fopen(source.c_str(), "rb");
    if (file == nullptr) {
      reason = std::strerror(errno);
      return false;
    }
    // Sized once for a regular file (one more byte sees the end); doubling for a pipe.
    struct stat info {};
    capacity_ = std::size_t{1} << 20;
    if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
      capacity_ = static_cast<std::size_t>(info.st_size) + 1;
    }
    data_ = std::make_unique_for_overwrite<char[]>(capacity_);
    size_ = 0;
    for (;;) {
      size_ += std::fread(data_.get() + size_, 1, capacity_ - size_, file);
      if (size_ < capacity_) break;
      auto larger = std::make_unique_for_overwrite<char[]>(capacity_ * 2);
      std::memcpy(larger.get(), data_.get(), size_);
      data_ = std::move(larger);
      capacity_ *= 2;
    }
    const bool failed = std::ferror(file) != 0;
    if (failed) reason = std::strerror(errno);
    if (file != stdin) std::fclose(file);
    return !failed;
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

int Run(const listlinks::Options& options) {
  htmldoc::HTMLDocument& document = listlinks::KeptUntilExit<htmldoc::HTMLDocument>();
  const bool is_address = options.source.find("://") != std::string::npos;
  if (is_address) {
    download::HttpClient http;
    if (options.timeout_seconds) {
      http.SetConnectTimeout(std::chrono::seconds(*options.timeout_seconds));
      http.SetIdleTimeout(std::chrono::seconds(*options.timeout_seconds));
    }
    std::string reason;
    if (!download::LoadHTMLDocument(
            http, options.source, document, [] {}, &reason)) {
      std::cerr << "listlinks: cannot download " << options.source << ": " << reason << "\n";
      return kFailure;
    }
  } else {
    SourceBytes bytes;
    std::string reason;
    if (!bytes.Read(options.source, reason)) {
      std::cerr << "listlinks: cannot read " << options.source << ": " << reason << "\n";
      return kFailure;
    }
    const listlinks::HeapPrefault prefault(bytes.buffer_end(), bytes.view().size());
    const auto decoded = htmldoc::DecodeUnlessAlreadyText(bytes.view(), "text/html");
    document.write(decoded ? std::string_view(*decoded) : bytes.view());
  }

  const std::string page_address = options.base.value_or(options.source);
  linkcollect::LinkList& links =
      listlinks::KeptUntilExit<linkcollect::LinkList>(linkcollect::CollectLinks(
          document, page_address, 0, "BACKGROUND", [&] { return options.absolute; }, [] {}));
  if (links.empty()) {
    std::cerr << linkcollect::kNoLinksMessage << "\n";
    return kNoLinks;
  }
  // The repeats go as LinkResultText removes them; its CR LF text is not needed here.
  linkcollect::DeleteDuplicates(links);
  std::size_t out_size = 0;
  for (const std::string& link : links.entries()) out_size += link.size() + 1;
  std::string out;
  out.reserve(out_size);
  for (const std::string& link : links.entries()) {
    out += link;
    out += '\n';
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? kLinksFound : kFailure;
}

}  // namespace

int main(int argc, char** argv) {
  listlinks::SetUpHeapForOnePage();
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
