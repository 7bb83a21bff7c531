// The bytes of a response body, in a mapping of their own.
#pragma once

#include <cstddef>
#include <string_view>

namespace download {

// Grows by moving its pages (mremap), not its bytes: a body that grows to the limit has taken the
// limit, where a doubling string leaves each smaller copy behind in the heap. Move-only.
class Body {
 public:
  Body() = default;
  ~Body();
  Body(Body&& other) noexcept;
  Body& operator=(Body&& other) noexcept;
  Body(const Body&) = delete;
  Body& operator=(const Body&) = delete;

  // Room for at least `bytes` in all; throws std::bad_alloc when the system has none.
  void Reserve(std::size_t bytes);
  // Adds the bytes at the end, growing the room (twice what it was, or as needed) up to `most`
  // where more is not needed; throws std::bad_alloc.
  void Append(const char* data, std::size_t size, std::size_t most);

  std::string_view view() const { return {data_, size_}; }
  operator std::string_view() const { return view(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

 private:
  char* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace download
