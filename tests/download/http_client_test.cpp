#include "download/http_client.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <zstd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "tests/support/download_cases.h"
#include "tests/support/loopback_servers.h"

namespace download {
namespace {

using testing_servers::Compress;
using testing_servers::HeldResponse;
using testing_servers::HttpServer;
using testing_servers::RawResponse;
using testing_servers::RawServer;
using testing_servers::ReadUntilClosed;
using testing_servers::ZlibFormat;

// The pumps here stand for a window's: they run often.
constexpr std::chrono::milliseconds kPumpInterval{1};

TEST(HttpClient, SendsExactlyTheRequestHeaders) {
  RawServer server([](int socket, const std::string&) {
    RawServer::Send(socket, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  });
  HttpClient client;
  EXPECT_EQ(client.Get(server.Url("/dir/page.htm?q=1")).body.view(), "ok");
  const std::string port = std::to_string(server.port());
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0],
            "GET /dir/page.htm?q=1 HTTP/1.1\r\n"
            "Host: 127.0.0.1:" +
                port +
                "\r\n"
                "Accept-Encoding: gzip, deflate\r\n"
                "Accept: text/html, */*\r\n"
                "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
                "\r\n");
}

TEST(HttpClient, FollowsUpToFifteenRedirects) {
  HttpServer server;
  server.server().Get(R"(/r/(\d+))",
                      [](const httplib::Request& request, httplib::Response& response) {
                        const int left = std::stoi(request.matches[1]);
                        if (left == 0) {
                          response.set_content("final", "text/html");
                        } else {
                          response.set_redirect("/r/" + std::to_string(left - 1));
                        }
                      });
  server.Start();
  HttpClient client;
  client.SetHandleRedirects(true);
  EXPECT_EQ(client.Get(server.Url("/r/14")).body.view(), "final");
  EXPECT_EQ(client.Get(server.Url("/r/15")).body.view(), "final");
  EXPECT_THROW(client.Get(server.Url("/r/16")), DownloadError);
  client.SetHandleRedirects(false);
  EXPECT_THROW(client.Get(server.Url("/r/1")), DownloadError);
}

// Error statuses throw even when they carry a body, as /404 does. Redirects are switched on so
// that /to-file and /no-location fail for their target, a file address or none at all, and not
// merely for being a 302.
TEST(HttpClient, FailedDownloads) {
  HttpServer server;
  server.server().Get("/404", [](const httplib::Request&, httplib::Response& response) {
    response.status = 404;
    response.set_content("<a href=x>missing</a>", "text/html");
  });
  server.server().Get(
      "/500", [](const httplib::Request&, httplib::Response& response) { response.status = 500; });
  server.server().Get("/to-file", [](const httplib::Request&, httplib::Response& response) {
    response.set_redirect("file:///etc/passwd");
  });
  server.server().Get("/no-location", [](const httplib::Request&, httplib::Response& response) {
    response.status = 302;
  });
  server.Start();
  const testing_servers::RefusingPort refusing;
  const std::vector<std::string> addresses = {
      server.Url("/404"),
      server.Url("/500"),
      server.Url("/to-file"),
      server.Url("/no-location"),
      refusing.Url("/"),
      "",
      "http://",
      "http://:8080/page.htm",
      "/page.htm",
      "file:///etc/passwd",
      "ftp://127.0.0.1/x",
  };
  HttpClient client;
  client.SetHandleRedirects(true);
  for (const std::string& address : addresses) {
    EXPECT_THROW(client.Get(address), DownloadError) << address;
    // The same client goes on to the next address, so a failure must leave it usable after
    // Disconnect.
    client.Disconnect();
  }
}

// The cookie is set on the redirect response itself, so the client has to store it before it
// requests /check. The Disconnect before /again shows that dropping the connection does not drop
// the cookies.
TEST(HttpClient, CookiesGoWithTheChainAndLaterDownloads) {
  HttpServer server;
  std::mutex mutex;
  std::vector<std::string> seen;
  server.server().Get("/login", [](const httplib::Request&, httplib::Response& response) {
    response.set_header("Set-Cookie", "session=abc; Path=/");
    response.set_redirect("/check");
  });
  server.server().Get(R"(/(check|again))",
                      [&](const httplib::Request& request, httplib::Response& response) {
                        // The handler runs on a thread of the server, not on that of the test.
                        std::lock_guard lock(mutex);
                        seen.push_back(request.get_header_value("Cookie"));
                        response.set_content("ok", "text/html");
                      });
  server.Start();
  HttpClient client;
  client.SetHandleRedirects(true);
  client.Get(server.Url("/login"));
  client.Disconnect();
  client.Get(server.Url("/again"));
  EXPECT_EQ(seen, (std::vector<std::string>{"session=abc", "session=abc"}));
  HttpClient other;  // a new window starts without cookies
  other.Get(server.Url("/again"));
  EXPECT_EQ(seen.back(), "");
}

TEST(HttpClient, LimitsEndStalledAndOversizedTransfers) {
  RawServer stalled([](int socket, const std::string&) { ReadUntilClosed(socket); });
  RawServer headers_then_stall([](int socket, const std::string&) {
    RawServer::Send(socket, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc");
    ReadUntilClosed(socket);
  });
  RawServer cut_short([](int socket, const std::string&) {
    RawServer::Send(socket, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n<a href=x>");
  });
  RawServer large([](int socket, const std::string&) {
    RawServer::Send(socket, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
    const std::string chunk = "1000\r\n" + std::string(0x1000, 'x') + "\r\n";
    for (int i = 0; i < 64; ++i) RawServer::Send(socket, chunk);
    RawServer::Send(socket, "0\r\n\r\n");
  });
  HttpClient client;
  client.SetIdleTimeout(std::chrono::seconds(1));
  client.SetMaxBodyBytes(100'000);
  for (const RawServer* server : {&stalled, &headers_then_stall, &cut_short, &large}) {
    EXPECT_THROW(client.Get(server->Url("/")), DownloadError) << server->port();
    client.Disconnect();
  }
  client.SetMaxBodyBytes(1'000'000);
  EXPECT_EQ(client.Get(large.Url("/")).body.size(), 64u * 0x1000);
}

std::string Brotli(std::string_view data) {
  std::string out(BrotliEncoderMaxCompressedSize(data.size()), '\0');
  // An in-out argument: the encoder reads the capacity of the buffer from it and leaves the
  // compressed length there, to which the buffer is then cut.
  std::size_t size = out.size();
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                                    data.size(), reinterpret_cast<const std::uint8_t*>(data.data()),
                                    &size, reinterpret_cast<std::uint8_t*>(out.data())));
  out.resize(size);
  return out;
}

std::string Zstd(std::string_view data) {
  // The bound is the worst case for this input length, so the output fits even if the data does
  // not shrink.
  std::string out(ZSTD_compressBound(data.size()), '\0');
  out.resize(ZSTD_compress(out.data(), out.size(), data.data(), data.size(), 3));
  return out;
}

// The server compresses as it likes, asked or not (br and zstd are not asked for): the body is
// the page all the same.
TEST(HttpClient, DecodesEveryContentEncodingAskedForOrNot) {
  const std::string page = "<a href=one.htm>1</a><img src=two.png><a href=three.htm>3</a>";
  struct Row {
    std::string name;
    std::string encoding;
    std::string body;
  };
  const std::vector<Row> rows = {
      {"Gzip", "gzip", Compress(page, ZlibFormat::kGzip)},
      {"XGzip", "x-gzip", Compress(page, ZlibFormat::kGzip)},
      {"Deflate", "deflate", Compress(page, ZlibFormat::kZlib)},
      {"DeflateWithoutZlibHeader", "deflate", Compress(page, ZlibFormat::kRawDeflate)},
      {"Brotli", "br", Brotli(page)},
      {"Zstd", "zstd", Zstd(page)},
      {"GzipTwice", "gzip, gzip", Compress(Compress(page, ZlibFormat::kGzip), ZlibFormat::kGzip)},
      {"Identity", "identity", page},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RawServer server([&](int socket, const std::string&) {
      RawServer::Send(
          socket,
          RawResponse("Content-Type: text/html\r\nContent-Encoding: " + row.encoding + "\r\n",
                      row.body));
    });
    HttpClient client;
    EXPECT_EQ(client.Get(server.Url("/")).body.view(), page);
  }
}

// The body limit counts the decoded bytes: a small compressed body that inflates past it is
// refused like a large one.
TEST(HttpClient, TheBodyLimitBoundsTheDecodedBody) {
  const std::size_t decoded_size = std::size_t{2} << 20;
  const std::string bomb =
      Compress(std::string(std::size_t{1} << 16, '\0'), ZlibFormat::kGzip, decoded_size >> 16);
  ASSERT_LT(bomb.size(), std::size_t{1} << 20);
  RawServer server([&](int socket, const std::string&) {
    RawServer::Send(socket, RawResponse("Content-Encoding: gzip\r\n", bomb));
  });
  HttpClient client;
  client.SetMaxBodyBytes(decoded_size - 1);
  try {
    client.Get(server.Url("/"));
    ADD_FAILURE() << "a body over the limit once decoded was accepted";
  } catch (const DownloadError& e) {
    EXPECT_STREQ(e.what(), "the page is larger than the limit");
  }
  client.SetMaxBodyBytes(decoded_size);
  EXPECT_EQ(client.Get(server.Url("/")).body.size(), decoded_size);
}

// A byte a second is about the idle limit's one byte a second, so that limit cannot be counted
// on to end it: the total limit does.
TEST(HttpClient, TheTotalLimitEndsADripThatNeverStalls) {
  RawServer drip([](int socket, const std::string&) {
    testing_servers::DripUntilClosed(socket, "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n");
  });
  HttpClient client;
  client.SetTotalTimeout(std::chrono::seconds(1));
  try {
    client.Get(drip.Url("/"));
    ADD_FAILURE() << "the drip was downloaded";
  } catch (const DownloadError& e) {
    // libcurl reports a transfer that is too slow under the same "Timeout was reached" code, but
    // with a different detail. The words after the colon are what tell the total limit from the
    // idle one.
    EXPECT_NE(std::string(e.what()).find("Timeout was reached: Operation timed out after"),
              std::string::npos)
        << e.what();
  }
}

// What the pump of a download does while the server holds the response ends the transfer: the
// server sees the connection closed before it answers.
TEST(HttpClient, ThePumpCanEndTheDownloadItWaitsFor) {
  struct Row {
    std::string name;
    std::function<void(HttpClient&)> in_pump;
    std::string error;
  };
  const std::vector<Row> rows = {
      {"Cancel", [](HttpClient& client) { client.Cancel(); }, "the download was cancelled"},
      {"Throw", [](HttpClient&) { throw std::logic_error("the pump failed"); }, "the pump failed"},
  };
  HttpServer later;
  later.server().Get("/later", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("later", "text/html");
  });
  later.Start();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    HeldResponse held(RawResponse("", "held"));
    HttpClient client;
    try {
      client.Get(held.Url("/"), {[&] {
                                   if (held.holding()) row.in_pump(client);
                                 },
                                 kPumpInterval});
      ADD_FAILURE() << "the download ended by itself";
    } catch (const std::exception& e) {
      EXPECT_EQ(e.what(), row.error);
    }
    client.Disconnect();
    EXPECT_TRUE(held.WaitUntilHandled());
    // Only the downloads in progress were ended.
    EXPECT_EQ(client.Get(later.Url("/later"), {[] {}, kPumpInterval}).body.view(), "later");
  }
}

// A download started by the pump of another runs alongside it and ends first; both share the
// client's cookies.
TEST(HttpClient, DownloadsStartedByThePumpRunAlongside) {
  HttpServer server;
  server.server().Get("/inner", [](const httplib::Request&, httplib::Response& r) {
    r.set_header("Set-Cookie", "inner=1; Path=/");
    r.set_content("inner", "text/html");
  });
  server.server().Get("/cookie", [](const httplib::Request& q, httplib::Response& r) {
    r.set_content(q.get_header_value("Cookie"), "text/plain");
  });
  server.Start();
  HeldResponse held(RawResponse("Content-Type: text/html\r\n", "outer"));
  HttpClient client;
  std::string inner;
  const std::string outer(
      client
          .Get(held.Url("/"),
               {[&] {
                  if (!held.holding() || !inner.empty()) return;
                  inner = client.Get(server.Url("/inner"), {[] {}, kPumpInterval}).body.view();
                  held.Release();
                },
                kPumpInterval})
          .body.view());
  EXPECT_EQ(inner, "inner");
  EXPECT_EQ(outer, "outer");
  EXPECT_EQ(client.Get(server.Url("/cookie"), {[] {}, kPumpInterval}).body.view(), "inner=1");
}

TEST(HttpClient, IgnoresProxyVariables) {
  RawServer proxy([](int socket, const std::string&) {
    RawServer::Send(socket, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nproxy");
  });
  RawServer origin([](int socket, const std::string&) {
    RawServer::Send(socket, "HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\norigin");
  });
  const std::string proxy_address = "http://127.0.0.1:" + std::to_string(proxy.port());
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"}) {
    ::setenv(name, proxy_address.c_str(), 1);
  }
  ::unsetenv("no_proxy");
  ::unsetenv("NO_PROXY");
  HttpClient client;
  const std::string body(client.Get(origin.Url("/")).body.view());
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"}) {
    ::unsetenv(name);
  }
  EXPECT_EQ(body, "origin");
  EXPECT_TRUE(proxy.requests().empty());
}

// A real TLS server with a certificate of its own making: the download must refuse it.
TEST(HttpClient, RefusesASelfSignedCertificate) {
  // The process id keeps test processes running at the same time out of each other's directory.
  const auto dir =
      std::filesystem::temp_directory_path() / ("selfsigned-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto certificate = testing_servers::MakeSelfSignedCertificate(dir);
  if (!certificate) {
    // GTEST_SKIP returns from the test, so the directory has to be removed before it.
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "openssl is absent";
  }
  testing_servers::HttpsServer server(certificate->cert.c_str(), certificate->key.c_str());
  server.Start();
  HttpClient client;
  client.SetIdleTimeout(std::chrono::seconds(5));
  try {
    client.Get(server.Url("/"));
    ADD_FAILURE() << "a self-signed certificate was accepted";
  } catch (const DownloadError& e) {
    // Checks the reason too: a refused connection or a timeout would also throw, without proving
    // that the certificate was examined.
    EXPECT_NE(std::string(e.what()).find("certificate"), std::string::npos) << e.what();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace download
