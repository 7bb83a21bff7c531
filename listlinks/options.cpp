/*
 * Turns the command line into one Options value, or throws UsageError with a message that quotes
 * the bad option or value. Small parsers check the spelling and range of single values; one loop
 * over the arguments picks a branch for each, stores its value and collects the options that each
 * source's own run gets again. Rules that tie options to each other are checked after the loop, so
 * they hold whatever order the options were given in. The checks on sources stand apart, reading
 * the options but taking the list as a parameter, so that they serve for a list gathered later
 * too.
 */
#include "listlinks/options.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>
#include <tuple>
#include <utility>

#include "linkcollect/absolute_url.h"
#include "listlinks/link_output.h"
#include "textutil/ascii.h"

namespace listlinks {
namespace {

// A whole number of bytes above 0, optionally followed by K, M or G (binary multiples).
std::size_t ParseSize(const std::string& text) {
  // from_chars takes no leading blank or plus sign, and for an unsigned type no minus sign either,
  // so such texts end in the error below, as does an empty one.
  std::size_t number = 0;
  const char* const last = text.data() + text.size();
  const auto [end, error] = std::from_chars(text.data(), last, number);
  // A unit of 0 marks a bad suffix. It stays 1 when the digits reach the end of the text or when
  // no number was read; in the second case error causes the refusal.
  std::size_t unit = 1;
  if (error == std::errc() && end + 1 == last) {
    const std::string_view units = "KMG";
    const std::size_t at = units.find(textutil::ToAsciiUpper(*end));
    // K, M and G stand at 0, 1 and 2, giving shifts of 10, 20 and 30: "4M" has at = 1, so the unit
    // is 1 << 20 and the result 4194304. Lower case works as well.
    unit = at == std::string_view::npos ? 0 : std::size_t{1} << (10 * (at + 1));
  } else if (end != last) {
    unit = 0;
  }
  // The order matters: unit == 0 must be ruled out before the division. Dividing the maximum,
  // rather than multiplying first, finds a product that would wrap: with a 64-bit size_t,
  // "17179869184G" would be exactly 2^64 and is refused, while one less passes.
  if (error != std::errc() || unit == 0 || number == 0 ||
      number > std::numeric_limits<std::size_t>::max() / unit) {
    throw UsageError(
        "--max-size needs a whole number of bytes above 0, K, M or G may follow, not \"" + text +
        "\"");
  }
  return number * unit;
}

int Seconds(const std::string& option, const std::string& text) {
  int seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  // The number must reach the end of the text, so "30s" and "1.5" are refused. A number too large
  // for int sets error, and "-5" parses but fails the last test.
  if (error != std::errc() || end != text.data() + text.size() || seconds <= 0) {
    throw UsageError(option + " needs a whole number of seconds above 0, not \"" + text + "\"");
  }
  return seconds;
}

// A whole number from 1 to most.
int Count(const std::string& option, const std::string& text, int most) {
  int n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Both ends are allowed: with most = 64, "64" passes and "65" does not.
  if (error != std::errc() || end != text.data() + text.size() || n < 1 || n > most) {
    throw UsageError(option + " needs a whole number from 1 to " + std::to_string(most) +
                     ", not \"" + text + "\"");
  }
  return n;
}

// Milliseconds, 0 or more.
int Milliseconds(const std::string& option, const std::string& text) {
  int ms = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), ms);
  // Unlike Seconds this lets 0 through, since 0 is a meaningful settle time. The sign test is
  // still needed because from_chars reads "-1" into an int without error.
  if (error != std::errc() || end != text.data() + text.size() || ms < 0) {
    throw UsageError(option + " needs a whole number of milliseconds, not \"" + text + "\"");
  }
  return ms;
}

// WIDTHxHEIGHT in pixels, each from 1 to 10000.
std::pair<int, int> Viewport(const std::string& text) {
  int width = 0, height = 0;
  const char* const last = text.data() + text.size();
  const auto [x, error] = std::from_chars(text.data(), last, width);
  // x is where the width's digits stopped. It is compared with last before it is read, so "1280"
  // without a height is refused here.
  bool good = error == std::errc() && x != last && (*x == 'x' || *x == 'X');
  if (good) {
    // The height has to use up the rest: "1280x900" gives 1280 and 900, "1280x900px" stops early,
    // and "1280x" leaves an empty range, which from_chars reports as an error.
    const auto [end, second] = std::from_chars(x + 1, last, height);
    good = second == std::errc() && end == last;
  }
  if (!good || width < 1 || height < 1 || width > 10000 || height > 10000) {
    throw UsageError("--viewport needs WIDTHxHEIGHT in pixels (1 to 10000), not \"" + text + "\"");
  }
  return {width, height};
}

