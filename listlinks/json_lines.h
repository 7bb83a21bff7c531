// --json: one JSON object a link (JSON Lines), with where the walk found it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linkcollect/collect_links.h"
#include "linkcollect/link_list.h"

namespace listlinks {

// Appends text (UTF-8) as a JSON string, RFC 8259 section 7: quotation mark, reverse solidus and
// control characters escaped, the rest as it is.
void AppendJsonString(std::string& out, std::string_view text);

// What --json says of each link besides its url, gathered during the walk (linkcollect's
// LinkObserver), in the order of the walk's list.
class LinkRecords {
 public:
  // The observer for CollectLinks: the element's tag name, the attribute, its text as written,
  // and the address the browser follows (the attribute as flag 4 expands it, when that is an
  // absolute URL; else none).
  linkcollect::LinkObserver Observer();

  // Writes one object a link of the list (as PrintLinks orders and writes them, repeats of a url
  // left out) and gives the exit status as PrintLinks does. Source positions are not known:
  // "line" and "column" are null.
  int Print(linkcollect::LinkList& links, bool as_urls) const;

 private:
  struct Record {
    std::string element;
    std::string attribute;
    std::string value;
    std::optional<std::string> resolved;
  };
  std::vector<Record> records_;
};

}  // namespace listlinks
