// Two engines, one answer: on every page of the sample site without scripts, pagelinks (the
// WebKit document, AttributeFlags 0) and fetchlinks (our own parser) list the same links, with
// the absolute option off and on. And one engine, two front ends: on the real pages and the
// sample site, the pagelinks window and `listlinks --render` give the same lines with each
// option.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "../listlinks/run_listlinks.h"
#include "../pagelinks/pagelinks_test_support.h"
#include "fetchlinks/form1.h"
#include "htmldoc/encoding/encoding.h"
#include "pagelinks/form1.h"
#include "tests/support/missing_data.h"
#include "tests/support/read_file.h"
#include "tests/support/real_pages.h"
#include "tests/support/test_names.h"
#include "textutil/ascii.h"
#include "weburl/url.h"

namespace {

using gtk_testing::Click;
using gtk_testing::MemoText;

// The windows' option boxes by what they do (their names come from the windows' design, and
// differ between the two).
Gtk::CheckButton& AbsoluteURLBox(fetchlinks::TForm1& window) { return window.CheckBox1; }
Gtk::CheckButton& AbsoluteURLBox(pagelinks::TForm1& window) { return window.CheckBox2; }
Gtk::CheckButton& ExpandedAddressesBox(pagelinks::TForm1& window) { return window.CheckBox1; }

// The site's pages that run no script, as paths below the site, percent-encoded.
std::vector<std::string> StaticPages() {
  std::vector<std::string> pages;
  const std::filesystem::path site = EXAMPLES_SITE;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(site)) {
    if (entry.path().extension() != ".html") continue;
    if (test_files::ReadFile(entry.path()).find("<script") != std::string::npos) continue;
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
      AbsoluteURLBox(browser_lister).set_active(absolute);
      AbsoluteURLBox(download_lister).set_active(absolute);
      browser_lister.Edit1.set_text(server.Url(page));
      download_lister.Edit1.set_text(server.Url(page));
      Click(browser_lister.Button1);
      Click(download_lister.Button1);
      EXPECT_EQ(MemoText(browser_lister.Memo1), MemoText(download_lister.Memo1));
      EXPECT_NE(MemoText(browser_lister.Memo1), "");
    }
  }
}

// The pages the window and the shell are compared on: the real pages ("/real/NAME"), or one
// entry "/real/" that says they are absent, and the sample site's.
std::vector<std::string> RenderedPages() {
  std::vector<std::string> pages;
  for (const std::string& name : test_data::RealPageNames()) pages.push_back("/real/" + name);
  if (pages.empty()) pages.push_back("/real/");
  for (const std::string& page : StaticPages()) pages.push_back("/site" + page);
  return pages;
}

// Serves RenderedPages() and starts the server: the sample site below /site, the real pages
// below /real, changed by `change`. The real pages name other hosts: their policy loads none of
// them, and their hints to look hosts up are made inert.
template <typename Change>
void ServeRenderedPages(pagelinks_testing::PageServer& server, Change change) {
  server.server().set_mount_point("/site", EXAMPLES_SITE);
  server.server().Get(
      "/real/(.+)", [change](const httplib::Request& request, httplib::Response& response) {
        const std::string bytes =
            test_files::ReadFile(test_data::RealPagesFolder() / request.matches[1].str());
        response.set_header("Content-Security-Policy", "default-src 'none'");
        response.set_content(change(testing_servers::WithInertHints(bytes)), "text/html");
      });
  server.Start();
}

