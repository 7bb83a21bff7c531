// The command line of listlinks.
#pragma once

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace listlinks {

inline constexpr const char* kUsage =
    "usage: listlinks [-h|--help] [--version] [-a|--absolute] [--expand] [--json]\n"
    "                 [--kinds=standard|all] [--base ADDRESS] [--timeout SECONDS]\n"
    "                 [--max-time SECONDS] [--max-size BYTES] [--cacert FILE]\n"
    "                 [--header 'NAME: VALUE']... [--cookie 'NAME=VALUE; ...']\n"
    "                 [--cookie-jar FILE] [--user-agent TEXT]\n"
    "                 [--proxy ADDRESS|--proxy-from-env] [--input-file FILE]\n"
    "                 [--jobs N] SOURCE...\n"
    "       listlinks --render [--expand] [--json] [--kinds=standard|all]\n"
    "                 [-a|--absolute] [--settle MS] [--settle-max MS]\n"
    "                 [--viewport WxH] [--scroll] [--scroll-max MS]\n"
    "                 [--shadow-roots]\n"
    "                 [--header 'NAME: VALUE']... [--cookie 'NAME=VALUE; ...']\n"
    "                 [--user-agent TEXT] [--proxy ADDRESS|--proxy-from-env]\n"
    "                 [--input-file FILE] [--jobs N] ADDRESS...";

// Bad arguments; what() says which.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The most bytes a page may have, a file's or a download's, unless --max-size says otherwise.
inline constexpr std::size_t kDefaultMaxSize = std::size_t{256} << 20;

struct Options {
  bool absolute = false;
  std::optional<std::string> base;
  std::optional<int> timeout_seconds;   // the download's connect and idle limits
  std::optional<int> max_time_seconds;  // the download's total limit
  std::optional<std::size_t> max_size;  // the most bytes a page may have
  std::optional<std::string> cacert;    // certificate authorities to trust, instead of the system's
  // The download's request: more header lines ("Name: value"), cookies ("name=value; ..."), a
  // cookie jar (Netscape's format, read and written), the user agent, a proxy (else the
  // connection is direct), or the proxy the environment's variables name.
  std::vector<std::string> headers;
  std::optional<std::string> cookie;
  std::optional<std::string> cookie_jar;
  std::optional<std::string> user_agent;
  std::optional<std::string> proxy;
  bool proxy_from_env = false;
  bool render = false;  // list the document the browser builds, scripts and all
  bool expand = false;  // addresses as a browser expands them (getAttribute flag 4)
  bool json = false;    // one JSON object a link
  // --kinds=all: every address a browser fetches, follows or submits to; else the seven kinds of
  // the windows.
  bool all_kinds = false;
  // Whether the walk reads expanded addresses (the document needs its address for them).
  bool expands() const { return expand || json; }
  // With render: the quiet time the document is read after, and the most it is waited for after
  // the load (0 and 0: read at the load).
  int settle_ms = 500;
  int settle_max_ms = 10000;
  int viewport_width = 1280;  // with render: the page's viewport
  int viewport_height = 900;
  bool scroll = false;        // with render: scroll the page's boxes through before reading
  int scroll_max_ms = 30000;  // ... within this long
  bool shadow_roots = false;  // with render: also the elements of open shadow roots
  bool help = false;
  bool version = false;
  // The sources: page addresses (holding "://"), files, or "-" for standard input, given as
  // arguments and in the file of --input-file (one a line; "-": standard input). With one
  // source alone it is also `source`, which one run lists; several are listed each by a run of
  // its own, given the options in passed_on, up to `jobs` at once.
  std::string source;
  std::vector<std::string> sources;
  std::optional<std::string> input_file;
  int jobs = 1;
  std::vector<std::string> passed_on;
};

inline constexpr int kMaxJobs = 64;

// Reads the arguments after the program's name. Throws UsageError.
Options ParseOptions(const std::vector<std::string>& arguments);

// Throws UsageError for sources that the options cannot list (a file with --render, standard
// input with --absolute and no --base, standard input twice). ParseOptions checks the
// arguments' sources; the caller checks those of --input-file.
void CheckSources(const Options& options, const std::vector<std::string>& sources);

}  // namespace listlinks
