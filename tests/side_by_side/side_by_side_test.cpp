// Two engines, one answer: on every page of the sample site without scripts, pagelinks (the
// WebKit document, AttributeFlags 0) and fetchlinks (our own parser) list the same links, with
// the absolute option off and on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fetchlinks/form1.h"
#include "pagelinks/form1.h"
#include "tests/pagelinks/pagelinks_test_support.h"

namespace {

using gtk_testing::Click;
using gtk_testing::MemoText;

// The site's pages that run no script, as paths below the site, percent-encoded.
std::vector<std::string> StaticPages() {
  std::vector<std::string> pages;
  const std::filesystem::path site = EXAMPLES_SITE;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(site)) {
    if (entry.path().extension() != ".html") continue;
    std::ifstream file(entry.path());
    std::stringstream text;
    text << file.rdbuf();
    if (text.str().find("<script") != std::string::npos) continue;
    std::string path;
    for (unsigned char c : std::filesystem::relative(entry.path(), site).generic_string()) {
      static const char kHex[] = "0123456789ABCDEF";
      if (c < 0x80) {
        path += static_cast<char>(c);
      } else {
        path += '%';
        path += kHex[c >> 4];
        path += kHex[c & 15];
      }
    }
    pages.push_back("/" + path);
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

TEST(SideBySideTest, BothEnginesListTheSameLinksOnEveryStaticPage) {
  pagelinks_testing::PageServer server;
  server.server().set_mount_point("/", EXAMPLES_SITE);
  server.Start();
  const std::vector<std::string> pages = StaticPages();
  ASSERT_GE(pages.size(), 5u);
  pagelinks::TForm1 browser_lister;
  fetchlinks::TForm1 download_lister;
  browser_lister.present();
  download_lister.present();
  for (const std::string& page : pages) {
    for (const bool absolute : {false, true}) {
      SCOPED_TRACE(page + (absolute ? " absolute" : ""));
      browser_lister.CheckBox2.set_active(absolute);
      download_lister.CheckBox1.set_active(absolute);
      browser_lister.Edit1.set_text(server.Url(page));
      download_lister.Edit1.set_text(server.Url(page));
      Click(browser_lister.Button1);
      Click(download_lister.Button1);
      EXPECT_EQ(MemoText(browser_lister.Memo1), MemoText(download_lister.Memo1));
      EXPECT_NE(MemoText(browser_lister.Memo1), "");
    }
  }
}

}  // namespace
