// What listlinks and its helper programs write: the list on standard output, messages on
// standard error, and the exit status.
#pragma once

#include <string>
#include <string_view>

#include "linkcollect/link_list.h"
#include "weburl/url.h"

namespace listlinks {

inline constexpr int kLinksFound = 0;
inline constexpr int kNoLinks = 1;
inline constexpr int kFailure = 2;

// Writes a message line to standard error. Through stdio, not iostreams: a run that starts the
// streams' machinery pays for it on every page.
void Complain(const std::string& message);

// From here on Complain writes to the descriptor instead: listlinks-render keeps its own messages
// on a copy of standard error, and gives the libraries it runs on and the browser's processes
// /dev/null as theirs.
void SendMessagesTo(int fd);

// A source (an address, a file's name) as messages show it: one of more than kShownSourceLength
// characters is cut there and ends in "…".
inline constexpr std::size_t kShownSourceLength = 200;
std::string ShownSource(std::string_view source);

// Writes the text to standard output; false, with the reason on standard error, when any of it
// is lost (a full disk, a closed pipe with SIGPIPE ignored).
bool WriteOut(std::string_view text);

// Writes the list without repeats, one link a line, and gives the exit status: kNoLinks (with
// the no-links message on standard error) for an empty list, kFailure when output is lost. With
// as_urls (absolute links), each that parses as a URL is written as the URL Standard's
// serializer writes it: a space as %20, an international host in Punycode, the query in the
// page's encoding (nullptr: UTF-8).
int PrintLinks(linkcollect::LinkList& links, bool as_urls,
               const weburl::QueryEncoding* encoding = nullptr);

// An absolute link as PrintLinks writes it with as_urls: serialized where it parses as a URL.
std::string WrittenAsUrl(const std::string& link, const weburl::QueryEncoding* encoding);

}  // namespace listlinks
