// The memory of one tree's records and small strings: regions that grow with the tree, carved
// in order and released together with it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#if __has_include(<sanitizer/asan_interface.h>)
#include <sanitizer/asan_interface.h>
#endif
#ifndef ASAN_UNPOISON_MEMORY_REGION
#define ASAN_POISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#define ASAN_UNPOISON_MEMORY_REGION(address, size) ((void)(address), (void)(size))
#endif

namespace htmldoc::detail {

class TreeMemory {
 public:
  TreeMemory() = default;
  TreeMemory(const TreeMemory&) = delete;
  TreeMemory& operator=(const TreeMemory&) = delete;

  // bytes of uninitialised memory aligned to alignment (a power of two, at most 16), valid as
  // long as this object. Taken from the start of the newest region.
  void* Allocate(std::size_t bytes, std::size_t alignment) {
    std::uintptr_t at = AlignUp(low_, alignment);
    if (at > high_ || high_ - at < bytes) {
      NewRegion(bytes);
      at = AlignUp(low_, alignment);
    }
    low_ = at + bytes;
    // Under AddressSanitizer a region is poisoned until handed out, so that a piece overrunning
    // into the free middle is caught as a separate allocation's would be.
    ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(at), bytes);
    return reinterpret_cast<void*>(at);
  }

  // bytes of uninitialised memory aligned to kBlockAlignment. Taken from the end of the newest
  // region, so that blocks and the smaller pieces do not leave gaps between each other.
  void* AllocateBlock(std::size_t bytes) {
    std::uintptr_t at = AlignDown(high_ - bytes, kBlockAlignment);
    if (high_ - low_ < bytes || at < low_) {
      NewRegion(bytes);
      at = AlignDown(high_ - bytes, kBlockAlignment);
    }
    high_ = at;
    ASAN_UNPOISON_MEMORY_REGION(reinterpret_cast<void*>(at), bytes);
    return reinterpret_cast<void*>(at);
  }

  static constexpr std::size_t kBlockAlignment = 16 * 1024;

 private:
  static std::uintptr_t AlignUp(std::uintptr_t address, std::size_t alignment) {
    return (address + (alignment - 1)) & ~std::uintptr_t{alignment - 1};
  }
  static std::uintptr_t AlignDown(std::uintptr_t address, std::size_t alignment) {
    return address & ~std::uintptr_t{alignment - 1};
  }
  void NewRegion(std::size_t at_least);

  std::vector<std::unique_ptr<char[]>> regions_;
  // The free middle of the newest region.
  std::uintptr_t low_ = 0;
  std::uintptr_t high_ = 0;
  std::size_t allocated_bytes_ = 0;
};

}  // namespace htmldoc::detail
