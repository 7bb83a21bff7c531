// An ordered list of link targets and its text form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace linkcollect {

class LinkList {
 public:
  // Appends a text at the end; repeats and empty texts are kept.
  void Append(std::string text) { entries_.push_back(std::move(text)); }

  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  const std::string& operator[](std::size_t index) const { return entries_[index]; }
  const std::vector<std::string>& entries() const { return entries_; }

  // Every entry followed by CR LF; empty text for an empty list.
  std::string Text() const;

  // Replaces the entries by the lines of a text. A line ends at CR LF, a lone CR or a lone LF;
  // text after the last break is a last entry; the first NUL ends the text.
  void SetText(std::string_view text);

  // Keeps, in order, the entries for which keep(entry, position) holds, position being where
  // the entry then stands; keep sees every entry once, in order, and may read the entries kept
  // before (positions below `position`).
  template <typename Predicate>
  void KeepIf(Predicate&& keep) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
      if (!keep(std::as_const(entries_[i]), kept)) continue;
      if (i != kept) entries_[kept] = std::move(entries_[i]);
      ++kept;
    }
    entries_.resize(kept);
  }

  // The entries that SetText(Text()) would give, passed one by one to `line` (views into this
  // list's entries, valid until the list changes), without building the text.
  template <typename LineFunction>
  void ForEachLineOfText(LineFunction&& line) const;

 private:
  std::vector<std::string> entries_;
};

namespace detail {

// Calls line(part) for each part of text that ends at a break (CR LF, lone CR or lone LF); the
// part after the last break is passed when `with_tail` holds or it is not empty.
template <typename LineFunction>
void SplitLines(std::string_view text, bool with_tail, LineFunction&& line) {
  std::size_t start = 0;
  for (;;) {
    // A plain loop: find_first_of calls memchr for every character.
    std::size_t brk = start;
    while (brk < text.size() && text[brk] != '\r' && text[brk] != '\n') ++brk;
    if (brk == text.size()) break;
    line(text.substr(start, brk - start));
    start = brk + ((text[brk] == '\r' && brk + 1 < text.size() && text[brk + 1] == '\n') ? 2 : 1);
  }
  if (with_tail || start < text.size()) line(text.substr(start));
}

}  // namespace detail

template <typename LineFunction>
void LinkList::ForEachLineOfText(LineFunction&& line) const {
  // Every entry ends with CR LF in the text, so each entry's lines are its own, the part after
  // its last break included; the first NUL ends the text, and with it the list.
  for (const std::string& entry : entries_) {
    const std::string_view text = entry;
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos) {
      detail::SplitLines(text.substr(0, nul), false, line);
      return;
    }
    detail::SplitLines(text, true, line);
  }
}

}  // namespace linkcollect
