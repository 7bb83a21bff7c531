// The program's global operator new and delete, replaced by counting ones (every size and
// alignment variant; sizes from malloc_usable_size), so a benchmark can read the heap that C++
// code holds. Link counting_operator_new.cpp into the benchmark program to use it.
#pragma once

#include "heap_counter.h"

namespace htmldoc::bench {

// Every byte that operator new handed out and operator delete has not taken back yet.
HeapCounter& OperatorNewHeap();

}  // namespace htmldoc::bench
