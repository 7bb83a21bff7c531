// How listlinks' heap is set up: one page is read, parsed and walked, and the program ends.
#pragma once

namespace listlinks {

// Call first in main, before the heap holds anything large. Blocks up to 32 MiB (the page's
// bytes among them) come from the heap rather than from mappings of their own, so that what one
// step frees the next reuses; and the heap grows by a reserve of address space advised for
// transparent huge pages, since a large page's tree and lists touch tens of megabytes and
// faulting them in 4 KiB at a time costs a fifth of the run. Both are advice to the allocator
// and the kernel: where they are refused, the heap is the ordinary one.
void SetUpHeapForOnePage();

}  // namespace listlinks
