/*
 * Keeps a record of each link as the walk reports it, then pairs the records with the finished
 * list by index to print a JSON object for each distinct url. The walk must run with the observer
 * before Print, and the list must come in walk order with its repeats still in it, or a url would
 * get another link's details.
 */
#include "listlinks/json_lines.h"

#include <unordered_set>

#include "listlinks/link_output.h"
#include "listlinks/terminal_text.h"
#include "textutil/ascii.h"
#include "textutil/json.h"

namespace listlinks {

using textutil::AppendJsonString;

linkcollect::LinkObserver LinkRecords::Observer() {
  // Captures this, so the object must stay in place until the walk is done.
  return [this](const linkcollect::FoundLink& link) {
    // The attribute's name as the document has it: the walk asks for the body's in capitals.
    records_.push_back(Record{link.element.tagName(), textutil::AsciiLowercase(link.attribute),
                              std::string(link.written), link.resolved, link.kind, link.position});
  };
}

int LinkRecords::Print(linkcollect::LinkList& links, bool as_urls,
                       const weburl::QueryEncoding* encoding) const {
  if (links.empty()) {
    Complain(std::string(linkcollect::kNoLinksMessage));
    return kNoLinks;
  }
  std::string out;
  std::unordered_set<std::string> seen;
  // Stops at the shorter of the two, so neither index runs past its end.
  for (std::size_t i = 0; i < links.size() && i < records_.size(); ++i) {
    const std::string url = as_urls ? WrittenAsUrl(links[i], encoding) : links[i];
    // Compared as written out: two spellings that serialize alike count as one, and the first
    // gives the details.
    if (!seen.insert(url).second) continue;
    const Record& record = records_[i];
    out += "{\"url\":";
    AppendJsonString(out, url);
    out += ",\"element\":";
    AppendJsonString(out, record.element);
    out += ",\"attribute\":";
    if (record.attribute.empty()) {
      out += "null";
    } else {
      AppendJsonString(out, record.attribute);
    }
    out += ",\"kind\":";
    AppendJsonString(out, linkcollect::LinkKindName(record.kind));
    out += ",\"value\":";
    AppendJsonString(out, record.value);
    out += ",\"resolved\":";
    if (record.resolved) {
      AppendJsonString(out, *record.resolved);
    } else {
      out += "null";
    }
    if (record.position) {
      out += ",\"line\":" + std::to_string(record.position->line) +
             ",\"column\":" + std::to_string(record.position->column) + "}\n";
    } else {
      out += ",\"line\":null,\"column\":null}\n";
    }
  }
  return WriteOut(OutputIsTerminal() ? JsonShownOnTerminal(out) : out) ? kLinksFound : kFailure;
}

}  // namespace listlinks
