// Output that cannot mislead: a link's controls escaped on a terminal (a pseudo-terminal here)
// and its own bytes into a pipe; --json lines valid UTF-8 whatever the sources' names; a source
// whose run a signal ended named as failed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <simdjson.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "run_listlinks.h"
#include "tests/support/read_file.h"

namespace {

using listlinks_testing::Quote;

// argv for listlinks with the arguments.
std::vector<char*> Argv(std::vector<std::string>& arguments) {
  std::vector<char*> argv{const_cast<char*>(LISTLINKS_PATH)};
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

// Standard output on a pseudo-terminal in raw mode (no CR added to a line's end), standard
// error to /dev/null: what the terminal was sent.
std::string OnTerminal(std::vector<std::string> arguments) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  EXPECT_GE(master, 0);
  EXPECT_EQ(::grantpt(master), 0);
  EXPECT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  EXPECT_GE(terminal, 0);
  termios mode{};
  ::tcgetattr(terminal, &mode);
  ::cfmakeraw(&mode);
  ::tcsetattr(terminal, TCSANOW, &mode);
  std::vector<char*> argv = Argv(arguments);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(terminal, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(terminal);
  // Read until the terminal's last user has closed it (EIO).
  std::string sent;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n > 0) {
      sent.append(buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(master);
  return sent;
}

// Standard output into a pipe.
std::string IntoPipe(const std::vector<std::string>& arguments) {
  std::string command = Quote(LISTLINKS_PATH);
  for (const std::string& a : arguments) command += " " + Quote(a);
  std::FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

class TerminalAndReadersTest : public listlinks_testing::FolderTest {};

TEST_F(TerminalAndReadersTest, ControlsEscapedOnATerminalAndTheLinksOwnBytesIntoAPipe) {
  // ESC, BEL, CSI as C1 (U+009B), DEL; a backslash and other text left alone.
  const std::string page = WriteFile("page.html",
                                     "<meta charset=utf-8><a href=\"x\x1b]0;T\x07\x1b[2J.html\">"
                                     "<a href=\"y\xc2\x9bz\x7f\"><a href=\"ok/\xc3\xa9\\.html\">");
  const std::string raw = "x\x1b]0;T\x07\x1b[2J.html\ny\xc2\x9bz\x7f\nok/\xc3\xa9\\.html\n";
  const std::string shown = "x\\x1b]0;T\\x07\\x1b[2J.html\ny\\xc2\\x9bz\\x7f\nok/\xc3\xa9\\.html\n";
  // A source's name holding ESC is shown escaped too, the tab after it as it is.
  const std::string named = WriteFile("n\x1bm.html", "<a href=\"a\x1b.htm\">");
  const std::string named_shown = (dir_ / "n\\x1bm.html").string() + "\ta\\x1b.htm\n";
  const std::string named_raw = named + "\ta\x1b.htm\n";
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string on_terminal;
    std::string into_pipe;
  } rows[] = {
      {"one source", {page}, shown, raw},
      {"several sources",
       {page, named},
       [&] {
         std::string out;
         for (std::size_t at = 0; at < shown.size();) {
           const std::size_t end = shown.find('\n', at);
           out += page + "\t" + shown.substr(at, end + 1 - at);
           at = end + 1;
         }
         return out + named_shown;
       }(),
       [&] {
         std::string out;
         for (std::size_t at = 0; at < raw.size();) {
           const std::size_t end = raw.find('\n', at);
           out += page + "\t" + raw.substr(at, end + 1 - at);
           at = end + 1;
         }
         return out + named_raw;
       }()},
      // JSON escapes C0 itself; on a terminal DEL and C1 too, as \u escapes of the same values.
      {"--json",
       {"--json", page},
       "{\"url\":\"x\\u001b]0;T\\u0007\\u001b[2J.html\"",
       "{\"url\":\"x\\u001b]0;T\\u0007\\u001b[2J.html\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string terminal = OnTerminal(row.arguments);
    const std::string pipe = IntoPipe(row.arguments);
    if (row.arguments[0] == "--json") {
      EXPECT_TRUE(terminal.starts_with(row.on_terminal)) << terminal;
      EXPECT_NE(terminal.find("\"y\\u009bz\\u007f\""), std::string::npos) << terminal;
      EXPECT_TRUE(pipe.starts_with(row.into_pipe)) << pipe;
      EXPECT_NE(pipe.find("\"y\xc2\x9bz\x7f\""), std::string::npos) << pipe;
    } else {
      EXPECT_EQ(terminal, row.on_terminal);
      EXPECT_EQ(pipe, row.into_pipe);
    }
  }
}

TEST_F(TerminalAndReadersTest, JsonLinesAreUtf8WhateverTheSourcesNames) {
  const struct {
    const char* what;
    std::string name;
    std::string in_json;
  } rows[] = {
      {"a byte that starts nothing", "bad\xffname.html", "bad\xef\xbf\xbdname.html"},
      {"an overlong form", "o\xc0\xafo.html", "o\xef\xbf\xbd\xef\xbf\xbdo.html"},
      {"a surrogate", "s\xed\xa0\x80s.html", "s\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbds.html"},
      {"a cut sequence", "c\xe6\x97.html", "c\xef\xbf\xbd\xef\xbf\xbd.html"},
      {"valid UTF-8", "\xe6\x97\xa5\xe6\x9c\xac.html", "\xe6\x97\xa5\xe6\x9c\xac.html"},
  };
  std::vector<std::string> arguments{"--json"};
  for (const auto& row : rows) arguments.push_back(WriteFile(row.name, "<a href=l.htm>"));
  const listlinks_testing::Result r =
      listlinks_testing::RunListLinks(arguments, WriteFile("stdin", ""), dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  simdjson::dom::parser parser;
  std::size_t lines = 0;
  for (std::size_t at = 0; at < r.out.size(); ++lines) {
    const std::size_t end = r.out.find('\n', at);
    const std::string line = r.out.substr(at, end - at);
    at = end + 1;
    ASSERT_LT(lines, std::size(rows)) << r.out;
    SCOPED_TRACE(rows[lines].what);
    simdjson::dom::object object;
    ASSERT_EQ(parser.parse(line).get(object), simdjson::SUCCESS) << line;
    std::string_view source;
    ASSERT_EQ(object["source"].get(source), simdjson::SUCCESS) << line;
    EXPECT_EQ(source, (dir_ / rows[lines].in_json).string());
  }
  EXPECT_EQ(lines, std::size(rows));
  // The plain lines keep the names' own bytes.
  const listlinks_testing::Result plain = listlinks_testing::RunListLinks(
      {arguments.begin() + 1, arguments.end()}, WriteFile("stdin", ""), dir_);
  EXPECT_NE(plain.out.find(arguments[1] + "\tl.htm\n"), std::string::npos) << plain.out;
}

TEST_F(TerminalAndReadersTest, ASourceWhoseRunASignalEndedIsNamedAndFails) {
  // The first source's run waits on a FIFO; the test kills it there. A sanitized run would
  // report a SIGSEGV itself and exit, instead of ending by it.
  const char* asan_options = std::getenv("ASAN_OPTIONS");
  const std::string options = asan_options != nullptr && *asan_options != '\0'
                                  ? std::string(asan_options) + ":handle_segv=0"
                                  : std::string("handle_segv=0");
  ASSERT_EQ(::setenv("ASAN_OPTIONS", options.c_str(), 1), 0);
  const std::string fifo = (dir_ / "waits.html").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string page = WriteFile("page.html", "<a href=p.htm>");
  const struct {
    const char* what;
    int signal;
  } rows[] = {{"SIGKILL", SIGKILL}, {"SIGSEGV", SIGSEGV}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::vector<std::string> arguments{fifo, page};
    std::vector<char*> argv = Argv(arguments);
    const std::string out = (dir_ / "out").string(), err = (dir_ / "err").string();
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO);
      ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDOUT_FILENO);
      ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), STDERR_FILENO);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    // Opened once the run opens it to read: the run is then listlinks' one child.
    const int writer = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    const std::string children = test_files::ReadFile("/proc/" + std::to_string(pid) + "/task/" +
                                                      std::to_string(pid) + "/children");
    const pid_t run = static_cast<pid_t>(std::stol(children));
    ASSERT_EQ(::kill(run, row.signal), 0);
    ::close(writer);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(test_files::ReadFile(out), page + "\tp.htm\n");
    EXPECT_EQ(test_files::ReadFile(err),
              "listlinks: " + fifo + ": ended by signal " + std::to_string(row.signal) + "\n");
  }
}

}  // namespace
