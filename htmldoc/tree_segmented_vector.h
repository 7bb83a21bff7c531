// A vector that grows in fixed segments: items never move and growing never copies, so a large
// document's peak memory is its size, not twice it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace htmldoc::detail {

template <typename T, unsigned kSegmentBits>
class SegmentedVector {
 public:
  static constexpr std::uint32_t kSegmentSize = std::uint32_t{1} << kSegmentBits;

  std::uint32_t size() const { return size_; }

  T& operator[](std::uint32_t index) {
    return segments_[index >> kSegmentBits][index & (kSegmentSize - 1)];
  }
  const T& operator[](std::uint32_t index) const {
    return segments_[index >> kSegmentBits][index & (kSegmentSize - 1)];
  }

  // Adds count value-initialised items at the end; returns the index of the first.
  std::uint32_t Grow(std::uint32_t count) {
    const std::uint32_t first = size_;
    const std::size_t end = std::size_t{size_} + count;
    while (segments_.size() * kSegmentSize < end) {
      segments_.push_back(std::make_unique<T[]>(kSegmentSize));
    }
    size_ = static_cast<std::uint32_t>(end);
    return first;
  }

  std::uint32_t PushBack(const T& item) {
    const std::uint32_t index = size_;
    if ((index & (kSegmentSize - 1)) == 0 && segments_.size() * kSegmentSize <= index) {
      segments_.push_back(std::make_unique<T[]>(kSegmentSize));
    }
    ++size_;
    (*this)[index] = item;
    return index;
  }

  void Clear() {
    segments_.clear();
    size_ = 0;
  }

  std::size_t allocated_bytes() const { return segments_.size() * kSegmentSize * sizeof(T); }

 private:
  std::vector<std::unique_ptr<T[]>> segments_;
  std::uint32_t size_ = 0;
};

}  // namespace htmldoc::detail
