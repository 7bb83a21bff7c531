// The strings of a token as the tokenizer gathers them: views of the input where they are the
// input as written, copies only where they are not.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace htmldoc::detail {

// A string gathered piece by piece. While the pieces are the input's bytes as written, one after
// the other, the string is that stretch of the input and nothing is copied. At the first piece
// that is not (a decoded character reference, U+FFFD for a NUL, a line feed read from a carriage
// return, a lowered capital) the string is copied to the end of a buffer, and later pieces follow
// it there. The strings that share a buffer are gathered one after another: only the one begun
// last grows. A view is valid while the input lives and the buffer is not changed.
class GatheredText {
 public:
  void Clear() {
    data_ = nullptr;
    size_ = 0;
    copied_ = false;
  }
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  bool copied() const { return copied_; }

  // Appends the input's bytes [from, to).
  void AppendInput(const char* from, const char* to, std::string& buffer) {
    const auto count = static_cast<std::size_t>(to - from);
    if (!copied_) {
      if (size_ == 0) {
        data_ = from;
        size_ = count;
        return;
      }
      if (data_ + size_ == from) {
        size_ += count;
        return;
      }
      CopyTo(buffer);
    }
    buffer.append(from, count);
    size_ += count;
  }

  // Appends text, which continues the stretch of the input if the input goes on with the same
  // bytes (input_end is the input's end).
  void Append(std::string_view text, const char* input_end, std::string& buffer) {
    if (text.empty()) return;
    if (!copied_) {
      const char* next = data_ + size_;
      if (size_ != 0 && static_cast<std::size_t>(input_end - next) >= text.size() &&
          std::memcmp(next, text.data(), text.size()) == 0) {
        size_ += text.size();
        return;
      }
      CopyTo(buffer);
    }
    buffer.append(text);
    size_ += text.size();
  }

  // Copies the string to the end of buffer if it is still a stretch of the input.
  void CopyTo(std::string& buffer) {
    if (copied_) return;
    offset_ = buffer.size();
    if (size_ != 0) buffer.append(data_, size_);
    copied_ = true;
  }

  std::string_view View(const std::string& buffer) const {
    return copied_ ? std::string_view(buffer.data() + offset_, size_)
                   : std::string_view(data_, size_);
  }

 private:
  const char* data_ = nullptr;  // the stretch of the input, unless copied_
  std::size_t offset_ = 0;      // where the copy starts in the buffer, when copied_
  std::size_t size_ = 0;
  bool copied_ = false;
};

// An attribute of the tag being gathered.
struct GatheredAttribute {
  GatheredText name;
  GatheredText value;
};

}  // namespace htmldoc::detail
