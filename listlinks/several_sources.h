// Several sources in one call: each is listed by a run of this program of its own (one page a
// process, as a single source is), up to a number at once, and their results are written in the
// order of the sources.
#pragma once

#include <string>
#include <vector>

#include "listlinks/options.h"

namespace listlinks {

// With a cookie jar, each run of a source writes what its client held to the file this
// environment variable names, and the run of them all merges those in source order and writes
// the jar once (two runs writing it would each lose the other's cookies).
inline constexpr const char* kCookiesHandedTo = "LISTLINKS_COOKIES_HANDED_TO";

// The sources of an --input-file: one a line, blank lines passed over, from standard input for
// "-". False, with the reason, when the file cannot be read.
bool ReadSourceList(const std::string& file, std::vector<std::string>& sources,
                    std::string& reason);

// Lists each source by this program (/proc/self/exe) run with options.passed_on and the source,
// options.jobs at once. Each line of a run's output is written after its source and a tab, as
// grep names the file; a run's messages go to standard error as they are, its no-links message
// after "listlinks: SOURCE: ". The exit status is grep's: kFailure when any source failed (the
// others still listed), else kLinksFound when one had links, else kNoLinks.
int ListSeveralSources(const Options& options, const std::vector<std::string>& sources);

}  // namespace listlinks
