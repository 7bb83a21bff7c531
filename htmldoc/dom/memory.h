// The memory of one tree's records, segments and chunks of strings: pieces taken from operator
// new as the tree grows and released together with it.
#pragma once

#include <cstddef>
#include <vector>

namespace htmldoc::detail {

class TreeMemory {
 public:
  // text_size, the length of the document's text, sizes the pieces that grow with the document
  // (0 when unknown).
  explicit TreeMemory(std::size_t text_size) : text_size_(text_size) {}
  ~TreeMemory();
  TreeMemory(const TreeMemory&) = delete;
  TreeMemory& operator=(const TreeMemory&) = delete;

  // bytes of uninitialised memory aligned to alignment (a power of two, at most
  // kBlockAlignment), valid as long as this object. A piece of its own, through operator new so
  // that programs which count the heap that way see the tree, and so that AddressSanitizer sees
  // an overrun of it.
  void* Allocate(std::size_t bytes, std::size_t alignment);

  std::size_t text_size() const { return text_size_; }

  static constexpr std::size_t kBlockAlignment = 16 * 1024;

 private:
  struct Piece {
    void* data;
    std::size_t alignment;
  };

  std::vector<Piece> pieces_;
  std::size_t text_size_;
};

}  // namespace htmldoc::detail
