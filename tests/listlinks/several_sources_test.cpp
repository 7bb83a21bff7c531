// Several sources in one call: the lines in the order of the sources, each after its source and
// a tab; grep's exit status; a failed source said on standard error while the others are listed.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "run_listlinks.h"
#include "tests/support/loopback_servers.h"

namespace {

using listlinks_testing::Result;

// Sets up sources of different kinds, two pages from a loopback server and files in the test's
// folder, then runs listlinks over mixes of them and compares standard output, standard error and
// exit status with exact texts. SetUp fills the member strings that the tests build their
// arguments and expected lines from. Runs in a test share one folder, and each overwrites the last
// one's "stdin", "out" and "err" there, so they go one after another.
class SeveralSourcesTest : public listlinks_testing::FolderTest {
 protected:
  void SetUp() override {
    // Must come first: it makes dir_, which WriteFile and the paths below need.
    FolderTest::SetUp();
    // The first page is held a while, so that with several jobs the later ones end first.
    server_.server().Get("/held.htm", [](const httplib::Request&, httplib::Response& r) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      r.set_content("<a href=h1.htm><a href=h2.htm>", "text/html");
    });
    server_.server().Get("/quick.htm", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<img src=q.png>", "text/html");
    });
    server_.Start();
    links_ = WriteFile("links.html", "<a href=f.htm>");
    none_ = WriteFile("none.html", "<p>no link");
    // Only a path: the file is never created, so reading it gives "No such file or directory".
    missing_ = (dir_ / "missing.html").string();
  }

  Result Run(const std::vector<std::string>& arguments, const std::string& input = "") {
    return listlinks_testing::RunListLinks(arguments, WriteFile("stdin", input), dir_);
  }

  testing_servers::HttpServer server_;
  std::string links_, none_, missing_;
};

TEST_F(SeveralSourcesTest, LinesInTheOrderOfTheSourcesWithGrepsExitStatus) {
  const std::string held = server_.Url("/held.htm");
  const std::string quick = server_.Url("/quick.htm");
  // Shared by three of the rows below: a source without links or one that fails adds nothing to
  // standard output, only a line to standard error.
  const std::string listed =
      held + "\th1.htm\n" + held + "\th2.htm\n" + links_ + "\tf.htm\n" + quick + "\tq.png\n";
  // The status is 0 when a source had links, 1 when none had, and 2 when one failed, even though
  // the others' links are still listed.
  const struct {
    const char* what;
    std::vector<std::string> sources;
    int status;
    std::string out;
    std::string err;
  } rows[] = {
      {"all with links", {held, links_, quick}, 0, listed, ""},
      {"one without links among them",
       {held, none_, links_, quick},
       0,
       listed,
       "listlinks: " + none_ + ": リンク情報なし\n"},
      {"none with links",
       {none_, none_},
       1,
       "",
       "listlinks: " + none_ + ": リンク情報なし\nlistlinks: " + none_ + ": リンク情報なし\n"},
      {"a failed source among them",
       {held, missing_, links_, quick},
       2,
       listed,
       "listlinks: cannot read " + missing_ + ": No such file or directory\n"},
  };
  for (const auto& row : rows) {
    // One job and four must give the same bytes, on standard error too.
    for (const char* jobs : {"1", "4"}) {
      SCOPED_TRACE(std::string(row.what) + ", --jobs " + jobs);
      std::vector<std::string> arguments = {"--jobs", jobs};
      arguments.insert(arguments.end(), row.sources.begin(), row.sources.end());
      const Result r = Run(arguments);
      EXPECT_EQ(r.status, row.status);
      EXPECT_EQ(r.out, row.out);
      EXPECT_EQ(r.err, row.err);
    }
  }
}

TEST_F(SeveralSourcesTest, AnInputFileOfSourcesAndTheOptionsForEach) {
  const std::string list =
      WriteFile("list.txt", links_ + "\n\n" + server_.Url("/quick.htm") + "\r\n");
  const std::string expected = links_ + "\tfile://" + links_.substr(0, links_.rfind('/')) +
                               "/f.htm\n" + server_.Url("/quick.htm") + "\t" +
                               server_.Url("/q.png") + "\n";
  Result r = Run({"-a", "--input-file", list});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  // From standard input, with another source beside them.
  r = Run({"--input-file=-", "-a", none_}, links_ + "\n" + server_.Url("/quick.htm") + "\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.err, "listlinks: " + none_ + ": リンク情報なし\n");
  // Standard input as a source among others.
  r = Run({none_, "-"}, "<a href=from-stdin.htm>");
  EXPECT_EQ(r.out, "-\tfrom-stdin.htm\n");

  // A missing list, a job count of 0 or 65, standard input claimed twice, and --render with two
  // sources. Nothing is listed, even where links_ could have been read.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--input-file", (dir_ / "no-list.txt").string()},
           {"--jobs", "0", links_, none_},
           {"--jobs", "65", links_, none_},
           {"-", "-"},
           {"--input-file", "-", "-"},
           {"--render", links_, server_.Url("/quick.htm")},
       }) {
    r = Run(bad);
    EXPECT_EQ(r.status, 2) << bad[0] << " " << bad[1];
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
}

}  // namespace

namespace {

TEST_F(SeveralSourcesTest, InputFileLinesAreTrimmedAndBlankAndCommentLinesSkipped) {
  // A file whose name has spaces around it is still named as an argument.
  const std::string padded = WriteFile(" padded.html ", "<a href=p.htm>");
  // A source from a list is named before its links even when it is the only one.
  const std::string listed = links_ + "\tf.htm\n";
  // A source listed twice is read twice. The commented-out line names a missing file, so taking it
  // for a source would turn the status into 2.
  const struct {
    const char* what;
    std::string list;
    std::string out;
  } rows[] = {
      {"padded with spaces and tabs", "  " + links_ + " \t\n", listed},
      {"CR LF line ends and a last line without one", links_ + "\r\n" + links_, listed + listed},
      {"blank and white-space lines", "\n \t \n" + links_ + "\n\n", listed},
      {"comments, also after white space", "# pages\n  # " + missing_ + "\n" + links_ + "\n",
       listed},
      {"a # inside a name is part of it", links_ + "#x\n", ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const Result r = Run({"--input-file", WriteFile("list.txt", row.list)});
    EXPECT_EQ(r.out, row.out);
    // Only the last row expects no output: its name, with #x at the end, is that of no file.
    EXPECT_EQ(r.status, row.out.empty() ? 2 : 0) << r.err;
  }
  const Result r = Run({padded, links_});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, padded + "\tp.htm\n" + listed);
}

}  // namespace
