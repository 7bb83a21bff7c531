// An ordered list of link targets and its text form.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace linkcollect {

class LinkList {
 public:
  // Appends a text at the end; repeats and empty texts are kept.
  void Append(std::string text) { entries_.push_back(std::move(text)); }

  void Clear() { entries_.clear(); }
  bool empty() const { return entries_.empty(); }
  std::size_t size() const { return entries_.size(); }
  const std::string& operator[](std::size_t index) const { return entries_[index]; }
  const std::vector<std::string>& entries() const { return entries_; }

  // Every entry followed by CR LF; empty text for an empty list.
  std::string Text() const;

  // Replaces the entries by the lines of a text. A line ends at CR LF, a lone CR or a lone LF;
  // text after the last break is a last entry; the first NUL ends the text.
  void SetText(std::string_view text);

 private:
  std::vector<std::string> entries_;
};

}  // namespace linkcollect
