// The cookie jar of --cookie-jar: a file in Netscape's cookie file format, read and written
// here rather than by libcurl, which writes through a symbolic link, truncates before it writes
// and says nothing when writing fails.
#pragma once

#include <string>
#include <vector>

namespace listlinks {

// The cookie lines of a cookie file (each "domain\tflag\tpath\tsecure\texpires\tname\tvalue",
// the domain "#HttpOnly_" prefixed for an HttpOnly cookie); none for a file that does not
// exist. Throws std::runtime_error saying why when the file is a symbolic link, is not a regular
// file, cannot be read or holds lines that are not cookies (so that a mistyped name never has
// another file replaced by a jar).
std::vector<std::string> ReadCookieFile(const std::string& path);

// Replaces the file with a cookie file of these lines: written to a new file in its folder,
// then renamed over it, so that a failed write leaves the old one whole. A symbolic link or
// anything but a regular file there is refused. Throws std::runtime_error saying why.
void WriteCookieFile(const std::string& path, const std::vector<std::string>& lines);

// One jar over a whole run: its cookies as read, and as the downloads have left them.
class CookieJar {
 public:
  explicit CookieJar(std::string path);  // reads it, as ReadCookieFile

  const std::vector<std::string>& read_lines() const { return read_; }

  // Takes what one download client held at its end (what it was given, as the servers changed
  // it): a cookie it changed or added replaces the one of the same domain, path and name; a
  // cookie it was given and no longer holds has been removed. Runs taken one after another
  // each change only what they set.
  void Update(const std::vector<std::string>& held);

  void Save() const { WriteCookieFile(path_, lines_); }

 private:
  std::string path_;
  std::vector<std::string> read_;
  std::vector<std::string> lines_;
};

}  // namespace listlinks
