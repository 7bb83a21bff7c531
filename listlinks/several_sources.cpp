#include "listlinks/several_sources.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "linkcollect/collect_links.h"
#include "listlinks/cookie_jar.h"
#include "listlinks/held_signals.h"
#include "listlinks/link_output.h"
#include "listlinks/terminal_text.h"
#include "textutil/ascii.h"
#include "textutil/json.h"
#include "textutil/utf8.h"

namespace listlinks {
namespace {

// One source's run: its process, the read ends of its output and error pipes, and what came
// through them.
struct SourceRun {
  std::string source;
  pid_t pid = -1;
  int out = -1;
  int err = -1;
  std::string out_text;
  std::string err_text;
  int status = kFailure;
  int signal = 0;  // the signal that ended the run, if one did
  bool ended = false;
  std::string cookies_handed;  // kCookiesHandedTo=FILE, with a jar
};

// The folder where the runs hand their cookies over, $TMPDIR/listlinks-cookies-XXXXXX (made
// by mkdtemp: this user's alone), removed with the files in it.
class HandedCookies {
 public:
  HandedCookies() {
    const char* tmp = std::getenv("TMPDIR");
    path_ =
        std::string(tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp") + "/listlinks-cookies-XXXXXX";
    if (::mkdtemp(path_.data()) == nullptr) {
      throw std::runtime_error("cannot make a folder for the cookies: " +
                               std::string(std::strerror(errno)));
    }
  }
  ~HandedCookies() { Remove(); }
  HandedCookies(const HandedCookies&) = delete;
  HandedCookies& operator=(const HandedCookies&) = delete;

  std::string File(std::size_t run) const { return path_ + "/" + std::to_string(run); }

  void Remove() {
    if (path_.empty()) return;
    for (std::size_t run = 0; run < files_; ++run) ::unlink(File(run).c_str());
    ::rmdir(path_.c_str());
    path_.clear();
  }

  void set_files(std::size_t n) { files_ = n; }

 private:
  std::string path_;
  std::size_t files_ = 0;
};

void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Starts this program with the options and the one source, with the signal mask the program
// was given; false, with the reason in the run's error text, when it cannot. The run ends as on
// SIGTERM when this process ends, however it ends (SIGKILL too).
bool Start(const Options& options, const HeldSignals& signals, SourceRun& run) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    run.err_text = std::strerror(errno);
    return false;
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    run.err_text = std::strerror(errno);
    ::close(out[0]);
    ::close(out[1]);
    return false;
  }
  std::vector<std::string> arguments{"listlinks"};
  arguments.insert(arguments.end(), options.passed_on.begin(), options.passed_on.end());
  arguments.push_back("--");
  arguments.push_back(run.source);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  const pid_t self = ::getpid();
  run.pid = ::fork();
  if (run.pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != self) ::_exit(kFailure);
    ::sigprocmask(SIG_SETMASK, &signals.previous(), nullptr);
    if (!run.cookies_handed.empty()) ::putenv(run.cookies_handed.data());
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::execv("/proc/self/exe", argv.data());
    ::_exit(kFailure);
  }
  const int spawned = run.pid < 0 ? errno : 0;
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    ::close(out[0]);
    ::close(err[0]);
    run.err_text = std::strerror(spawned);
    return false;
  }
  run.out = out[0];
  run.err = err[0];
  return true;
}

// Reads what is there; closes the pipe at its end.
void Drain(int& fd, std::string& text) {
  char buffer[65536];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n > 0) {
    text.append(buffer, static_cast<std::size_t>(n));
  } else if (n == 0 || errno != EINTR) {
    Close(fd);
  }
}

void Reap(SourceRun& run) {
  int wait_status = 0;
  while (::waitpid(run.pid, &wait_status, 0) < 0 && errno == EINTR) {
  }
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : kFailure;
  run.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
  run.ended = true;
}

// The held signals as a descriptor that poll can wait on.
struct SignalDescriptor {
  explicit SignalDescriptor(const HeldSignals& signals)
      : fd(::signalfd(-1, &signals.held(), SFD_CLOEXEC)) {}
  ~SignalDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  SignalDescriptor(const SignalDescriptor&) = delete;
  SignalDescriptor& operator=(const SignalDescriptor&) = delete;
  const int fd;
};

// Ends the runs still going, each as on SIGTERM, and waits for them.
void EndRuns(std::vector<SourceRun>& runs) {
  for (SourceRun& run : runs) {
    if (run.pid > 0 && !run.ended) ::kill(run.pid, SIGTERM);
  }
  for (SourceRun& run : runs) {
    if (run.pid > 0 && !run.ended) Reap(run);
  }
}

// Writes a run's lines after its source and a tab (its JSON objects with a "source" member
// last), and its messages (and the signal that ended it, if one did); false when output is lost.
bool Report(const SourceRun& run, bool json) {
  std::string out;
  out.reserve(run.out_text.size() + run.out_text.size() / 8);
  // A terminal shows the controls of a link or a source's name escaped.
  const bool terminal = OutputIsTerminal();
  const std::string shown_source = terminal ? ShownOnTerminal(run.source) : std::string();
  std::string source_member;
  if (json) {
    source_member = ",\"source\":";
    // JSON readers take UTF-8 alone: a name's other bytes are shown as U+FFFD.
    textutil::AppendJsonString(source_member, textutil::ValidUtf8(run.source));
    source_member += "}";
  }
  for (std::size_t at = 0; at < run.out_text.size();) {
    std::size_t end = run.out_text.find('\n', at);
    if (end == std::string::npos) end = run.out_text.size();
    if (json && end > at && run.out_text[end - 1] == '}') {
      out.append(run.out_text, at, end - 1 - at).append(source_member).append("\n");
    } else {
      const std::string_view line(run.out_text.data() + at, end - at);
      if (terminal) {
        out.append(shown_source).append("\t").append(ShownOnTerminal(line)).append("\n");
      } else {
        out.append(run.source).append("\t").append(line).append("\n");
      }
    }
    at = end + 1;
  }
  if (terminal && json) out = JsonShownOnTerminal(out);
  for (std::size_t at = 0; at < run.err_text.size();) {
    std::size_t end = run.err_text.find('\n', at);
    if (end == std::string::npos) end = run.err_text.size();
    const std::string_view line(run.err_text.data() + at, end - at);
    Complain(line == linkcollect::kNoLinksMessage
                 ? "listlinks: " + ShownSource(run.source) + ": " + std::string(line)
                 : std::string(line));
    at = end + 1;
  }
  if (run.signal != 0) {
    Complain("listlinks: " + ShownSource(run.source) + ": ended by signal " +
             std::to_string(run.signal));
  }
  return out.empty() || WriteOut(out);
}

}  // namespace

