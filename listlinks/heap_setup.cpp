#include "listlinks/heap_setup.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace listlinks {
namespace {

constexpr std::size_t kMmapThreshold = 32 * 1024 * 1024;
// Address space only: pages are given to the process when first touched.
constexpr std::size_t kHeapReserve = 512 * 1024 * 1024;

constexpr std::size_t kPrefaultMinimumPage = 1024 * 1024;
constexpr std::size_t kPrefaultPerPageByte = 2;
// Faulted in a piece at a time, so that the thread stops soon when the parse is done.
constexpr std::uintptr_t kPrefaultPiece = 1024 * 1024;
constexpr std::uintptr_t kPageSize = 4096;

}  // namespace

void SetUpHeapForOnePage() {
  mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
  // Every growth of the heap takes a reserve more than it needs, and freeing keeps the reserve.
  mallopt(M_TOP_PAD, kHeapReserve);
}

HeapPrefault::HeapPrefault([[maybe_unused]] const void* buffer_end,
                           [[maybe_unused]] std::size_t page_bytes) {
#ifdef MADV_POPULATE_WRITE
  if (page_bytes < kPrefaultMinimumPage) return;
  // The heap is what the allocator took from the break so far (one arena: no other thread has
  // allocated). Not the program's end: a static PIE's break is placed elsewhere.
  const auto heap_end = reinterpret_cast<std::uintptr_t>(::sbrk(0));
  const std::uintptr_t heap_begin = heap_end - mallinfo2().arena;
  // The next page boundary past the buffer's: the page the buffer ends in is in use.
  const std::uintptr_t first =
      (reinterpret_cast<std::uintptr_t>(buffer_end) + 2 * kPageSize - 1) & ~(kPageSize - 1);
  if (first <= heap_begin || first >= heap_end) return;
  const std::uintptr_t last =
      std::min(heap_end & ~(kPageSize - 1), first + kPrefaultPerPageByte * page_bytes);
  try {
    thread_ = std::thread([this, first, last] {
      // Populating never changes what a page holds, so the parse may write into any of them
      // meanwhile; a failure (an old kernel) just ends the help.
      for (std::uintptr_t at = first; at < last && !stop_.load(std::memory_order_relaxed);
           at += kPrefaultPiece) {
        const std::uintptr_t size = std::min(kPrefaultPiece, last - at);
        if (::madvise(reinterpret_cast<void*>(at), size, MADV_POPULATE_WRITE) != 0) return;
      }
    });
  } catch (const std::system_error&) {
    // No thread: the parse faults its pages in itself.
  }
#endif
}

HeapPrefault::~HeapPrefault() {
  stop_.store(true, std::memory_order_relaxed);
  if (thread_.joinable()) thread_.join();
}

}  // namespace listlinks
