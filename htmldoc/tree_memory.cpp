#include "htmldoc/tree_memory.h"

#include <sys/mman.h>

#include <algorithm>

namespace htmldoc::detail {
namespace {

constexpr std::size_t kFirstRegion = 64 * 1024;
constexpr std::size_t kLargestRegion = 32 * 1024 * 1024;
// The size of a transparent huge page on x86-64 and of the usual arm64 configuration.
constexpr std::size_t kHugePage = 2 * 1024 * 1024;

}  // namespace

TreeMemory::~TreeMemory() {
  // Through operator new and delete, so that programs which count the heap that way see the tree.
  for (const Region& region : regions_) ::operator delete(region.data, region.alignment);
}

void TreeMemory::NewRegion(std::size_t at_least) {
  // Regions double with what the tree holds, so that a small document stays small and the
  // unused end of the newest region is a small part of a large one.
  std::size_t size = std::max(std::clamp(allocated_bytes_, kFirstRegion, kLargestRegion), at_least);
  std::size_t alignment = kMaxAlignment;
  if (size >= kHugePage) {
    // A large document touches tens of megabytes here; faulted in 4 KiB at a time they cost
    // about a sixth of the parse, so whole huge pages are asked for.
    size = (size + kHugePage - 1) & ~(kHugePage - 1);
    alignment = kHugePage;
  }
  regions_.reserve(regions_.size() + 1);
  void* data = ::operator new (size, std::align_val_t{alignment});
  regions_.push_back({data, std::align_val_t{alignment}});
#ifdef MADV_HUGEPAGE
  // Advice only: without transparent huge pages the region is ordinary memory.
  if (alignment == kHugePage) ::madvise(data, size, MADV_HUGEPAGE);
#endif
  allocated_bytes_ += size;
  next_ = reinterpret_cast<std::uintptr_t>(data);
  end_ = next_ + size;
}

}  // namespace htmldoc::detail
