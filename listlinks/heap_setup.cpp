#include "listlinks/heap_setup.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace listlinks {
namespace {

constexpr std::size_t kMmapThreshold = 32 * 1024 * 1024;
// Address space only: pages are given to the process when first touched.
constexpr std::size_t kHeapReserve = 512 * 1024 * 1024;
constexpr std::uintptr_t kHugePage = 2 * 1024 * 1024;

}  // namespace

void SetUpHeapForOnePage() {
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  // Every growth of the heap takes a reserve more than it needs, and freeing keeps the reserve.
  mallopt(M_TOP_PAD, kHeapReserve);
  const auto before = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  // A block larger than the heap's free top (and below the threshold) makes it grow now.
  // (Through a volatile pointer, which the compiler may not drop as unused.)
  void* volatile block = std::malloc(kMmapThreshold / 2);
  std::free(block);
  const auto after = reinterpret_cast<std::uintptr_t>(::sbrk(0));
#ifdef MADV_HUGEPAGE
  // Growth beyond the first reserve stays in 4 KiB pages: a page of hundreds of megabytes is rare.
  const std::uintptr_t first = (before + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = after & ~(kHugePage - 1);
  if (first < last) ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace listlinks
