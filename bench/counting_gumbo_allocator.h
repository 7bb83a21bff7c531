// gumbo's allocator hooks, counting live and peak bytes. gumbo's deallocator is not told the
// block's size, so each block carries it in a small header in front of what gumbo sees.
#pragma once

#include <gumbo.h>

#include <cstddef>
#include <cstdlib>

#include "heap_counter.h"

namespace htmldoc::bench {

class CountingGumboAllocator {
 public:
  // gumbo options whose allocations are counted here; the allocator must outlive the parse.
  GumboOptions Options() {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &CountingGumboAllocator::Allocate;
    options.deallocator = &CountingGumboAllocator::Deallocate;
    options.userdata = this;
    return options;
  }

  HeapCounter& heap() { return heap_; }

 private:
  // Keeps the block that gumbo sees aligned as malloc's are.
  static constexpr std::size_t kHeader = alignof(std::max_align_t);

  static void* Allocate(void* userdata, std::size_t size) {
    auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
    if (block == nullptr) return nullptr;
    *reinterpret_cast<std::size_t*>(block) = size;
    static_cast<CountingGumboAllocator*>(userdata)->heap_.Add(size);
    return block + kHeader;
  }

  static void Deallocate(void* userdata, void* ptr) {
    if (ptr == nullptr) return;
    auto* block = static_cast<unsigned char*>(ptr) - kHeader;
    static_cast<CountingGumboAllocator*>(userdata)->heap_.Remove(
        *reinterpret_cast<std::size_t*>(block));
    std::free(block);
  }

  HeapCounter heap_;
};

}  // namespace htmldoc::bench
