#include "download/curl_library.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "download/http_client.h"
#include "tests/support/loopback_servers.h"

namespace download {
namespace {

// A library that cannot serve is a DownloadError naming it and saying why.
TEST(CurlLibrary, FailsNamingTheFile) {
  struct Row {
    std::string name;
    std::string file;
    std::string reason;
  };
  for (const Row& row : std::vector<Row>{
           {"Absent", "libcurl-absent.so.4", "libcurl-absent.so.4: cannot open shared object file"},
           // The maths library loads but lacks the first function of the table.
           {"NotLibcurl", "libm.so.6", "undefined symbol: curl_global_init"},
       }) {
    SCOPED_TRACE(row.name);
    try {
      CurlLibrary library(row.file.c_str());
      ADD_FAILURE() << "loaded";
    } catch (const DownloadError& e) {
      const std::string message = e.what();
      EXPECT_EQ(message.rfind("cannot load " + row.file + ": ", 0), 0u) << message;
      EXPECT_NE(message.find(row.reason), std::string::npos) << message;
    }
  }
}

// Clients on several threads making the process's first downloads at once load and initialise
// libcurl once, and all download.
TEST(CurlLibrary, FirstDownloadsOnManyThreads) {
  testing_servers::HttpServer server;
  server.server().Get("/page", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("ok", "text/plain");
  });
  server.Start();
  constexpr int kThreads = 8;
  std::vector<std::string> bodies(kThreads);
  std::vector<const CurlLibrary*> libraries(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      HttpClient client;
      bodies[i] = client.Get(server.Url("/page")).body.view();
      libraries[i] = &CurlLibrary::Get();
    });
  }
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kThreads; ++i) {
    EXPECT_EQ(bodies[i], "ok");
    EXPECT_EQ(libraries[i], libraries[0]);
  }
}

}  // namespace
}  // namespace download