// The encoding a page of RenderedPages() writes its queries in, as its bytes decide it (the server
// names none).
std::unique_ptr<weburl::QueryEncoding> PageQueryEncoding(const std::string& page) {
  std::filesystem::path file;
  if (page.starts_with("/real/")) {
    file = test_data::RealPagesFolder() / page.substr(6);
  } else {
    std::string path;  // below /site/, percent-decoded
    for (std::size_t i = 6; i < page.size(); ++i) {
      if (page[i] == '%' && i + 2 < page.size()) {
        path += static_cast<char>(std::stoi(page.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        path += page[i];
      }
    }
    file = std::filesystem::path(EXAMPLES_SITE) / path;
  }
  return htmldoc::QueryEncodingFor(
      htmldoc::DetermineEncoding(test_files::ReadFile(file), "text/html"));
}

class WindowAndShellTest : public ::testing::TestWithParam<std::string> {};

TEST_P(WindowAndShellTest, GiveTheSameLines) {
  if (GetParam() == "/real/") SKIP_FOR_MISSING_DATA(test_data::NoRealPages());
  pagelinks_testing::PageServer server;
  ServeRenderedPages(server, [](std::string page) { return page; });
  const std::string address = server.Url(GetParam());
  const std::unique_ptr<weburl::QueryEncoding> encoding = PageQueryEncoding(GetParam());
  pagelinks::TForm1 window;
  window.present();
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("window-and-shell-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const bool expand : {false, true}) {
    for (const bool absolute : {false, true}) {
      SCOPED_TRACE(std::string(expand ? "expanded" : "as written") +
                   (absolute ? ", absolute" : ""));
      ExpandedAddressesBox(window).set_active(expand);
      AbsoluteURLBox(window).set_active(absolute);
      window.Edit1.set_text(address);
      Click(window.Button1);
      std::string memo = MemoText(window.Memo1);
      std::vector<std::string> arguments = {"--render"};
      if (expand) arguments.push_back("--expand");
      if (absolute) arguments.push_back("-a");
      arguments.push_back(address);
      const listlinks_testing::Result shell =
          listlinks_testing::RunListLinks(arguments, "/dev/null", dir);
      if (memo == "リンク情報なし") {
        EXPECT_EQ(shell.status, 1);
        EXPECT_EQ(shell.err, "リンク情報なし\n");
        continue;
      }
      EXPECT_EQ(shell.status, 0) << shell.err;
      // The shell writes absolute links as the URL Standard's serializer writes them (a space
      // as %20, "http://h" as "http://h/", the query in the page's encoding), the window as
      // AbsoluteURL gives them; the repeats go after that.
      std::string lines;
      std::set<std::string> seen;
      for (std::size_t at = 0; at < memo.size();) {
        std::size_t end = memo.find("\r\n", at);
        if (end == std::string::npos) end = memo.size();
        std::string line = memo.substr(at, end - at);
        if (absolute) line = weburl::Resolve(line, nullptr, encoding.get()).value_or(line);
        if (seen.insert(line).second) lines += line + "\n";
        at = end + 2;
      }
      EXPECT_EQ(shell.out, lines);
    }
  }
  std::filesystem::remove_all(dir);
}

// The static listing and the browser's, both from listlinks, agree on every page that runs no
// script, with each option set: the seven kinds and every kind, the addresses as written and as
// each engine expands them (--expand: ours by the URL Standard against the page's address and
// its <base href>, the browser's by its own). The real pages' <noscript> is renamed, as a browser
// runs with scripts and our parser without: the elements in one are text in the other. The
// refreshes that were inside are made inert too: live, they would send the browser to the page
// again meanwhile, or to another host.
class StaticAndRenderedTest : public ::testing::TestWithParam<std::string> {};

std::string WithoutNoscript(std::string page) {
  for (std::size_t at = 0;
       (at = textutil::FindIgnoringAsciiCase(page, "noscript", at)) != std::string::npos;) {
    page.replace(at, 8, "nonscript");
  }
  for (std::size_t at = 0;
       (at = textutil::FindIgnoringAsciiCase(page, "http-equiv", at)) != std::string::npos;) {
    at += 10;
    const std::size_t refresh = textutil::FindIgnoringAsciiCase(page, "refresh", at);
    if (refresh != std::string::npos && refresh - at <= 3) page[refresh] = 'x';
  }
  return page;
}

TEST_P(StaticAndRenderedTest, GiveTheSameLines) {
  if (GetParam() == "/real/") SKIP_FOR_MISSING_DATA(test_data::NoRealPages());
  pagelinks_testing::PageServer server;
  ServeRenderedPages(server, WithoutNoscript);
  const std::string address = server.Url(GetParam());
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("static-and-rendered-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  for (const bool all_kinds : {false, true}) {
    for (const bool expand : {false, true}) {
      for (const bool absolute : {false, true}) {
        SCOPED_TRACE(std::string(all_kinds ? "every kind, " : "") +
                     (expand ? "expanded" : "as written") + (absolute ? ", absolute" : ""));
        std::vector<std::string> options;
        if (all_kinds) options.push_back("--kinds=all");
        if (expand) options.push_back("--expand");
        if (absolute) options.push_back("-a");
        options.push_back(address);
        const listlinks_testing::Result listed =
            listlinks_testing::RunListLinks(options, "/dev/null", dir);
        options.insert(options.begin(), {"--render", "--settle", "0", "--settle-max", "0"});
        const listlinks_testing::Result rendered =
            listlinks_testing::RunListLinks(options, "/dev/null", dir);
        EXPECT_EQ(listed.status, rendered.status) << listed.err << rendered.err;
        EXPECT_EQ(listed.out, rendered.out);
      }
    }
  }
  std::filesystem::remove_all(dir);
}

// The sample site's pages hold what the two must agree on beyond agreeing: CSS addresses on the
// Shift_JIS page (news/shift_jis.html) take their queries in UTF-8 in both, as the browser fetches
// them; media.html's ping, feImage, image-set() and ignored @imports are the other kinds'.
TEST(StaticAndRenderedCssTest, CssQueriesAreInUtf8OnAShiftJisPage) {
  pagelinks_testing::PageServer server;
  ServeRenderedPages(server, WithoutNoscript);
  const std::string address = server.Url("/site/news/shift_jis.html");
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("css-queries-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::vector<std::string> expected = {
      server.Url("/site/images/bg.png?%E6%97%A5=%E4%BA%8C"),             // <style>
      server.Url("/site/images/logo.png?%E8%83%8C%E6%99%AF=%E6%97%A5"),  // a style attribute
      server.Url("/site/images/logo.png?alt=%83%8D%83S"),  // an <img>: the page's encoding
  };
  for (const bool render : {false, true}) {
    for (const char* option : {"--expand", "-a"}) {
      SCOPED_TRACE(std::string(render ? "rendered, " : "static, ") + option);
      std::vector<std::string> options = {"--kinds=all", option, address};
      if (render)
        options.insert(options.begin(), {"--render", "--settle", "0", "--settle-max", "0"});
      const listlinks_testing::Result listed =
          listlinks_testing::RunListLinks(options, "/dev/null", dir);
      EXPECT_EQ(listed.status, 0) << listed.err;
      for (const std::string& line : expected) {
        EXPECT_NE(listed.out.find(line + "\n"), std::string::npos) << line << "\n" << listed.out;
      }
    }
  }
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Pages, StaticAndRenderedTest, ::testing::ValuesIn(RenderedPages()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return test_names::CaseName(info.index, {info.param});
                         });

INSTANTIATE_TEST_SUITE_P(Pages, WindowAndShellTest, ::testing::ValuesIn(RenderedPages()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           return test_names::CaseName(info.index, {info.param});
                         });

}  // namespace
