#include "download/load_document.h"

#include <gtest/gtest.h>

#include "linkcollect/collect_links.h"
#include "tests/support/loopback_servers.h"

namespace download {
namespace {

using testing_servers::HttpServer;

// With the default arguments the links come back as the page writes them. The page address matters
// for the tests that ask for absolute links.
std::string Links(const htmldoc::HTMLDocument& document, std::string_view page_address = "",
                  bool absolute = false) {
  auto list = linkcollect::CollectLinks(
      document, page_address, 0, "BACKGROUND", [&] { return absolute; }, [] {});
  return linkcollect::LinkResultText(list);
}

class LoadHTMLDocumentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto page = [this](const std::string& path, std::string body, std::string type) {
      // Body and type are captured by copy because the handler runs after this lambda's arguments
      // are gone.
      server_.server().Get(path, [body, type](const httplib::Request&, httplib::Response& r) {
        r.set_content(body, type);
      });
    };
    page("/empty", "", "text/html");
    // The explicit length, 19 + 1 + 19 = 39, carries the text past the NUL. Without it the string
    // would end there and the second link would never be sent.
    page("/nul", std::string("<a href=a.htm>a</a>\0<a href=b.htm>b</a>", 39), "text/html");
    // é is E9 in Latin-1 and C3 A9 in UTF-8.
    page("/meta-over-header", "<meta charset=iso-8859-2><a href='\xB1.htm'>",
         "text/html; charset=utf-8");
    page("/bom-over-both", "\xEF\xBB\xBF<meta charset=iso-8859-2><a href='\xC3\xA9.htm'>",
         "text/html; charset=iso-8859-1");
    page("/header", "<a href='\xE9.htm'>", "text/html; charset=iso-8859-1");
    page("/utf8", "<a href='\xC3\xA9.htm'>", "text/html");
    // No charset is declared, and E9 followed by a dot is not valid UTF-8, so the loader has to
    // fall back to a single-byte reading to get é.
    page("/latin1", "<a href='\xE9.htm'>", "text/html");
    page("/a/page.htm", "<a href=x.htm>", "text/html");
    server_.server().Get("/404", [](const httplib::Request&, httplib::Response& r) {
      r.status = 404;
      r.set_content("<a href=x>", "text/html");
    });
    server_.server().Get(R"(/r/(\d+))", [](const httplib::Request& q, httplib::Response& r) {
      const int left = std::stoi(q.matches[1]);
      // Zero redirects once more, so /r/14 takes 15 redirects to reach the page, the most that
      // HttpClient follows.
      if (left == 0) {
        r.set_redirect("/a/page.htm");
      } else {
        r.set_redirect("/r/" + std::to_string(left - 1));
      }
    });
    server_.Start();
  }

  HttpServer server_;
  HttpClient http_;
  int pumped_ = 0;
  Pump pump_{[this] { ++pumped_; }, std::chrono::milliseconds(1)};
};

TEST_F(LoadHTMLDocumentTest, FailedDownloadsLeaveTheDocumentUntouched) {
  for (const std::string& address : {server_.Url("/404"), server_.Url("/missing"), std::string(),
                                     std::string("http://:8080/x.htm")}) {
    htmldoc::HTMLDocument document;
    const std::string initial_mode = document.designMode();
    std::string reason;
    EXPECT_FALSE(LoadHTMLDocument(http_, address, document, pump_, &reason)) << address;
    EXPECT_FALSE(reason.empty());
    EXPECT_EQ(document.designMode(), initial_mode);
    EXPECT_EQ(document.element_count(), 0u);
  }
}

TEST_F(LoadHTMLDocumentTest, PagesAsTheListSeesThem) {
  struct Row {
    std::string path;
    std::string links;
  };
  const std::vector<Row> rows = {
      {"/empty", "リンク情報なし"},
      {"/nul", "a.htm\r\nb.htm\r\n"},
      {"/meta-over-header", "\xC4\x85.htm\r\n"},  // U+0105 in ISO-8859-2
      {"/bom-over-both", "\xC3\xA9.htm\r\n"},
      {"/header", "\xC3\xA9.htm\r\n"},
      {"/utf8", "\xC3\xA9.htm\r\n"},
      {"/latin1", "\xC3\xA9.htm\r\n"},
      {"/r/14", "x.htm\r\n"},
  };
  for (const Row& row : rows) {
    htmldoc::HTMLDocument document;
    ASSERT_TRUE(LoadHTMLDocument(http_, server_.Url(row.path), document, pump_)) << row.path;
    EXPECT_EQ(Links(document), row.links) << row.path;
    EXPECT_EQ(document.readyState(), "complete");
  }
}

// The chain is /r/2, /r/1, /r/0, /a/page.htm. The relative x.htm therefore becomes /r/x.htm;
// resolving against the final address would give /a/x.htm.
TEST_F(LoadHTMLDocumentTest, AbsoluteLinksUseTheTypedAddressNotTheRedirectTarget) {
  htmldoc::HTMLDocument document;
  const std::string typed = server_.Url("/r/2");
  ASSERT_TRUE(LoadHTMLDocument(http_, typed, document, pump_));
  EXPECT_EQ(Links(document, typed, true), server_.Url("/r/x.htm") + "\r\n");
}

}  // namespace
}  // namespace download
