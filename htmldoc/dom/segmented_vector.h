// A vector that grows in fixed segments taken from the tree's memory: items never move and
// growing never copies, so a large document's peak memory is its size, not twice it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

#include "htmldoc/dom/memory.h"

namespace htmldoc::detail {

template <typename T, unsigned kSegmentBits>
class SegmentedVector {
  static_assert(std::is_trivially_destructible_v<T>, "segments are never destroyed one by one");

 public:
  explicit SegmentedVector(TreeMemory& memory) : memory_(memory) {}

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
    while (segments_.size() * kSegmentSize < end) AddSegment();
    size_ = static_cast<std::uint32_t>(end);
    return first;
  }

  std::uint32_t PushBack(const T& item) {
    const std::uint32_t index = size_;
    if ((index & (kSegmentSize - 1)) == 0 && segments_.size() * kSegmentSize <= index) {
      AddSegment();
    }
    ++size_;
    (*this)[index] = item;
    return index;
  }

 private:
  void AddSegment() {
    static_assert(alignof(T) <= 16);
    void* place = memory_.Allocate(kSegmentSize * sizeof(T), alignof(T));
    segments_.push_back(static_cast<T*>(place));
    std::uninitialized_value_construct_n(segments_.back(), kSegmentSize);
  }

  TreeMemory& memory_;
  std::vector<T*> segments_;
  std::uint32_t size_ = 0;
};

}  // namespace htmldoc::detail
