// The folder of one listlinks-render run, $TMPDIR/listlinks-render-XXXXXX (this user's alone):
// its display's key, the display's number, and the runtime folder the browser's processes use
// (XDG_RUNTIME_DIR, where WebKit keeps its sandbox's files). The run holds a lock on the folder
// for as long as it lives, so that a later run knows the folder of one that was killed (SIGKILL
// leaves it) and removes it, with the socket of its display when no server listens there any
// more.
#pragma once

#include <string>

namespace listlinks {

class RunFolder {
 public:
  // Removes the folders of runs that have ended without removing theirs, then makes and locks
  // this run's. Throws std::runtime_error saying why it could not.
  RunFolder();
  // Removes the folder and all in it.
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::string& path() const { return path_; }

  // Records the run's display, ":N" served by the process server, for a later run to clean up
  // after (see RemoveStaleRuns).
  void RecordDisplay(const std::string& name, int server) const;

  // The folders of this user's ended runs in the folder of temporary files, removed; the socket
  // and lock file of an ended run's display too, when no server holds that display any more.
  static void RemoveStaleRuns();

 private:
  std::string path_;
  int lock_ = -1;
};

}  // namespace listlinks
