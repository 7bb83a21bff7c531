/*
 * Joins the entries into one text with line breaks and splits such a text back into entries.
 */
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
  // The text must not point into this list's own entries, which are destroyed here.
  entries_.clear();
  if (std::size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  detail::SplitLines(text, false, [this](std::string_view line) { entries_.emplace_back(line); });
}

}  // namespace linkcollect