bool ReadSourceList(const std::string& file, std::vector<std::string>& sources,
                    std::string& reason) {
  // Through stdio, as the rest of listlinks: iostreams would cost every run their start-up.
  std::FILE* in = file == "-" ? stdin : std::fopen(file.c_str(), "r");
  if (in == nullptr) {
    reason = std::strerror(errno);
    return false;
  }
  char* line = nullptr;
  std::size_t room = 0;
  for (ssize_t n; (n = ::getline(&line, &room, in)) >= 0;) {
    // As wget's -i: white space around a name is not part of it; blank lines and # comments
    // name nothing.
    const std::string_view text =
        textutil::TrimAsciiWhitespace(std::string_view(line, static_cast<std::size_t>(n)));
    if (!text.empty() && !text.starts_with('#')) sources.emplace_back(text);
  }
  std::free(line);
  const bool failed = std::ferror(in) != 0;
  if (failed) reason = std::strerror(errno);
  if (in != stdin) std::fclose(in);
  return !failed;
}

int ListSeveralSources(const Options& options, const std::vector<std::string>& sources) {
  // SIGINT, SIGTERM and SIGHUP end the runs going (each ends its own processes and files as on
  // SIGTERM), then this process.
  const HeldSignals signals;
  const SignalDescriptor taken_signals(signals);
  const int signal_fd = taken_signals.fd;
  std::vector<SourceRun> runs(sources.size());
  for (std::size_t i = 0; i < sources.size(); ++i) runs[i].source = sources[i];
  // Read first: a jar that cannot be one fails before any run.
  std::optional<CookieJar> jar;
  std::optional<HandedCookies> handed;
  if (options.cookie_jar) {
    jar.emplace(*options.cookie_jar);
    handed.emplace();
    handed->set_files(runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
      runs[i].cookies_handed = std::string(kCookiesHandedTo) + "=" + handed->File(i);
    }
  }
  std::size_t next_to_start = 0, next_to_report = 0, running = 0;
  bool links = false, failed = false;
  while (next_to_report < runs.size()) {
    while (running < static_cast<std::size_t>(options.jobs) && next_to_start < runs.size()) {
      SourceRun& run = runs[next_to_start++];
      if (Start(options, signals, run)) {
        ++running;
      } else {
        run.err_text = "listlinks: cannot list " + ShownSource(run.source) + ": " + run.err_text;
        run.ended = true;
      }
    }
    while (next_to_report < runs.size() && runs[next_to_report].ended) {
      const SourceRun& run = runs[next_to_report++];
      links = links || run.status == kLinksFound;
      failed = failed || (run.status != kLinksFound && run.status != kNoLinks);
      if (!Report(run, options.json)) {
        // The reader has gone: the runs still going are ended, and so is this one.
        EndRuns(runs);
        return kFailure;
      }
    }
    if (running == 0) continue;

    std::vector<pollfd> fds;
    std::vector<std::pair<SourceRun*, bool>> owners;  // the run, and whether it is its output
    if (signal_fd >= 0) {
      fds.push_back({signal_fd, POLLIN, 0});
      owners.push_back({nullptr, false});
    }
    for (SourceRun& run : runs) {
      if (run.out >= 0) {
        fds.push_back({run.out, POLLIN, 0});
        owners.push_back({&run, true});
      }
      if (run.err >= 0) {
        fds.push_back({run.err, POLLIN, 0});
        owners.push_back({&run, false});
      }
    }
    if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
      Complain(std::string("listlinks: ") + std::strerror(errno));
      return kFailure;
    }
    for (std::size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      auto [run, is_output] = owners[i];
      if (run == nullptr) {
        signalfd_siginfo taken{};
        if (::read(signal_fd, &taken, sizeof taken) != sizeof taken) continue;
        EndRuns(runs);
        if (handed) handed->Remove();
        HeldSignals::Raise(static_cast<int>(taken.ssi_signo));
      }
      if (is_output) {
        Drain(run->out, run->out_text);
      } else {
        Drain(run->err, run->err_text);
      }
      if (run->out < 0 && run->err < 0 && !run->ended) {
        Reap(*run);
        --running;
      }
    }
  }
  if (jar) {
    // In source order: where two runs set the same cookie, the later source's is kept.
    try {
      for (std::size_t i = 0; i < runs.size(); ++i) {
        // A run that downloaded nothing (a file, or one that failed first) handed nothing.
        const std::string file = handed->File(i);
        if (::access(file.c_str(), F_OK) == 0) jar->Update(ReadCookieFile(file));
      }
      jar->Save();
    } catch (const std::exception& e) {
      Complain(std::string("listlinks: ") + e.what());
      failed = true;
    }
  }
  return failed ? kFailure : links ? kLinksFound : kNoLinks;
}

}  // namespace listlinks
