// listlinks: the links of one page, by the rules of fetchlinks, in a terminal.
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "htmldoc/html_document.h"
#include "linkcollect/collect_all_links.h"
#include "linkcollect/collect_links.h"
#include "listlinks/heap_setup.h"
#include "listlinks/json_lines.h"
#include "listlinks/link_output.h"
#include "listlinks/options.h"
#include "listlinks/page_at_address.h"
#include "listlinks/several_sources.h"
#include "textutil/ascii.h"

namespace {

using listlinks::Complain;
using listlinks::kFailure;
using listlinks::kLinksFound;
using listlinks::ShownSource;
using listlinks::WriteOut;

// The bytes of a file or of standard input, in a buffer that is not cleared first (pages can be
// tens of megabytes).
class SourceBytes {
 public:
  // Points into data_, so it holds only while this object lives and until the next Read.
  std::string_view view() const { return {data_.get(), size_}; }
  // The end of the buffer, which may be longer than the bytes read.
  const char* buffer_end() const { return data_.get() + capacity_; }

  // False, with the reason, when the source ("-" for standard input) cannot be read or holds
  // more than limit bytes.
  bool Read(const std::string& source, std::size_t limit, std::string& reason) {
    // A source named - is standard input, which is left open on every way out; a file opened here
    // is closed by TooLarge or at the end.
    std::FILE* file = source == "-" ? stdin : std::fopen(source.c_str(), "rb");
    if (file == nullptr) {
      reason = std::strerror(errno);
      return false;
    }
    // Sized once for a regular file (one more byte sees the end); doubling for a pipe.
    struct stat info {};
    // One mebibyte to start with, kept for pipes and for regular files that report a size of 0 yet
    // may hold bytes, as those under /proc do.
    capacity_ = std::size_t{1} << 20;
    if (::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
      // A regular file over the limit is refused by its size alone, before a buffer is allocated
      // or a byte read.
      if (static_cast<std::uintmax_t>(info.st_size) > limit) return TooLarge(file, reason);
      // A file of 5000 bytes gets 5001: fread then returns 5000, fewer than asked for, and the
      // loop ends without growing the buffer.
      capacity_ = static_cast<std::size_t>(info.st_size) + 1;
    }
    // One byte past the limit is enough to tell a page at the limit from a larger one. With a
    // limit of 100 the capacity is 101: a page of 100 bytes leaves it short of full and passes, a
    // 101st byte fills it and is refused.
    capacity_ = std::min(capacity_, limit + 1);
    data_ = std::make_unique_for_overwrite<char[]>(capacity_);
    size_ = 0;
    for (;;) {
      size_ += std::fread(data_.get() + size_, 1, capacity_ - size_, file);
      // A short count from fread means the end or an error; ferror tells them apart below.
      if (size_ < capacity_) break;
      // A full buffer may have more behind it. Once capacity_ is limit + 1, a full one is over the
      // limit, so the growth below runs only while there is room to grow.
      if (size_ > limit) return TooLarge(file, reason);
      auto larger = std::make_unique_for_overwrite<char[]>(capacity_ * 2);
      std::memcpy(larger.get(), data_.get(), size_);
      data_ = std::move(larger);
      // Capped again, so that capacity_ may be less than was allocated: with a limit of 1500000
      // the first growth allocates 2097152 bytes and reads into 1500001 of them.
      capacity_ = std::min(capacity_ * 2, limit + 1);
    }
    const bool failed = std::ferror(file) != 0;
    // Taken before fclose, which may change errno.
    if (failed) reason = std::strerror(errno);
    if (file != stdin) std::fclose(file);
    return !failed;
  }

 private:
  // The same reason as a download's over the limit.
  static bool TooLarge(std::FILE* file, std::string& reason) {
    if (file != stdin) std::fclose(file);
    reason = "the page is larger than the limit";
    return false;
  }

