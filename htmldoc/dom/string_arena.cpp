/*
 * Stores strings behind 32-bit handles that split into a slot number and an offset in that slot.
 * Store puts a short string at the tail of the newest chunk or opens another chunk, and gives a
 * long one a separate block. Append tries to grow a string in place before it moves it, so a
 * caller must go on with the handle and capacity it gets back. Chunks are released by the
 * TreeMemory, large blocks by the arena.
 */
#include "htmldoc/dom/string_arena.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>
#include <stdexcept>

namespace htmldoc::detail {
namespace {

// Large strings have blocks of their own, freed when they grow: through operator new, so that
// programs which count the heap that way see them too.
char* Allocate(std::size_t size) { return static_cast<char*>(::operator new(size)); }

void Free(char* data) { ::operator delete(data); }

}  // namespace

StringArena::~StringArena() {
  for (const Block& block : blocks_) {
    if (block.large) Free(block.data);
  }
}

// Reserves consecutive slots, at least one: 1,048,577 bytes take two. The slots are recorded as
// belonging to the block about to be pushed onto blocks_, so a caller that keeps an existing block
// must correct slot_blocks_ itself.
std::uint32_t StringArena::TakeSlots(std::size_t bytes) {
  const std::size_t count = std::max<std::size_t>(1, (bytes + kSlotSize - 1) >> kSlotBits);
  const std::size_t first = slots_.size();
  if (first + count > (std::size_t{1} << (32 - kSlotBits))) {
    throw std::length_error("the document's text does not fit in 4 GiB");
  }
  slots_.resize(first + count, nullptr);
  slot_blocks_.resize(first + count, static_cast<std::uint32_t>(blocks_.size()));
  return static_cast<std::uint32_t>(first);
}

std::size_t StringArena::ChunkSize() const {
  // A small part of what the document's text suggests the arena will hold, or of what it holds
  // when the text's length is unknown, so that the newest, partly used chunk is a small part of
  // the whole.
  const std::size_t text_size = memory_.text_size();
  // A text of 1,000,000 bytes gives chunks of 31,250. The upper bound keeps a chunk within the
  // single slot that NewChunk records for it.
  return std::clamp(text_size != 0 ? text_size / kChunksPerText : allocated_bytes_ / 4,
                    std::size_t{kFirstChunkSize}, std::size_t{kSlotSize});
}

StringHandle StringArena::NewChunk(std::size_t size) {
  const std::uint32_t slot = TakeSlots(size);
  char* data = static_cast<char*>(memory_.Allocate(size, 1));
  slots_[slot] = data;
  blocks_.push_back({data, size, slot, 1, false});
  allocated_bytes_ += size;
  return slot << kSlotBits;
}

StringHandle StringArena::Store(std::string_view text, std::size_t capacity) {
  if (capacity > kLargeString) return StoreInBlock(text, capacity);
  // Any handle will do for an empty string, since Get does not follow it when the size is 0.
  if (capacity == 0) return tail_;
  StringHandle handle = tail_;
  if (tail_end_ - tail_ >= capacity) {
    tail_ += static_cast<std::uint32_t>(capacity);
  } else if (const std::size_t chunk_size = ChunkSize(); capacity > chunk_size / 4) {
    // A chunk of its own, so that the newest chunk's room stays for the strings after it.
    handle = NewChunk(capacity);
  } else {
    // What is left of the old chunk stays unused. It is less than capacity, so less than a quarter
    // of the new chunk's size.
    handle = NewChunk(chunk_size);
    tail_ = handle + static_cast<std::uint32_t>(capacity);
    tail_end_ = handle + static_cast<std::uint32_t>(chunk_size);
  }
  if (!text.empty()) std::memcpy(Pointer(handle), text.data(), text.size());
  return handle;
}

StringHandle StringArena::StoreInBlock(std::string_view text, std::size_t capacity) {
  char* data = Allocate(capacity);
  const std::uint32_t first = TakeSlots(capacity);
  const std::uint32_t count = static_cast<std::uint32_t>(slots_.size()) - first;
  // Each slot points at its own MiB of the block, so a handle anywhere inside a block of several
  // slots resolves correctly.
  for (std::uint32_t i = 0; i < count; ++i)
    slots_[first + i] = data + (std::size_t{i} << kSlotBits);
  blocks_.push_back({data, capacity, first, count, true});
  allocated_bytes_ += capacity;
  if (!text.empty()) std::memcpy(data, text.data(), text.size());
  return first << kSlotBits;
}

// Size alone does not prove that a string has its own block: one at the tail of a chunk can grow
// past kLargeString in place. Later slots of a block map to it as well, hence the check against
// first_slot.
StringArena::Block* StringArena::BlockAt(StringHandle handle) {
  if ((handle & (kSlotSize - 1)) != 0) return nullptr;
  const std::uint32_t slot = handle >> kSlotBits;
  Block& block = blocks_[slot_blocks_[slot]];
  return block.large && block.first_slot == slot ? &block : nullptr;
}

StringHandle StringArena::Append(StringHandle handle, std::uint32_t size, std::uint32_t& capacity,
                                 std::string_view more) {
  if (more.empty()) return handle;
  const std::size_t new_size = std::size_t{size} + more.size();
  // This limit keeps the capacities computed below within 32 bits: growing a block by half gives
  // at most 3 GiB, and rounding up to a power of two at most 2 GiB.
  if (new_size > (std::size_t{1} << 31)) {
    throw std::length_error("a text of the document is longer than 2 GiB");
  }
  // A large string's own block knows its room; it grows by half, not double, to waste less.
  Block* block = size > kLargeString ? BlockAt(handle) : nullptr;
  if (block != nullptr) capacity = static_cast<std::uint32_t>(block->size);
  if (new_size <= capacity) {
    std::memcpy(Pointer(handle) + size, more.data(), more.size());
    return handle;
  }
  if (block != nullptr) {
    const std::size_t new_capacity = std::max(new_size, block->size + block->size / 2);
    char* data = Allocate(new_capacity);
    std::memcpy(data, block->data, size);
    Free(block->data);
    allocated_bytes_ += new_capacity - block->size;
    std::uint32_t first = block->first_slot;
    std::uint32_t count = block->slot_count;
    const std::size_t needed = (new_capacity + kSlotSize - 1) >> kSlotBits;
    // While the block's slots suffice, they are only pointed at the new memory and the handle
    // stays the same. Otherwise a longer run is taken: 700,000 bytes growing to 1,050,000 need two
    // slots instead of one, and the handle changes.
    if (needed > count) {
      for (std::uint32_t i = 0; i < count; ++i) slots_[first + i] = nullptr;
      const std::size_t index = static_cast<std::size_t>(block - blocks_.data());
      first = TakeSlots(new_capacity);
      for (std::size_t i = first; i < slots_.size(); ++i) {
        slot_blocks_[i] = static_cast<std::uint32_t>(index);
      }
      count = static_cast<std::uint32_t>(needed);
    }
    for (std::uint32_t i = 0; i < count; ++i)
      slots_[first + i] = data + (std::size_t{i} << kSlotBits);
    *block = {data, new_capacity, first, count, true};
    std::memcpy(data + size, more.data(), more.size());
    capacity = static_cast<std::uint32_t>(new_capacity);
    return first << kSlotBits;
  }
  // A string with no spare room that ends exactly at tail_ can take the chunk's next free bytes
  // without a copy. An empty string goes on to Store instead and gets room to grow.
  if (capacity == size && size != 0 && handle + size == tail_ && tail_end_ - tail_ >= more.size()) {
    std::memcpy(Pointer(handle) + size, more.data(), more.size());
    tail_ += static_cast<std::uint32_t>(more.size());
    capacity = static_cast<std::uint32_t>(new_size);
    return handle;
  }
  // 100 bytes plus 30 move to a place with room for 256, so the next appends up to that size need
  // no move.
  const std::size_t new_capacity = std::bit_ceil(new_size);
  const StringHandle moved = Store(Get(handle, size), new_capacity);
  std::memcpy(Pointer(moved) + size, more.data(), more.size());
  capacity = static_cast<std::uint32_t>(new_capacity);
  return moved;
}

}  // namespace htmldoc::detail
