// Hostile pages, servers and addresses through the real listlinks program, one row each: every
// row must end, before a deadline, in a clear result (exit status, output, and for a failed
// download the message) with nothing lost and nothing half-shown. Servers are real, on the
// loopback addresses; no row names a host that would need a lookup.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "run_listlinks.h"
#include "tests/support/download_cases.h"
#include "tests/support/loopback_servers.h"

namespace {

using testing_servers::RawServer;

// Every run must end by then (a deadline, not a measure of speed); the program is killed
// after it and the row fails.
constexpr int kDeadlineSeconds = 60;
constexpr int kKilledAtDeadline = 124;  // timeout(1)'s exit status

constexpr int kLinks = 0;
constexpr int kNoLinks = 1;
constexpr int kFailure = 2;
const std::string kNoLinksText = "リンク情報なし\n";

// A 1x1 PNG image.
constexpr char kPng[] =
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00"
    "\x00\x01\x08\x02\x00\x00\x00\x90\x77\x53\xDE\x00\x00\x00\x0C\x49\x44\x41\x54\x78\x9C\x63"
    "\xF8\xCF\xC0\x00\x00\x03\x01\x01\x00\xC9\xFE\x92\xEF\x00\x00\x00\x00\x49\x45\x4E\x44\xAE"
    "\x42\x60\x82";

std::string Repeat(std::string_view part, std::size_t times) {
  std::string text;
  text.reserve(part.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += part;
  return text;
}

std::string Utf16(std::u16string_view text, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

std::string HttpHead(std::string_view status_and_headers) {
  return "HTTP/1.1 " + std::string(status_and_headers) + "Connection: close\r\n\r\n";
}

struct Page {
  std::function<std::string()> body;  // made when the row runs
  std::string content_type = "text/html";
};

// The server's answer to a request; a page row's server sends the page with status 200.
RawServer::Handler Serve(const Page& page) {
  auto body = std::make_shared<std::string>(page.body());
  return [body, type = page.content_type](int socket, const std::string&) {
    RawServer::Send(socket, testing_servers::RawResponse("Content-Type: " + type + "\r\n", *body));
  };
}

// A text of the table, made only when its row runs (some are tens of megabytes).
class Text {
 public:
  Text(const char* text) : make_([s = std::string(text)] { return s; }) {}
  Text(std::string text) : make_([s = std::move(text)] { return s; }) {}
  Text(std::function<std::string()> make) : make_(std::move(make)) {}
  std::string operator()() const { return make_(); }

 private:
  std::function<std::string()> make_;
};

// The piece, repeated, compressed in the format when the request comes in, and sent with the
// encoding whatever the request asked for.
RawServer::Handler ServeCompressed(std::string encoding, testing_servers::ZlibFormat format,
                                   Text piece, std::size_t times = 1) {
  return [=](int socket, const std::string&) {
    const std::string bytes = testing_servers::Compress(piece(), format, times);
    RawServer::Send(
        socket, testing_servers::RawResponse(
                    "Content-Type: text/html\r\nContent-Encoding: " + encoding + "\r\n", bytes));
  };
}

const std::string kThreeLinks = "<a href=one.htm></a><img src=two.png><a href=three.htm></a>";

struct Row {
  const char* id;
  // What the server on 127.0.0.1 does: a page, or raw behaviour; neither for addresses that
  // fail before connecting.
  std::optional<Page> page{};
  RawServer::Handler serve{};
  bool on_ipv6_loopback = false;  // the page served on [::1] instead
  // "{origin}" in these stands for the server's "http://127.0.0.1:PORT" ("http://[::1]:PORT"),
  // "{port}" for its port; "{pad to 10000}" in the address for as many "d" as make it 10,000
  // characters long.
  std::string address{};
  std::vector<std::string> options{};
  int status = kLinks;
  Text out = "";
  // For exit status 2: a part of the reason after "listlinks: cannot download ADDRESS: ".
  std::string reason{};
  // A part the last request the server received must hold; "{path}" stands for the address
  // after the origin, as typed.
  std::string request_has{};
  bool also_as_file = false;  // a page row: the page read from a file gives the same result
};

// Names the row in gtest's messages (instead of its bytes).
void PrintTo(const Row& row, std::ostream* out) { *out << row.id; }

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

std::vector<Row> Rows() {
  const std::string link = "<a href=found.htm>x</a>";
  std::vector<Row> rows = {
      {.id = "nested_divs_200000",
       .page = Page{[=] { return Repeat("<div>", 200'000) + link + Repeat("</div>", 200'000); }},
       .address = "{origin}/deep.htm",
       .status = kLinks,
       .out = "found.htm\n",
       .also_as_file = true},
      {.id = "open_b_300000",
       .page = Page{[=] { return Repeat("<b>", 300'000) + link; }},
       .address = "{origin}/bold.htm",
       .status = kLinks,
       .out = "found.htm\n",
       .also_as_file = true},
      // Each template still open at the end of the page is closed in turn.
      {.id = "templates_300000_left_open",
       .page = Page{[=] { return link + Repeat("<template>", 300'000); }},
       .address = "{origin}/templates.htm",
       .status = kLinks,
       .out = "found.htm\n",
       .also_as_file = true},
      {.id = "attributes_100000_in_one_tag",
       .page = Page{[] {
         std::string tag = "<a href=first.htm";
         for (int i = 0; i < 100'000; ++i)
           tag += " a" + std::to_string(i) + "=" + std::to_string(i);
         return tag + " href=last.htm src=x.png><img src=after.png>";
       }},
       .address = "{origin}/attributes.htm",
       .status = kLinks,
       .out = "first.htm\nafter.png\n",  // of repeated attributes the first counts
       .also_as_file = true},
      {.id = "attribute_value_50MB",
       .page =
           Page{[] { return "<a href=\"" + Repeat("v", 50'000'000) + "\"><img src=after.png>"; }},
       .address = "{origin}/long.htm",
       .status = kLinks,
       .out = std::function([] { return Repeat("v", 50'000'000) + "\nafter.png\n"; }),
       .also_as_file = true},
      {.id = "utf16le_with_bom",
       .page = Page{[] {
         return Utf16(u"<a href=\"\u00E9.htm\">\u65E5</a><img src=\u65E5.png>", false);
       }},
       .address = "{origin}/utf16le.htm",
       .status = kLinks,
       .out = "\xC3\xA9.htm\n\xE6\x97\xA5.png\n",
       .also_as_file = true},
      {.id = "utf16be_with_bom",
       .page = Page{[] {
         return Utf16(u"<a href=\"\u00E9.htm\">\u65E5</a><img src=\u65E5.png>", true);
       }},
       .address = "{origin}/utf16be.htm",
       .status = kLinks,
       .out = "\xC3\xA9.htm\n\xE6\x97\xA5.png\n",
       .also_as_file = true},
      // Not UTF-8 and nothing declared: each byte is read as the code point of its number.
      {.id = "invalid_utf8_throughout",
       .page = Page{[] {
         return "\xC0<a href=x\xE9.htm>\xED\xA0\x80</a>\xF5<img src=\x80\xFF.png>\xC3";
       }},
       .address = "{origin}/invalid.htm",
       .status = kLinks,
       .out = "x\xC3\xA9.htm\n\xC2\x80\xC3\xBF.png\n",
       .also_as_file = true},
      // Declared UTF-8: each invalid sequence becomes one U+FFFD.
      {.id = "invalid_utf8_declared_utf8",
       .page = Page{[] {
         return "<meta charset=utf-8>\xC0<a href=x\xE9.htm>\xED\xA0\x80</a><img "
                "src=\x80\xFF.png>\xC3";
       }},
       .address = "{origin}/invalid-declared.htm",
       .status = kLinks,
       .out = "x\xEF\xBF\xBD.htm\n\xEF\xBF\xBD\xEF\xBF\xBD.png\n",
       .also_as_file = true},
      {.id = "page_that_is_a_png",
       .page = Page{[] { return std::string(kPng, sizeof kPng - 1); }, "image/png"},
       .address = "{origin}/image.png",
       .status = kNoLinks,
       .also_as_file = true},
      {.id = "charset_naming_no_encoding",
       .page = Page{[] { return "<a href=\"\xC3\xA9.htm\"><img src=\"\xE6\x97\xA5.png\">"; },
                    "text/html; charset=x-no-such-encoding"},
       .address = "{origin}/unknown-charset.htm",
       .status = kLinks,
       .out = "\xC3\xA9.htm\n\xE6\x97\xA5.png\n"},

      {.id = "headers_then_stall",
       .serve =
           [](int socket, const std::string&) {
             RawServer::Send(socket, HttpHead("200 OK\r\nContent-Type: text/html\r\n"
                                              "Content-Length: 1000\r\n") +
                                         "<a href=half.htm>");
             testing_servers::ReadUntilClosed(socket);
           },
       .address = "{origin}/stall.htm",
       .options = {"--timeout", "2"},
       .status = kFailure,
       .reason = "Timeout was reached"},
      {.id = "closes_mid_body",
       .serve =
           [](int socket, const std::string&) {
             RawServer::Send(socket, HttpHead("200 OK\r\nContent-Type: text/html\r\n"
                                              "Content-Length: 1000\r\n") +
                                         "<a href=half.htm>");
           },
       .address = "{origin}/cut.htm",
       .options = {"--timeout", "2"},
       .status = kFailure,
       .reason = "Transferred a partial file"},
      {.id = "closes_mid_chunked_body",
       .serve =
           [](int socket, const std::string&) {
             RawServer::Send(socket, HttpHead("200 OK\r\nContent-Type: text/html\r\n"
                                              "Transfer-Encoding: chunked\r\n") +
                                         "11\r\n<a href=half.htm>\r\n");
           },
       .address = "{origin}/cut-chunked.htm",
       .options = {"--timeout", "2"},
       .status = kFailure,
       .reason = "Transferred a partial file"},
      // Two lengths that differ leave the body's end unknown; the same one twice does not.
      {.id = "two_different_content_lengths",
       .serve =
           [](int socket, const std::string&) {
             RawServer::Send(socket, HttpHead("200 OK\r\nContent-Type: text/html\r\n"
                                              "Content-Length: 17\r\nContent-Length: 9\r\n") +
                                         "<a href=half.htm>");
           },
       .address = "{origin}/two-lengths.htm",
       .options = {"--timeout", "2"},
       .status = kFailure,
       .reason = "the server sent two different Content-Length headers"},
      {.id = "the_same_content_length_twice",
       .serve =
           [](int socket, const std::string&) {
             RawServer::Send(socket, HttpHead("200 OK\r\nContent-Type: text/html\r\n"
                                              "Content-Length: 17\r\ncontent-length:  17\r\n") +
                                         "<a href=half.htm>");
           },
       .address = "{origin}/same-lengths.htm",
       .options = {"--timeout", "2"},
       .status = kLinks,
       .out = "half.htm\n"},
      // A declared length over the limit says what a body that grows past it says.
      {.id = "declared_length_over_the_limit",
       .serve =
           [](int socket, const std::string&) {
             RawServer::Send(socket, HttpHead("200 OK\r\nContent-Type: text/html\r\n"
                                              "Content-Length: 2048\r\n") +
                                         Repeat("<a href=x.htm>\n", 128));
           },
       .address = "{origin}/declared-large.htm",
       .options = {"--timeout", "2", "--max-size", "1K"},
       .status = kFailure,
       .reason = "the page is larger than the limit"},
      {.id = "endless_chunked_body",
       .serve =
           [](int socket, const std::string&) {
             RawServer::Send(socket, HttpHead("200 OK\r\nContent-Type: text/html\r\n"
                                              "Transfer-Encoding: chunked\r\n"));
             const std::string data = Repeat("<a href=x.htm>\n", 4096);
             std::ostringstream size;
             size << std::hex << data.size();
             const std::string chunk = size.str() + "\r\n" + data + "\r\n";
             // Until the client hangs up.
             for (std::string_view rest = chunk;;) {
               const ssize_t n = ::send(socket, rest.data(), rest.size(), MSG_NOSIGNAL);
               if (n <= 0) return;
               rest.remove_prefix(static_cast<std::size_t>(n));
               if (rest.empty()) rest = chunk;
             }
           },
       .address = "{origin}/endless.htm",
       .options = {"--timeout", "2"},
       .status = kFailure,
       .reason = "the page is larger than the limit"},
      // A byte a second is about the idle limit's one byte a second: the total limit ends it.
      {.id = "one_byte_a_second_with_max_time",
       .serve =
           [](int socket, const std::string&) {
             testing_servers::DripUntilClosed(socket,
                                              HttpHead("200 OK\r\nContent-Type: text/html\r\n"));
           },
       .address = "{origin}/drip.htm",
       .options = {"--max-time", "1"},
       .status = kFailure,
       .reason = "Timeout was reached: Operation timed out after"},
      {.id = "gzip_unasked",
       .serve = ServeCompressed("gzip", testing_servers::ZlibFormat::kGzip, kThreeLinks),
       .address = "{origin}/gzip.htm",
       .status = kLinks,
       .out = "one.htm\ntwo.png\nthree.htm\n"},
      {.id = "deflate_unasked",
       .serve = ServeCompressed("deflate", testing_servers::ZlibFormat::kZlib, kThreeLinks),
       .address = "{origin}/deflate.htm",
       .status = kLinks,
       .out = "one.htm\ntwo.png\nthree.htm\n"},
      // A quarter of a megabyte that inflates past the 256 MiB limit.
      {.id = "gzip_bomb",
       .serve = ServeCompressed("gzip", testing_servers::ZlibFormat::kGzip,
                                Text([] { return std::string(std::size_t{1} << 20, '\0'); }), 257),
       .address = "{origin}/bomb.htm",
       .status = kFailure,
       .reason = "the page is larger than the limit"},
      {.id = "redirect_loop",
       .serve =
           [](int socket, const std::string&) {
             RawServer::Send(socket,
                             HttpHead("302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\n"));
           },
       .address = "{origin}/loop",
       .options = {"--timeout", "2"},
       .status = kFailure,
       .reason = "Number of redirects hit maximum amount"},
      {.id = "location_with_spaces_and_non_ascii",
       .serve =
           [](int socket, const std::string& head) {
             if (head.starts_with("GET /start ")) {
               RawServer::Send(socket,
                               HttpHead("302 Found\r\nLocation: /to here/\xC3\xA9\xFF.htm?a b\r\n"
                                        "Content-Length: 0\r\n"));
             } else {
               Serve(Page{[] { return "<a href=moved.htm>"; }})(socket, head);
             }
           },
       .address = "{origin}/start",
       .options = {"--timeout", "2"},
       .status = kLinks,
       .out = "moved.htm\n",
       .request_has = "GET /to%20here/"},

      {.id = "address_with_user_and_password",
       .page = Page{[] { return "<a href=x.htm>"; }},
       .address = "http://user:p%40ss@127.0.0.1:{port}/u/page.htm",
       .options = {"--timeout", "2", "-a"},
       .status = kLinks,
       .out = "http://user:p%40ss@127.0.0.1:{port}/u/x.htm\n",
       .request_has = "\r\nAuthorization: Basic dXNlcjpwQHNz\r\n"},
      {.id = "address_ipv6_literal",
       .page = Page{[] { return "<a href=x.htm>"; }},
       .on_ipv6_loopback = true,
       .address = "{origin}/v6/page.htm",
       .options = {"--timeout", "2", "-a"},
       .status = kLinks,
       .out = "{origin}/v6/x.htm\n"},
      {.id = "address_ipv6_literal_unclosed",
       .address = "http://[::1/page.htm",
       .options = {"--timeout", "2"},
       .status = kFailure,
       .reason = "URL using bad/illegal format or missing URL"},
      {.id = "address_port_0",
       .address = "http://127.0.0.1:0/page.htm",
       .options = {"--timeout", "2"},
       .status = kFailure,
       .reason = "Couldn't connect to server"},
      // An international host name, converted to its ASCII form whatever the locale (curl
      // takes every name under .localhost for the loopback address, unasked); -a writes it so.
      {.id = "address_international_host_name",
       .page = Page{[] { return "<a href=x.htm>"; }},
       .address = "http://b\xC3\xBC"
                  "cher.localhost:{port}/idn/page.htm",
       .options = {"--timeout", "2", "-a"},
       .status = kLinks,
       .out = "http://xn--bcher-kva.localhost:{port}/idn/x.htm\n"},
      {.id = "address_port_65536",
       .address = "http://127.0.0.1:65536/page.htm",
       .options = {"--timeout", "2"},
       .status = kFailure,
       .reason = "URL using bad/illegal format or missing URL"},
      {.id = "address_with_percent_signs",
       .page = Page{[] { return "<a href=x.htm>"; }},
       .address = "{origin}/100%/%zz%2e%41%.htm?q=%",
       .options = {"--timeout", "2", "-a"},
       .status = kLinks,
       .out = "{origin}/100%/x.htm\n",
       .request_has = "GET {path} HTTP/1.1\r\n"},
      {.id = "address_with_vertical_bar",
       .page = Page{[] { return "<a href=x.htm>"; }},
       .address = "{origin}/a|b/c|d.htm?e|f",
       .options = {"--timeout", "2", "-a"},
       .status = kLinks,
       .out = "{origin}/a|b/x.htm\n",
       .request_has = "GET {path} HTTP/1.1\r\n"},
      {.id = "address_of_10000_characters",
       .page = Page{[] { return "<a href=x.htm>"; }},
       .address = "{origin}/{pad to 10000}.htm",
       .options = {"--timeout", "2", "-a"},
       .status = kLinks,
       .out = "{origin}/x.htm\n",
       .request_has = "GET {path} HTTP/1.1\r\n"},
  };
  return rows;
}

// Where two long texts part, for a failure message that does not print 50 MB.
std::string Difference(const std::string& got, const std::string& expected) {
  if (got == expected) return {};
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  const std::size_t from = at < 40 ? 0 : at - 40;
  return "lengths " + std::to_string(got.size()) + " and " + std::to_string(expected.size()) +
         ", first difference at " + std::to_string(at) + ": got \"" + got.substr(from, 80) +
         "\", expected \"" + expected.substr(from, 80) + "\"";
}

// "GET TARGET HTTP/1.1" with a target of visible ASCII only: what the server received was a
// request, whatever the address or the redirect held.
bool IsWellFormedRequestLine(const std::string& head) {
  const std::string line = head.substr(0, head.find("\r\n"));
  if (!line.starts_with("GET ") || !line.ends_with(" HTTP/1.1")) return false;
  const std::string target = line.substr(4, line.size() - 4 - 9);
  return !target.empty() && std::all_of(target.begin(), target.end(), [](char c) {
    return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7F;
  });
}

// A page server on [::1] for the IPv6 row (RawServer listens on 127.0.0.1 only).
class Ipv6PageServer {
 public:
  explicit Ipv6PageServer(const Page& page) {
    body_ = page.body();
    server_.Get(".*", [this, type = page.content_type](const httplib::Request&,
                                                       httplib::Response& response) {
      response.set_content(body_, type);
    });
    port_ = server_.bind_to_any_port("::1");
    if (port_ > 0) {
      thread_ = std::thread([this] { server_.listen_after_bind(); });
      while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~Ipv6PageServer() {
    server_.stop();
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }

 private:
  std::string body_;
  httplib::Server server_;
  int port_ = -1;
  std::thread thread_;
};

using listlinks_testing::Result;

class BadInputTest : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("listlinks-bad-input-" + std::to_string(::getpid()) + "-" + GetParam().id);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  Result Run(const std::vector<std::string>& arguments) {
    return listlinks_testing::RunListLinks(arguments, "/dev/null", dir_, kDeadlineSeconds);
  }

  void Check(const Row& row, const Result& r, const std::string& address, const std::string& out) {
    // A sanitizer's report runs to megabytes; its start says enough.
    const std::string err = r.err.substr(0, 2000);
    ASSERT_NE(r.status, kKilledAtDeadline) << "still running after " << kDeadlineSeconds << " s";
    EXPECT_EQ(r.status, row.status) << err;
    EXPECT_EQ(Difference(r.out, out), "");
    if (row.status == kNoLinks) {
      EXPECT_EQ(err, kNoLinksText);
    } else if (row.status == kLinks) {
      EXPECT_EQ(err, "");
    } else {
      const std::string prefix = "listlinks: cannot download " + address + ": ";
      EXPECT_EQ(r.err.rfind(prefix, 0), 0u) << err;
      EXPECT_NE(r.err.find(row.reason, prefix.size()), std::string::npos) << err;
      EXPECT_TRUE(r.err.ends_with("\n") && r.err.find('\n') == r.err.size() - 1) << err;
    }
  }

  std::filesystem::path dir_;
};

TEST_P(BadInputTest, EndsInAClearResult) {
  const Row& row = GetParam();
  std::optional<RawServer> raw;
  std::optional<Ipv6PageServer> ipv6;
  std::string origin;
  std::string port;
  if (row.on_ipv6_loopback) {
    ipv6.emplace(*row.page);
    if (ipv6->port() <= 0) GTEST_SKIP() << "no [::1] on this machine";
    port = std::to_string(ipv6->port());
    origin = "http://[::1]:" + port;
  } else if (row.page || row.serve) {
    raw.emplace(row.serve ? row.serve : Serve(*row.page));
    port = std::to_string(raw->port());
    origin = "http://127.0.0.1:" + port;
  }
  auto fill = [&](const std::string& text) {
    return ReplaceAll(ReplaceAll(text, "{origin}", origin), "{port}", port);
  };

  std::string address = fill(row.address);
  if (const std::size_t pad = address.find("{pad to 10000}"); pad != std::string::npos) {
    address.replace(pad, 14, Repeat("d", 10'000 - (address.size() - 14)));
  }
  std::vector<std::string> arguments = row.options;
  arguments.push_back(address);
  Check(row, Run(arguments), address, fill(row.out()));
  if (raw) {
    const std::vector<std::string> requests = raw->requests();
    ASSERT_FALSE(requests.empty());
    const std::string& head = requests.back();
    EXPECT_TRUE(IsWellFormedRequestLine(head)) << head.substr(0, 300);
    const std::string part =
        ReplaceAll(fill(row.request_has), "{path}", address.substr(origin.size()));
    EXPECT_NE(head.find(part), std::string::npos) << head.substr(0, 300);
  }

  if (row.also_as_file) {
    SCOPED_TRACE("read from a file");
    const std::string file = (dir_ / "page").string();
    std::ofstream(file, std::ios::binary) << row.page->body();
    Check(row, Run({file}), file, fill(row.out()));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, BadInputTest, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& info) {
                           return std::string(info.param.id);
                         });

}  // namespace
