#include "htmldoc/tree_memory.h"

#include <sys/mman.h>

#include <algorithm>
#include <memory>

namespace htmldoc::detail {
namespace {

constexpr std::size_t kFirstRegion = 64 * 1024;
constexpr std::size_t kLargestRegion = 4 * 1024 * 1024;
// The size of a transparent huge page on x86-64 and of the usual arm64 configuration.
constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;

// A large document touches tens of megabytes here: the whole huge pages inside a region fault
// in far fewer times than 4 KiB ones. Advice only: without transparent huge pages the region is
// ordinary memory.
void AdviseHugePages([[maybe_unused]] void* data, [[maybe_unused]] std::size_t size) {
#ifdef MADV_HUGEPAGE
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + size) & ~(kHugePage - 1);
  if (first < last) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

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
  if (size >= 2 * kHugePage) AdviseHugePages(data, size);
  allocated_bytes_ += size;
  low_ = reinterpret_cast<std::uintptr_t>(data);
  high_ = low_ + size;
}

}  // namespace htmldoc::detail
