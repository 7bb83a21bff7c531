// Which shared libraries listlinks maps: libcurl (and the TLS, Kerberos, LDAP and SSH libraries
// behind it) only when it downloads, as the dynamic loader itself reports (LD_DEBUG=files).
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run_listlinks.h"
#include "tests/support/loopback_servers.h"

namespace {

struct Row {
  std::string name;
  std::vector<std::string> arguments;
  bool maps_libcurl;
  int status;
  std::string out;
};

TEST(LoadedLibraries, LibcurlOnlyForADownload) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("listlinks-loaded-libraries-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "one.html").string();
  std::ofstream(file) << "<a href=x>\n";
  testing_servers::HttpServer server;
  server.server().Get("/one.html", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("<a href=x>\n", "text/html");
  });
  server.Start();

  const std::vector<Row> rows = {
      {"File", {file}, false, 0, "x\n"},
      {"StandardInput", {"-"}, false, 0, "x\n"},
      {"FileWithAnAddressAsBase",
       {"--base", "http://127.0.0.1/", "-a", file},
       false,
       0,
       "http://127.0.0.1/x\n"},
      {"Download", {server.Url("/one.html")}, true, 0, "x\n"},
      {"FailedDownload", {server.Url("/missing")}, true, 2, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const listlinks_testing::Result r =
        listlinks_testing::RunListLinks(row.arguments, file, dir, std::nullopt, {"LD_DEBUG=files"});
    EXPECT_EQ(r.status, row.status);
    EXPECT_EQ(r.out, row.out);
    // The loader's trace is on: the C library is always reported.
    ASSERT_NE(r.err.find("file=libc.so.6"), std::string::npos) << r.err.substr(0, 2000);
    const std::size_t libcurl = r.err.find("file=libcurl");
    EXPECT_EQ(libcurl != std::string::npos, row.maps_libcurl)
        << (libcurl != std::string::npos
                ? r.err.substr(libcurl, r.err.find('\n', libcurl) - libcurl)
                : "no libcurl in the loader's trace");
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
