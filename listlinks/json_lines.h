// --json: one JSON object a link (JSON Lines), with where the walk found it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linkcollect/collect_links.h"
#include "linkcollect/link_list.h"
#include "weburl/url.h"

namespace listlinks {

// What --json says of each link besides its url, gathered during the walk (linkcollect's
// LinkObserver), in the order of the walk's list.
class LinkRecords {
 public:
  // The observer for the walk: the element's tag name, the attribute (none for a <style>
  // element's text), the kind, the address as written and the URL the browser follows.
  linkcollect::LinkObserver Observer();

  // Writes one object a link of the list (as PrintLinks orders and writes them, repeats of a url
  // left out) and gives the exit status as PrintLinks does. "line" and "column" are null where
  // the document does not know the attribute's position (the browser's, a <style> element's
  // text).
  int Print(linkcollect::LinkList& links, bool as_urls,
            const weburl::QueryEncoding* encoding = nullptr) const;

 private:
  struct Record {
    std::string element;
    std::string attribute;
    std::string value;
    std::optional<std::string> resolved;
    linkcollect::LinkKind kind;
    std::optional<linkcollect::SourcePosition> position;
  };
  std::vector<Record> records_;
};

}  // namespace listlinks
