#include "download/body.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

namespace download {
namespace {

std::size_t PageRounded(std::size_t bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  return (bytes + page - 1) / page * page;
}

}  // namespace

Body::~Body() {
  if (data_ != nullptr) ::munmap(data_, capacity_);
}

Body::Body(Body&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

Body& Body::operator=(Body&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) ::munmap(data_, capacity_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

void Body::Reserve(std::size_t bytes) {
  if (bytes <= capacity_) return;
  const std::size_t capacity = PageRounded(bytes);
  void* room = data_ == nullptr ? ::mmap(nullptr, capacity, PROT_READ | PROT_WRITE,
                                         MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                                : ::mremap(data_, capacity_, capacity, MREMAP_MAYMOVE);
  if (room == MAP_FAILED) throw std::bad_alloc();
  data_ = static_cast<char*>(room);
  capacity_ = capacity;
}

void Body::Append(const char* data, std::size_t size, std::size_t most) {
  if (size == 0) return;
  const std::size_t needed = size_ + size;
  if (needed > capacity_) {
    constexpr std::size_t kFirstRoom = std::size_t{64} << 10;
    Reserve(std::max(needed, std::min(std::max(2 * capacity_, kFirstRoom), most)));
  }
  std::memcpy(data_ + size_, data, size);
  size_ = needed;
}

}  // namespace download
