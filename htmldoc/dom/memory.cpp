#include "htmldoc/dom/memory.h"

#include <algorithm>
#include <memory>

namespace htmldoc::detail {
namespace {

constexpr std::size_t kFirstRegion = 64 * 1024;
constexpr std::size_t kLargestRegion = 4 * 1024 * 1024;

}  // namespace

void TreeMemory::NewRegion(std::size_t at_least) {
  // Regions grow with what the tree holds, a quarter of it at a time, so that a small document
  // stays small and the unused middle of the newest region is a small part of a large one. Room
  // for aligning a block is added, since the region itself is aligned only as operator new
  // aligns.
  const std::size_t size = std::max(std::clamp(allocated_bytes_ / 4, kFirstRegion, kLargestRegion),
                                    at_least + kBlockAlignment);
  // Through operator new, so that programs which count the heap that way see the tree.
  regions_.push_back(std::make_unique_for_overwrite<char[]>(size));
  char* data = regions_.back().get();
  ASAN_POISON_MEMORY_REGION(data, size);
  allocated_bytes_ += size;
  low_ = reinterpret_cast<std::uintptr_t>(data);
  high_ = low_ + size;
}

}  // namespace htmldoc::detail