  // The first size_ bytes are the page; what follows them is uninitialised.
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

// The file: address of a file, as a browser shows the file it opened: its absolute path, with
// the bytes that a path may not hold percent-encoded (RFC 8089, RFC 3986 section 3.3).
std::string FileAddress(const std::string& path) {
  const std::string absolute = std::filesystem::absolute(path).lexically_normal().string();
  std::string address = "file://";
  for (const char c : absolute) {
    // The percent sign, ? and # are not in the set and so are encoded: left alone, they would read
    // as an escape or start a query or a fragment.
    if (textutil::IsAsciiAlphanumeric(c) ||
        std::string_view("/-._~!$&'()*+,;=:@").find(c) != std::string_view::npos) {
      address += c;
    } else {
      static constexpr char kHex[] = "0123456789ABCDEF";
      // Unsigned because char may be signed, and a negative value shifted would index outside
      // kHex. The byte 0xC3 gives C from its high half and 3 from its low.
      const auto byte = static_cast<unsigned char>(c);
      address += '%';
      address += kHex[byte >> 4];
      address += kHex[byte & 0xF];
    }
  }
  return address;
}

// Lists one source: load the document, settle its address, walk it, print. To be called once in a
// process: KeptUntilExit holds one object per type, so a second call would get the first one's
// document, records and list back.
int Run(const listlinks::Options& options, char* const argv[]) {
  if (options.render) {
    // A hand-over that works replaces this process and does not return, so coming back at all is
    // the failure, with the reason as the result.
    std::string reason = listlinks::HandOverToRenderer(argv);
    Complain("listlinks: cannot render " + ShownSource(options.source) + ": " + reason);
    return kFailure;
  }
  htmldoc::HTMLDocument& document = listlinks::KeptUntilExit<htmldoc::HTMLDocument>();
  // --json tells where in the source each link's attribute is.
  document.set_source_positions(options.json);
  // Looked for anywhere in the source, not just after a scheme, so a file path that holds "://" is
  // taken for an address.
  const bool is_address = options.source.find("://") != std::string::npos;
  if (is_address) {
    std::string reason;
    // Depending on which definition is linked in, this either fills the document and returns true,
    // or replaces the process with the downloader, given the same argv, and returns only with a
    // failure.
    if (!listlinks::LoadPageAtAddress(options, argv, document, reason)) {
      Complain("listlinks: cannot download " + ShownSource(options.source) + ": " + reason);
      return kFailure;
    }
  } else {
    SourceBytes bytes;
    std::string reason;
    if (!bytes.Read(options.source, options.max_size.value_or(listlinks::kDefaultMaxSize),
                    reason)) {
      Complain("listlinks: cannot read " + ShownSource(options.source) + ": " + reason);
      return kFailure;
    }
    // Named so that it lives through WritePage; a temporary would stop its thread at once. At the
    // end of the block it is destroyed before bytes, so the thread is joined before the page's
    // buffer is freed.
    const listlinks::HeapPrefault prefault(bytes.buffer_end(), bytes.view().size());
    document.WritePage(bytes.view(), "text/html");
  }

  // The address given with --base wins over the source's own. For a download this is the address
  // as typed; the one reached after redirects goes only into the document's url.
  const std::string page_address = options.base ? *options.base
                                   : is_address ? options.source
                                                : FileAddress(options.source);
  // The base of what --expand and --json expand: a download's address is the one reached after
  // its redirects (set by the download).
  if (options.expands() && (options.base || !is_address)) {
    // With --base this also replaces the url that the download set; a download without it skips
    // this line and keeps the redirected one.
    document.set_url(page_address);
  }
  // Flag 4: the addresses as a browser expands them.
  const linkcollect::AttributeFlags flags = options.expand ? 4 : 0;
  // Stays empty without --json, when the walk gets an empty observer. The observer points at this
  // object, which therefore has to outlive the walk.
  listlinks::LinkRecords& records = listlinks::KeptUntilExit<listlinks::LinkRecords>();
  const linkcollect::LinkObserver on_link =
      options.json ? records.Observer() : linkcollect::LinkObserver();
  const std::function<bool()> absolute = [&] { return options.absolute; };
  // The walk runs while this argument is evaluated, filling records on the way; its result is then
  // moved into the list that is kept.
  linkcollect::LinkList& links = listlinks::KeptUntilExit<linkcollect::LinkList>(
      options.all_kinds
          ? linkcollect::CollectAllLinks(
                document, page_address, flags, absolute, [] {}, on_link)
          : linkcollect::CollectLinks(
                document, page_address, flags, "BACKGROUND", absolute, [] {}, on_link));
  // The list goes in just as the walk left it, because records are matched to links by index.
  // PrintLinks removes repeats from the list itself, so it could not run first.
  if (options.json) return records.Print(links, options.absolute, document.query_encoding());
  return listlinks::PrintLinks(links, options.absolute, document.query_encoding());
}

}  // namespace

// The heap is set up before the options are parsed, as their strings already allocate.
int main(int argc, char** argv) {
  listlinks::SetUpHeapForOnePage();
  listlinks::Options options;
  try {
    options = listlinks::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const listlinks::UsageError& e) {
    Complain(std::string("listlinks: ") + e.what() + "\n" + listlinks::kUsage);
    return kFailure;
  }
  // Help and version are answered before any source is read; if their output is lost, the status
  // is 2.
  if (options.help) {
    const std::string help =
        std::string(listlinks::kUsage) +
        "\n\n"
        "Lists the links of a web page (frames, inline frames, the body's background,\n"
        "linked resources, scripts, anchors and images), one per line, in document\n"
        "order and without repeats; fragment links and .cgi addresses are left out.\n\n"
        "  SOURCE             a page ADDRESS (holding \"://\"): downloaded over HTTP; an\n"
        "                     HTML FILE; or - for standard input. With several, each\n"
        "                     line starts with its source and a tab, in the order of the\n"
        "                     sources\n"
        "  --input-file FILE  the sources in FILE too, one a line (- : standard input),\n"
        "                     trimmed; blank lines and # comments skipped\n"
        "  --jobs N           list up to N sources at once (default 1, at most 64)\n"
        "  -a, --absolute     make every link absolute against the page address (a file's\n"
        "                     is its file: address; standard input needs --base)\n"
        "  --base ADDRESS     the page address for --absolute\n"
        "  --timeout SECONDS  give up connecting after SECONDS (default 30), and a\n"
        "                     transfer that stays under one byte a second for SECONDS\n"
        "                     (default 60)\n"
        "  --max-time SECONDS\n"
        "                     give up a download still going after SECONDS in all,\n"
        "                     connecting and redirects included (default 300)\n"
        "  --max-size BYTES   refuse a page larger than BYTES; K, M or G may follow\n"
        "                     (default 256M)\n"
        "  --cacert FILE      trust the certificate authorities of FILE (PEM) instead\n"
        "                     of the system's; SSL_CERT_FILE and SSL_CERT_DIR are\n"
        "                     honoured\n"
        "  --header 'NAME: VALUE'\n"
        "                     send this header line too (repeatable); one named Accept or\n"
        "                     User-Agent takes the place of the usual one\n"
        "  --cookie 'NAME=VALUE; ...'\n"
        "                     send these cookies\n"
        "  --cookie-jar FILE  read cookies from FILE (Netscape's format) and write those\n"
        "                     the server sets back to it\n"
        "  --user-agent TEXT  the User-Agent header (default \"Mozilla/3.0 (compatible;\n"
        "                     Indy Library)\")\n"
        "  --proxy ADDRESS    download through this proxy (http://HOST:PORT); without it\n"
        "                     the connection is direct, whatever http_proxy and the\n"
        "                     like say\n"
        "  --proxy-from-env   use the proxy that http_proxy, https_proxy, all_proxy and\n"
        "                     no_proxy name\n"
        "                     (with --render: --header on the page's own request, the\n"
        "                     others on all of its requests; no --cookie-jar)\n"
        "  --render           list the document the browser builds for the page, scripts\n"
        "                     and all, as pagelinks does (WebKit, on a display of the\n"
        "                     run's own: no window shows, and none is needed)\n"
        "  --json             one JSON object a link (JSON Lines): url (as the lines\n"
        "                     would be), element, attribute, kind, value (as written),\n"
        "                     resolved (the address a browser follows, or null), line\n"
        "                     and column (of the attribute in the page; null with\n"
        "                     --render), source (with several sources)\n"
        "  --kinds=all        every address a browser fetches, follows or submits to:\n"
        "                     srcset candidates, media, objects, forms, citations, a\n"
        "                     refresh's URL, pings, CSS url(), image-set() and @import\n"
        "                     (the table in listlinks(1)); --kinds=standard (the\n"
        "                     default): the seven kinds above\n"
        "  --expand           list each address as a browser expands it: by the URL\n"
        "                     Standard, against the page's address after redirects and\n"
        "                     its <base href> (with --render: as the browser itself\n"
        "                     does);\n"
        "                     one that does not parse as it is written\n"
        "  --settle MS        with --render: read the page once nothing that the listing\n"
        "                     reads has changed (no link element added, removed or moved,\n"
        "                     no link attribute changed, no request in flight, no timer of\n"
        "                     at most 5 s waiting) for MS (default 500)\n"
        "  --settle-max MS    ... waiting at most MS after the load (default 10000);\n"
        "                     --settle 0 --settle-max 0 reads it at the load\n"
        "  --viewport WxH     with --render: the page's viewport (default 1280x900)\n"
        "  --scroll           with --render: scroll every box of the page that scrolls and\n"
        "                     holds links, the largest first, to its end and back before\n"
        "                     reading, settling at each step\n"
        "  --scroll-max MS    ... all within MS after the settle (default 30000)\n"
        "  --shadow-roots     with --render: also the elements of open shadow roots, each\n"
        "                     root's right after its host\n"
        "  -h, --help, --version\n\n"
        "Exit status: 0 links found, 1 none, 2 a failed download, an unreadable file,\n"
        "lost output or bad arguments. With several sources, as grep's: 0 when one had\n"
        "links, 1 when none had, 2 when one failed (the others are still listed).\n";
    return WriteOut(help) ? kLinksFound : kFailure;
  }
  if (options.version) {
    return WriteOut(std::string("listlinks ") + LISTLINKS_VERSION + "\n") ? kLinksFound : kFailure;
  }
  try {
    // An input file leads here even when it names a single source.
    if (options.input_file || options.sources.size() > 1) {
      // A copy, so that options.sources keeps only what the command line gave.
      std::vector<std::string> sources = options.sources;
      if (options.input_file) {
        std::string reason;
        if (!listlinks::ReadSourceList(*options.input_file, sources, reason)) {
          Complain("listlinks: cannot read " + ShownSource(*options.input_file) + ": " + reason);
          return kFailure;
        }
        try {
          // The list is complete only once the file has been read. A UsageError is caught right
          // here because the outer handler would report it without the usage text.
          listlinks::CheckSources(options, sources);
        } catch (const listlinks::UsageError& e) {
          Complain(std::string("listlinks: ") + e.what() + "\n" + listlinks::kUsage);
          return kFailure;
        }
      }
      return listlinks::ListSeveralSources(options, sources);
    }
    return Run(options, argv);
  } catch (const std::exception& e) {
    // Catches whatever the listing throws, such as the error of std::filesystem::absolute when the
    // current folder is gone, so that it ends in a message and status 2 rather than in
    // std::terminate.
    Complain(std::string("listlinks: ") + e.what());
    return kFailure;
  }
}
