// The glibc iconv handle shared by the decoders.
#include <bit>
#include <cstring>
#include <stdexcept>

#include "htmldoc/encoding/detail.h"

namespace htmldoc::detail {
namespace {

// Converts one short byte sequence at a time to UTF-32 through an iconv descriptor the handle
// owns. The byte order is spelled out because glibc's plain "UTF-32" writes a byte order mark
// first, which ConvertOne would count as a code point.
constexpr const char* kUtf32Native =
    std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";

}  // namespace

IconvHandle::IconvHandle(const char* from) : descriptor_(iconv_open(kUtf32Native, from)) {
  // Throwing here skips the destructor, so iconv_close never gets the failed descriptor.
  if (descriptor_ == reinterpret_cast<iconv_t>(-1)) {
    throw std::runtime_error(std::string("The character set ") + from +
                             " is not available (glibc iconv).");
  }
}

IconvHandle::~IconvHandle() { iconv_close(descriptor_); }

char32_t IconvHandle::ConvertOne(std::string_view bytes) {
  Reset();
  char* in = const_cast<char*>(bytes.data());
  std::size_t in_left = bytes.size();
  char32_t out[2] = {0, 0};
  char* out_ptr = reinterpret_cast<char*>(out);
  std::size_t out_left = sizeof out;
  const std::size_t result = iconv(descriptor_, &in, &in_left, &out_ptr, &out_left);
  // One code point leaves 4 of the 8 bytes, so (8 - 4) / 4 = 1; empty input gives 0 and a pair 2,
  // both refused below.
  const std::size_t produced = (sizeof out - out_left) / sizeof(char32_t);
  if (result == static_cast<std::size_t>(-1) || in_left != 0 || produced != 1) return 0;
  return out[0];
}

}  // namespace htmldoc::detail
