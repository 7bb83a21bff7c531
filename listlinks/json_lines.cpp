#include "listlinks/json_lines.h"

#include <unordered_set>

#include "listlinks/link_output.h"
#include "weburl/url.h"

namespace listlinks {

void AppendJsonString(std::string& out, std::string_view text) {
  out += '"';
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (b < 0x20) {
          constexpr char kHex[] = "0123456789abcdef";
          out += "\\u00";
          out += kHex[b >> 4];
          out += kHex[b & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

linkcollect::LinkObserver LinkRecords::Observer() {
  return [this](const linkcollect::IHTMLElement& element, std::string_view attribute) {
    Record record{element.tagName(), std::string(attribute),
                  element.getAttribute(attribute, 0).value_or(std::string()), std::nullopt};
    if (auto expanded = element.getAttribute(attribute, 4)) {
      record.resolved = weburl::Resolve(*expanded);
    }
    records_.push_back(std::move(record));
  };
}

int LinkRecords::Print(linkcollect::LinkList& links, bool as_urls) const {
  if (links.empty()) {
    Complain(std::string(linkcollect::kNoLinksMessage));
    return kNoLinks;
  }
  std::string out;
  std::unordered_set<std::string> seen;
  for (std::size_t i = 0; i < links.size() && i < records_.size(); ++i) {
    const std::string url = as_urls ? WrittenAsUrl(links[i]) : links[i];
    if (!seen.insert(url).second) continue;
    const Record& record = records_[i];
    out += "{\"url\":";
    AppendJsonString(out, url);
    out += ",\"element\":";
    AppendJsonString(out, record.element);
    out += ",\"attribute\":";
    AppendJsonString(out, record.attribute);
    out += ",\"value\":";
    AppendJsonString(out, record.value);
    out += ",\"resolved\":";
    if (record.resolved) {
      AppendJsonString(out, *record.resolved);
    } else {
      out += "null";
    }
    out += ",\"line\":null,\"column\":null}\n";
  }
  return WriteOut(out) ? kLinksFound : kFailure;
}

}  // namespace listlinks
