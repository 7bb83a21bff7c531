// How listlinks' heap is set up: one page is read, parsed and walked, and the program ends.
#pragma once

namespace listlinks {

// Call first in main, before the heap holds anything large. Blocks up to 32 MiB (the page's
// bytes among them) come from the heap rather than from mappings of their own, so that what one
// step frees the next reuses instead of faulting in fresh pages; and the heap grows by a large
// reserve of address space at once rather than a system call at a time. Both are advice to the
// allocator: where it is refused, the heap is the ordinary one.
//
// Transparent huge pages are not asked for: they made a run a tenth slower when the memory was
// fresh to the machine (a virtual machine's host backs a huge page all at once, and a fragmented
// kernel compacts memory for it), and were only faster on memory just freed by a previous run.
void SetUpHeapForOnePage();

}  // namespace listlinks
