// The real pages: the *.html files of the folder TEST_PAGES (real web pages kept outside the
// repository), sorted by name. A test without them says so through SKIP_FOR_MISSING_DATA:
//
//   const std::vector<test_data::RealPage> pages = test_data::RealPages();
//   if (pages.empty()) SKIP_FOR_MISSING_DATA(test_data::NoRealPages());
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "htmldoc/encoding/encoding.h"
#include "tests/support/missing_data.h"
#include "tests/support/read_file.h"

#ifndef TEST_PAGES
#error "TEST_PAGES names the real pages' folder"
#endif

namespace test_data {

inline std::filesystem::path RealPagesFolder() { return TEST_PAGES; }

// The pages' file names, sorted; none when the folder is absent or cannot be listed.
inline std::vector<std::string> RealPageNames() {
  std::vector<std::string> names;
  std::error_code error;
  for (std::filesystem::directory_iterator it(RealPagesFolder(), error), end; !error && it != end;
       it.increment(error)) {
    std::error_code not_a_file;
    if (it->path().extension() == ".html" && it->is_regular_file(not_a_file)) {
      names.push_back(it->path().filename().string());
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The message of a test that finds no real pages.
inline std::string NoRealPages() {
  return "no real pages (*.html) in " + RealPagesFolder().string();
}

struct RealPage {
  std::string name;   // the file's name, "bbc.html"
  std::string bytes;  // as a server sends them

  // The text as the parser's users make it from a page served as text/html (the encoding its
  // bytes declare or show), the input of the tokenizer and tree builder.
  std::string Text() const { return std::string(htmldoc::DecodeBody(bytes, "text/html").view()); }
};

// Every page, read whole.
inline std::vector<RealPage> RealPages() {
  std::vector<RealPage> pages;
  for (std::string& name : RealPageNames()) {
    std::string bytes = test_files::ReadFile(RealPagesFolder() / name);
    pages.push_back({std::move(name), std::move(bytes)});
  }
  return pages;
}

}  // namespace test_data
