#include "linkcollect/link_list.h"

namespace linkcollect {

std::string LinkList::Text() const {
  std::size_t total = 0;
  for (const std::string& entry : entries_) total += entry.size() + 2;
  std::string text;
  text.reserve(total);
  for (const std::string& entry : entries_) {
    text += entry;
    text += "\r\n";
  }
  return text;
}

void LinkList::SetText(std::string_view text) {
  entries_.clear();
  if (std::size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t brk = text.find_first_of("\r\n", start);
    if (brk == std::string_view::npos) {
      entries_.emplace_back(text.substr(start));
      break;
    }
    entries_.emplace_back(text.substr(start, brk - start));
    // CR LF is one break; LF CR is two.
    start = brk + ((text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') ? 2 : 1);
  }
}

}  // namespace linkcollect