// A header line's name is a token (RFC 9110 section 5.6.2); no request text may hold a line
// break or a NUL, which would end the header or the request early.
bool IsTokenCharacter(char c) {
  return textutil::IsAsciiAlphanumeric(c) ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Hands back the caller's own string, not a copy, so the result must be stored or copied while
// text still lives; the callers here do so at once.
const std::string& RequestText(const std::string& option, const std::string& text) {
  // The length 3 is spelled out because a view made from the literal alone would end at the NUL
  // and not search for it.
  if (text.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    throw UsageError(option + " may not hold a line break");
  }
  return text;
}

std::string HeaderLine(const std::string& text) {
  // Only the part before the first colon is held to token characters, so "Name : x" fails for its
  // blank, while the value may hold further colons or be empty. The test for colon == 0 is needed
  // because all_of is true for an empty range.
  const std::size_t colon = text.find(':');
  if (colon == 0 || colon == std::string::npos ||
      !std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(colon),
                   IsTokenCharacter)) {
    throw UsageError("--header needs 'Name: value', not \"" + text + "\"");
  }
  return RequestText("--header", text);
}

// The header line's name, as given (HeaderLine has checked that it has one).
std::string_view HeaderName(std::string_view line) { return line.substr(0, line.find(':')); }

// Names are compared whole and without regard to case: "accept: text/html" counts as Accept,
// "Accept-Language: en" does not.
bool HasHeader(const std::vector<std::string>& lines, std::string_view name) {
  return std::any_of(lines.begin(), lines.end(), [name](const std::string& line) {
    return textutil::EqualsIgnoringAsciiCase(HeaderName(line), name);
  });
}

// The header lines the browser writes itself on the page's request whatever the request holds
// (WebKitGTK 2.50, as a loopback server receives them): with --render they would be lost
// without a word. (User-Agent and Cookie lines go through the browser's settings and cookies.)
constexpr std::string_view kBrowsersOwnHeaders[] = {"Accept",
                                                    "If-Match",
                                                    "If-Modified-Since",
                                                    "If-None-Match",
                                                    "If-Range",
                                                    "If-Unmodified-Since",
                                                    "Sec-Fetch-Dest",
                                                    "Sec-Fetch-Mode",
                                                    "Sec-Fetch-Site",
                                                    "Upgrade-Insecure-Requests"};

}  // namespace

