/*
 * Serves the global operator new and delete from malloc and posix_memalign and books each block in
 * one shared counter. The plain allocators report failure as null, which suits the nothrow forms;
 * the throwing forms wrap them and turn null into std::bad_alloc. Allocation and release both
 * measure the block with malloc_usable_size, so a release takes off what its allocation added.
 */
#include "counting_operator_new.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace htmldoc::bench {

// Must not allocate with operator new itself, since each counted allocation comes through here and
// would recurse.
HeapCounter& OperatorNewHeap() {
  // Constructed on first use: allocations may come before main.
  static HeapCounter counter;
  return counter;
}

namespace {

void* Allocate(std::size_t size) {
  // malloc(0) may return null, which AllocateOrThrow would take for exhausted memory, so an empty
  // request asks for one byte.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p != nullptr) OperatorNewHeap().Add(malloc_usable_size(p));
  return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t alignment) {
  void* p = nullptr;
  // posix_memalign rejects alignments smaller than a pointer: with 8-byte pointers, a request for
  // 4 is raised to 8.
  const std::size_t align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
  if (posix_memalign(&p, align, size == 0 ? 1 : size) != 0) return nullptr;
  OperatorNewHeap().Add(malloc_usable_size(p));
  return p;
}

void Free(void* p) {
  if (p == nullptr) return;
  // The size has to be read before free, while the block still belongs to the program.
  OperatorNewHeap().Remove(malloc_usable_size(p));
  std::free(p);
}

void* AllocateOrThrow(std::size_t size) {
  void* p = Allocate(size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void* AllocateAlignedOrThrow(std::size_t size, std::align_val_t alignment) {
  void* p = AllocateAligned(size, alignment);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

}  // namespace
}  // namespace htmldoc::bench

using htmldoc::bench::Allocate;
using htmldoc::bench::AllocateAligned;
using htmldoc::bench::AllocateAlignedOrThrow;
using htmldoc::bench::AllocateOrThrow;
using htmldoc::bench::Free;

void* operator new(std::size_t size) { return AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return AllocateAlignedOrThrow(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) {
  return AllocateAlignedOrThrow(size, a);
}
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a);
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept {
  return AllocateAligned(size, a);
}

void operator delete(void* p) noexcept { Free(p); }
void operator delete[](void* p) noexcept { Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { Free(p); }
// The size and alignment arguments can be ignored here and below: Free asks malloc for the size,
// and free also takes posix_memalign's blocks.
void operator delete(void* p, std::size_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { Free(p); }
