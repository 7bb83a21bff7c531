/*
 * Takes each piece from operator new and lists it with its alignment, so that the destructor can
 * release them all.
 */
#include "htmldoc/dom/memory.h"

#include <new>

namespace htmldoc::detail {
namespace {

bool OverAligned(std::size_t alignment) { return alignment > __STDCPP_DEFAULT_NEW_ALIGNMENT__; }

}  // namespace

TreeMemory::~TreeMemory() {
  for (const Piece& piece : pieces_) {
    // The form of operator delete must match the operator new that Allocate used, so both ask
    // OverAligned.
    if (OverAligned(piece.alignment)) {
      ::operator delete (piece.data, std::align_val_t{piece.alignment});
    } else {
      ::operator delete(piece.data);
    }
  }
}

void* TreeMemory::Allocate(std::size_t bytes, std::size_t alignment) {
  // Listed first, so that the piece is never lost.
  pieces_.push_back({nullptr, alignment});
  try {
    pieces_.back().data = OverAligned(alignment)
                              ? ::operator new (bytes, std::align_val_t{alignment})
                              : ::operator new(bytes);
  } catch (...) {
    // Drops the entry made above, so a failed allocation leaves the list as it was.
    pieces_.pop_back();
    throw;
  }
  return pieces_.back().data;
}

}  // namespace htmldoc::detail