// An option given again replaces its earlier value, except that --header lines and sources add up.
// A malformed value throws as soon as it is met, even when --help follows.
Options ParseOptions(const std::vector<std::string>& arguments) {
  Options options;
  // Set by "--"; from then on each argument is a source, even one that starts with a dash. Every
  // option branch has to test it, either itself or through text().
  bool only_operands = false;
  // Names of the given options that make sense only with --render. The fields they set have
  // defaults, so their values alone could not show whether the user gave them.
  std::vector<std::string> render_only;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // What each source's own run is given: every option but those of the sources.
    const std::size_t first = i;
    // Cleared for sources, --input-file, --jobs and "--", which concern the run over all sources
    // and not the run of a single one.
    bool passed_on = true;
    // Takes the next argument whatever it looks like, so "--base --json" makes "--json" the base.
    // It moves i on, which keeps the loop from reading the value as an argument of its own;
    // argument still refers to the option.
    auto value = [&](const std::string& name) -> const std::string& {
      if (i + 1 >= arguments.size()) throw UsageError("option " + name + " needs a value");
      return arguments[++i];
    };
    // An option with a value, given as "--name VALUE" or "--name=VALUE".
    auto text = [&](std::string_view name) -> std::optional<std::string> {
      // A shared beginning is not enough: "--cookie-jar" starts with "--cookie", but the "-" that
      // follows yields nullopt and leaves it to its own branch. A try that fails does not move i,
      // so names can be tried one after another.
      if (only_operands || !argument.starts_with(name)) return std::nullopt;
      if (argument.size() == name.size()) return value(argument);
      if (argument[name.size()] == '=') return argument.substr(name.size() + 1);
      return std::nullopt;
    };
    if (auto file = text("--input-file")) {
      options.input_file = *file;
      passed_on = false;
    } else if (auto kinds = text("--kinds")) {
      if (*kinds != "standard" && *kinds != "all") {
        throw UsageError("--kinds needs standard or all, not \"" + *kinds + "\"");
      }
      options.all_kinds = *kinds == "all";
    } else if (auto jobs = text("--jobs")) {
      options.jobs = Count("--jobs", *jobs, kMaxJobs);
      passed_on = false;
    } else if (auto header = text("--header")) {
      options.headers.push_back(HeaderLine(*header));
    } else if (auto cookie = text("--cookie")) {
      options.cookie = RequestText("--cookie", *cookie);
    } else if (auto jar = text("--cookie-jar")) {
      options.cookie_jar = *jar;
    } else if (auto agent = text("--user-agent")) {
      options.user_agent = RequestText("--user-agent", *agent);
    } else if (auto proxy = text("--proxy")) {
      options.proxy = RequestText("--proxy", *proxy);
    } else if (!only_operands && argument == "--proxy-from-env") {
      options.proxy_from_env = true;
    } else if (!only_operands && argument == "--") {
      only_operands = true;
      passed_on = false;
    } else if (!only_operands && (argument == "-a" || argument == "--absolute")) {
      options.absolute = true;
    } else if (!only_operands && argument == "--base") {
      options.base = value(argument);
    } else if (!only_operands && argument.starts_with("--base=")) {
      // The number given to substr here and in the branches below is the length of the option's
      // name with its "=", 7 for "--base="; it must change along with the name.
      options.base = argument.substr(7);
    } else if (!only_operands && (argument == "--timeout" || argument.starts_with("--timeout="))) {
      options.timeout_seconds =
          Seconds("--timeout", argument == "--timeout" ? value(argument) : argument.substr(10));
    } else if (!only_operands &&
               (argument == "--max-time" || argument.starts_with("--max-time="))) {
      options.max_time_seconds =
          Seconds("--max-time", argument == "--max-time" ? value(argument) : argument.substr(11));
    } else if (!only_operands &&
               (argument == "--max-size" || argument.starts_with("--max-size="))) {
      options.max_size =
          ParseSize(argument == "--max-size" ? value(argument) : argument.substr(11));
    } else if (!only_operands && argument == "--cacert") {
      options.cacert = value(argument);
    } else if (!only_operands && argument.starts_with("--cacert=")) {
      options.cacert = argument.substr(9);
    } else if (!only_operands && argument == "--render") {
      options.render = true;
    } else if (!only_operands && argument == "--expand") {
      options.expand = true;
    } else if (!only_operands && argument == "--json") {
      options.json = true;
    } else if (!only_operands && (argument == "--settle" || argument.starts_with("--settle="))) {
      options.settle_ms =
          Milliseconds("--settle", argument == "--settle" ? value(argument) : argument.substr(9));
      render_only.push_back("--settle");
    } else if (!only_operands &&
               (argument == "--settle-max" || argument.starts_with("--settle-max="))) {
      options.settle_max_ms = Milliseconds(
          "--settle-max", argument == "--settle-max" ? value(argument) : argument.substr(13));
      render_only.push_back("--settle-max");
    } else if (!only_operands &&
               (argument == "--viewport" || argument.starts_with("--viewport="))) {
      std::tie(options.viewport_width, options.viewport_height) =
          Viewport(argument == "--viewport" ? value(argument) : argument.substr(11));
      render_only.push_back("--viewport");
    } else if (!only_operands &&
               (argument == "--scroll-max" || argument.starts_with("--scroll-max="))) {
      options.scroll_max_ms = Milliseconds(
          "--scroll-max", argument == "--scroll-max" ? value(argument) : argument.substr(13));
      render_only.push_back("--scroll-max");
    } else if (!only_operands && argument == "--scroll") {
      options.scroll = true;
      render_only.push_back("--scroll");
    } else if (!only_operands && argument == "--shadow-roots") {
      options.shadow_roots = true;
      render_only.push_back("--shadow-roots");
    } else if (!only_operands && (argument == "-h" || argument == "--help")) {
      options.help = true;
    } else if (!only_operands && argument == "--version") {
      options.version = true;
    } else if (!only_operands && argument.size() > 1 && argument[0] == '-') {
      // A lone "-" is kept out by the size test and becomes a source, standard input. Flags are
      // compared whole, so "--json=1" ends up here.
      throw UsageError("unknown option " + argument);
    } else {
      options.sources.push_back(argument);
      passed_on = false;
    }
    if (passed_on) {
      // Copies from the option through the last argument it used, as spelled: for "--timeout 30"
      // at 2 and 3, first is 2 and i is 3, so both go; for "--timeout=30" the two are equal and
      // one goes.
      options.passed_on.insert(options.passed_on.end(),
                               arguments.begin() + static_cast<std::ptrdiff_t>(first),
                               arguments.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    }
  }
  // Leaves before the checks below, so that --help and --version work without a source and beside
  // options that exclude each other.
  if (options.help || options.version) return options;
  if (options.sources.empty() && !options.input_file) {
    throw UsageError("an ADDRESS, FILE or - is needed");
  }
  // source stays empty when there are several sources or an input file, as the file may add more.
  if (options.sources.size() == 1 && !options.input_file) options.source = options.sources[0];
  CheckSources(options, options.sources);
  if (!render_only.empty() && !options.render) throw UsageError(render_only[0] + " needs --render");
  if (options.render) {
    // The browser has limits and certificates of its own, and the page's address is its base.
    for (const auto& [given, name] : {std::pair{options.timeout_seconds.has_value(), "--timeout"},
                                      std::pair{options.max_time_seconds.has_value(), "--max-time"},
                                      std::pair{options.max_size.has_value(), "--max-size"},
                                      std::pair{options.cacert.has_value(), "--cacert"},
                                      std::pair{options.base.has_value(), "--base"}}) {
      // Since --base is refused here, the check of the base's scheme further down only matters
      // without --render.
      if (given) throw UsageError(std::string(name) + " does not apply to --render");
    }
    // The browser's session keeps its cookies in memory only.
    if (options.cookie_jar) {
      throw UsageError(
          "--cookie-jar does not apply to --render (the browser keeps cookies in memory only); "
          "--cookie gives it cookies");
    }
  }
  if (options.render) {
    for (const std::string_view name : kBrowsersOwnHeaders) {
      if (HasHeader(options.headers, name)) {
        throw UsageError("--header '" + std::string(name) +
                         ": ...' does not apply to --render (the browser writes its own)");
      }
    }
  }
  // The cookies come from one place: libcurl drops --cookie for a Cookie line, and beside a jar
  // sends two Cookie lines, which RFC 6265 section 5.4 forbids.
  if (HasHeader(options.headers, "Cookie") && (options.cookie || options.cookie_jar)) {
    // With both --cookie and --cookie-jar given, the message names --cookie.
    throw UsageError(std::string(options.cookie ? "--cookie" : "--cookie-jar") +
                     " and --header 'Cookie: ...' exclude each other (give the cookies with "
                     "--cookie)");
  }
  if (options.proxy && options.proxy_from_env) {
    throw UsageError("--proxy and --proxy-from-env exclude each other");
  }
  // Links resolve against the base as against a page's address: it needs a scheme and more.
  if (options.base) {
    // Something must follow the scheme and its colon: if the length is 4 for "http:", 4 + 1 >= 5
    // refuses it.
    const auto scheme = linkcollect::SchemeLength(*options.base);
    if (!scheme || *scheme + 1 >= options.base->size()) {
      throw UsageError("--base needs an absolute address, such as http://host/dir/, not \"" +
                       ShownSource(*options.base) + "\"");
    }
  }
  return options;
}

void CheckSources(const Options& options, const std::vector<std::string>& sources) {
  // One "-" is allowed among the sources, or none when --input-file already reads standard input.
  // Without an input file the comparison with "-" is false, so the limit is 1.
  if (std::count(sources.begin(), sources.end(), "-") > (options.input_file == "-" ? 0 : 1)) {
    throw UsageError("standard input (-) can be read once: as a source or as --input-file");
  }
  for (const std::string& source : sources) {
    if (options.render && source.find("://") == std::string::npos) {
      // The test is for "://" alone, so "-" is refused here as well as file names.
      throw UsageError("--render needs a page ADDRESS, not a file or standard input");
    }
    // A file's links resolve against its file: address; standard input has none.
    if (options.absolute && !options.base && source == "-") {
      throw UsageError("--absolute with standard input needs --base ADDRESS");
    }
  }
}

}  // namespace listlinks
