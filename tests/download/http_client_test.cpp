#include "download/http_client.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "tests/support/loopback_servers.h"

namespace download {
namespace {

using testing_servers::HttpServer;
using testing_servers::RawServer;

// Waits until the client closes the connection, answering nothing.
void Stall(int socket, const std::string&) {
  char buffer[256];
  while (::recv(socket, buffer, sizeof buffer, 0) > 0) {
  }
}

TEST(HttpClient, SendsExactlyTheRequestHeaders) {
  RawServer server([](int socket, const std::string&) {
    RawServer::Send(socket, "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  });
  HttpClient client;
  EXPECT_EQ(client.Get(server.Url("/dir/page.htm?q=1")), "ok");
  const std::string port = std::to_string(server.port());
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0],
            "GET /dir/page.htm?q=1 HTTP/1.1\r\n"
            "Host: 127.0.0.1:" +
                port +
                "\r\n"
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
  EXPECT_EQ(client.Get(server.Url("/r/14")), "final");
  EXPECT_EQ(client.Get(server.Url("/r/15")), "final");
  EXPECT_THROW(client.Get(server.Url("/r/16")), DownloadError);
  client.SetHandleRedirects(false);
  EXPECT_THROW(client.Get(server.Url("/r/1")), DownloadError);
}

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
  const int closed_port = testing_servers::FreeLoopbackPort();
  const std::vector<std::string> addresses = {
      server.Url("/404"),
      server.Url("/500"),
      server.Url("/to-file"),
      server.Url("/no-location"),
      "http://127.0.0.1:" + std::to_string(closed_port) + "/",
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
    client.Disconnect();
  }
}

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
  RawServer stalled(Stall);
  RawServer headers_then_stall([](int socket, const std::string& head) {
    RawServer::Send(socket, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nabc");
    Stall(socket, head);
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
  EXPECT_EQ(client.Get(large.Url("/")).size(), 64u * 0x1000);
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
  const std::string body = client.Get(origin.Url("/"));
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "ALL_PROXY", "all_proxy"}) {
    ::unsetenv(name);
  }
  EXPECT_EQ(body, "origin");
  EXPECT_TRUE(proxy.requests().empty());
}

// A real TLS server with a certificate of its own making: the download must refuse it.
TEST(HttpClient, RefusesASelfSignedCertificate) {
  if (std::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl is absent";
  const auto dir =
      std::filesystem::temp_directory_path() / ("selfsigned-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string key = (dir / "key.pem").string();
  const std::string cert = (dir / "cert.pem").string();
  ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -days 1 "
                         "-keyout " +
                         key + " -out " + cert + " >/dev/null 2>&1")
                            .c_str()),
            0);
  const int port = testing_servers::FreeLoopbackPort();
  const std::string accept = "127.0.0.1:" + std::to_string(port);
  testing_servers::ChildProcess tls_server(
      {"openssl", "s_server", "-quiet", "-www", "-accept", accept, "-key", key, "-cert", cert});
  ASSERT_TRUE(testing_servers::WaitUntilListening(port));
  HttpClient client;
  client.SetIdleTimeout(std::chrono::seconds(5));
  try {
    client.Get("https://" + accept + "/");
    ADD_FAILURE() << "a self-signed certificate was accepted";
  } catch (const DownloadError& e) {
    EXPECT_NE(std::string(e.what()).find("certificate"), std::string::npos) << e.what();
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace download
