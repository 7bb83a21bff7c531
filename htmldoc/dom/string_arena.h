// The storage of a tree's strings (text, comments, attribute values, names met in the document):
// chunks of the tree's memory that never move, addressed by 32-bit handles so that nodes stay
// small.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "htmldoc/dom/memory.h"

namespace htmldoc::detail {

// An offset in the arena's 4 GiB address space. The space is cut into 1 MiB slots; a slot maps to
// a chunk of small strings or to part of one large string's own block.
using StringHandle = std::uint32_t;

class StringArena {
 public:
  explicit StringArena(TreeMemory& memory) : memory_(memory) {}
  StringArena(const StringArena&) = delete;
  StringArena& operator=(const StringArena&) = delete;
  ~StringArena();

  // Copies text in; the copy is text.size() bytes long, with no room to grow.
  StringHandle Add(std::string_view text) { return Store(text, text.size()); }

  std::string_view Get(StringHandle handle, std::uint32_t size) const {
    if (size == 0) return {};
    return {Pointer(handle), size};
  }

  // Appends more to the string at handle, size bytes long with room for capacity bytes, and
  // returns where the string now is. The string grows in place when it has room or ends the
  // newest chunk, else it moves to a place with room to grow by a constant factor (so appending
  // n bytes costs O(n) overall); capacity is updated. A string longer than kLargeString has a
  // block of its own, whose room the arena knows: capacity is then the block's, whatever it was.
  StringHandle Append(StringHandle handle, std::uint32_t size, std::uint32_t& capacity,
                      std::string_view more);

 private:
  static constexpr unsigned kSlotBits = 20;
  static constexpr std::uint32_t kSlotSize = std::uint32_t{1} << kSlotBits;
  // Strings longer than this get a block of their own.
  static constexpr std::uint32_t kLargeString = 64 * 1024;
  static constexpr std::uint32_t kFirstChunkSize = 4 * 1024;
  static constexpr std::size_t kChunksPerText = 32;

  struct Block {
    char* data;
    std::size_t size;
    std::uint32_t first_slot;
    std::uint32_t slot_count;
    bool large;  // one large string's own block, not a chunk of small strings
  };

  char* Pointer(StringHandle handle) const {
    return slots_[handle >> kSlotBits] + (handle & (kSlotSize - 1));
  }
  // Copies text into a new place with room for capacity bytes.
  StringHandle Store(std::string_view text, std::size_t capacity);
  StringHandle StoreInBlock(std::string_view text, std::size_t capacity);
  // The large-string block that starts at handle, or nullptr.
  Block* BlockAt(StringHandle handle);
  std::size_t ChunkSize() const;
  // The start of a new chunk of size bytes; the caller decides whether it becomes the newest.
  StringHandle NewChunk(std::size_t size);
  std::uint32_t TakeSlots(std::size_t bytes);

  TreeMemory& memory_;
  std::vector<char*> slots_;
  std::vector<std::uint32_t> slot_blocks_;  // for each slot, the index of its block in blocks_
  std::vector<Block> blocks_;
  StringHandle tail_ = 0;            // the next free byte of the newest chunk
  StringHandle tail_end_ = 0;        // the end of the newest chunk
  std::size_t allocated_bytes_ = 0;  // in chunks and blocks, for sizing new chunks
};

}  // namespace htmldoc::detail
