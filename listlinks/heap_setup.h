// How listlinks' heap is set up: one page is read, parsed and walked, and the program ends.
#pragma once

#include <atomic>
#include <cstddef>
#include <thread>
#include <utility>

namespace listlinks {

// Call first in main, before the heap holds anything large. Blocks up to 32 MiB (the page's
// bytes among them) come from the heap rather than from mappings of their own, so that what one
// step frees the next reuses instead of faulting in fresh pages; and the heap grows by a large
// reserve of address space at once rather than a system call at a time. Both are advice to the
// allocator: where it is refused, the heap is the ordinary one.
//
// Transparent huge pages are not asked for: they made a run slower when the memory was
// fresh to the machine (a virtual machine's host backs a huge page all at once, and a fragmented
// kernel compacts memory for it), and were only faster on memory just freed by a previous run.
void SetUpHeapForOnePage();

// A T made of args that lives until the process ends and is never destroyed: the kernel takes a
// page's memory back at once, where freeing its tree and links block by block took longer.
// Reachable through a static pointer, so that leak checkers do not report it. One per T.
template <typename T, typename... Args>
T& KeptUntilExit(Args&&... args) {
  static T* const kept = new T(std::forward<Args>(args)...);
  return *kept;
}

// While it lives, a second thread faults in the heap pages that parsing a page of page_bytes
// will take: those after buffer_end, the end of the page's buffer at the top of the heap, about
// twice the page's size. A large page's tree takes tens of megabytes, and faulting them in was
// the parse's largest single cost; on the second thread it overlaps the parse. Nothing happens
// for a small page, for a buffer outside the heap, or where the kernel cannot populate pages
// ahead (MADV_POPULATE_WRITE, Linux 5.14).
class HeapPrefault {
 public:
  HeapPrefault(const void* buffer_end, std::size_t page_bytes);
  ~HeapPrefault();
  HeapPrefault(const HeapPrefault&) = delete;
  HeapPrefault& operator=(const HeapPrefault&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace listlinks
