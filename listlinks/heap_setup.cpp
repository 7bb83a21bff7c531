#include "listlinks/heap_setup.h"

#include <malloc.h>

#include <cstddef>

namespace listlinks {
namespace {

constexpr std::size_t kMmapThreshold = 32 * 1024 * 1024;
// Address space only: pages are given to the process when first touched.
constexpr std::size_t kHeapReserve = 512 * 1024 * 1024;

}  // namespace

void SetUpHeapForOnePage() {
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  // Every growth of the heap takes a reserve more than it needs, and freeing keeps the reserve.
  mallopt(M_TOP_PAD, kHeapReserve);
}

}  // namespace listlinks
