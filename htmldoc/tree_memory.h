// The memory of one tree's records and small strings: regions that grow with the tree, carved
// in order and released together with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace htmldoc::detail {

class TreeMemory {
 public:
  TreeMemory() = default;
  TreeMemory(const TreeMemory&) = delete;
  TreeMemory& operator=(const TreeMemory&) = delete;
  ~TreeMemory();

  // bytes of uninitialised memory aligned to alignment (a power of two, at most kMaxAlignment),
  // valid as long as this object.
  void* Allocate(std::size_t bytes, std::size_t alignment) {
    std::uintptr_t at = (next_ + (alignment - 1)) & ~std::uintptr_t{alignment - 1};
    if (at > end_ || end_ - at < bytes) {
      NewRegion(bytes);
      at = next_;
    }
    next_ = at + bytes;
    return reinterpret_cast<void*>(at);
  }

  static constexpr std::size_t kMaxAlignment = 16 * 1024;

 private:
  struct Region {
    void* data;
    std::align_val_t alignment;
  };
  void NewRegion(std::size_t at_least);

  std::vector<Region> regions_;
  std::uintptr_t next_ = 0;
  std::uintptr_t end_ = 0;
  std::size_t allocated_bytes_ = 0;
};

}  // namespace htmldoc::detail
