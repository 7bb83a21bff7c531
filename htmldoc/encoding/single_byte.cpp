// Single-byte encodings (https://encoding.spec.whatwg.org/#legacy-single-byte-encodings),
// x-user-defined and our bytes-as-code-points. Each byte's UTF-8 form is tabled from the index
// when a page first needs the encoding; decoding is one table look-up per byte.
#include <array>
#include <cstring>
#include <memory>
#include <mutex>

#include "htmldoc/encoding/detail.h"
#include "htmldoc/encoding/encoding.h"
#include "htmldoc/encoding/indexes.h"
#include "textutil/utf8.h"

namespace htmldoc::detail {
namespace {

// A name's position here is also its slot in TableFor's arrays. Names are compared exactly, so
// callers pass the canonical spelling.
constexpr std::string_view kEncodings[] = {
    "IBM866",       "ISO-8859-2",   "ISO-8859-3",     "ISO-8859-4",     "ISO-8859-5",
    "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-8",     "ISO-8859-8-I",   "ISO-8859-10",
    "ISO-8859-13",  "ISO-8859-14",  "ISO-8859-15",    "ISO-8859-16",    "KOI8-R",
    "KOI8-U",       "macintosh",    "windows-874",    "windows-1250",   "windows-1251",
    "windows-1252", "windows-1253", "windows-1254",   "windows-1255",   "windows-1256",
    "windows-1257", "windows-1258", "x-mac-cyrillic", "x-user-defined", kBytesAsCodePoints,
};

constexpr std::size_t kEncodingCount = std::size(kEncodings);

// Each byte's UTF-8 form.
struct ByteTable {
  // At least 1 for every byte once BuildTable has run, which Decode's size sum relies on.
  std::array<unsigned char, 256> length{};
  std::array<std::array<char, 4>, 256> utf8{};

  void Set(unsigned byte, char32_t code_point) {
    std::string bytes;
    textutil::AppendUtf8(bytes, code_point);
    length[byte] = static_cast<unsigned char>(bytes.size());
    // Must fit the four bytes of a slot, the longest form UTF-8 has.
    std::memcpy(utf8[byte].data(), bytes.data(), bytes.size());
  }
};

std::unique_ptr<ByteTable> BuildTable(std::string_view encoding) {
  auto table = std::make_unique<ByteTable>();
  // The lower half maps to itself, one byte each. Decode depends on this when it copies ASCII
  // words without consulting the table.
  for (unsigned b = 0; b < 0x80; ++b) table->Set(b, b);
  for (unsigned b = 0; b < 0x80; ++b) {
    const char32_t c = SingleByteCodePoint(encoding, b);
    // A byte the index leaves unassigned decodes to U+FFFD, not to a NUL character.
    table->Set(0x80 + b, c != 0 ? c : 0xFFFD);
  }
  return table;
}

// Built on first use, from the index in the binary (256 characters' UTF-8 forms).
const ByteTable& TableFor(std::size_t index) {
  // One flag per encoding, so threads that need the same table wait for a single build while other
  // encodings are not held up. A built table is never replaced, so the reference stays good for
  // later calls.
  static std::array<std::once_flag, kEncodingCount> once;
  static std::array<std::unique_ptr<ByteTable>, kEncodingCount> tables;
  std::call_once(once[index], [index] { tables[index] = BuildTable(kEncodings[index]); });
  return *tables[index];
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// True when the 8 bytes at p are all ASCII.
bool AsciiWord(const unsigned char* p) {
  std::uint64_t word;
  // Copied rather than cast, because p may have any alignment.
  std::memcpy(&word, p, 8);
  return (word & kHighBits) == 0;
}

std::string Decode(std::string_view bytes, const ByteTable& table) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  // First the exact size, then the bytes: no reallocation.
  std::size_t size = n;
  for (std::size_t i = 0; i < n;) {
    if (i + 8 <= n && AsciiWord(p + i)) {
      i += 8;
      continue;
    }
    // Adds only what a byte grows by: "caf" and 0xE9 in windows-1252 is 4 bytes plus 2 - 1, so 5.
    size += table.length[p[i]] - 1;
    ++i;
  }
  std::string out(size, '\0');
  char* o = out.data();
  for (std::size_t i = 0; i < n;) {
    // Near a non-ASCII byte this fails and single bytes are taken until the next eight are ASCII
    // again; the last few bytes of the input go singly too.
    if (i + 8 <= n && AsciiWord(p + i)) {
      std::memcpy(o, p + i, 8);
      o += 8;
      i += 8;
      continue;
    }
    const unsigned char b = p[i++];
    const unsigned length = table.length[b];
    std::memcpy(o, table.utf8[b].data(), length);
    o += length;
  }
  return out;
}

}  // namespace

// The pointer is the byte minus 0x80, so 0 to 127. Apart from the two names handled first, the
// encoding must be one SingleByteIndex knows, since its result is indexed without a null check.
char32_t SingleByteCodePoint(std::string_view encoding, std::uint32_t pointer) {
  // https://encoding.spec.whatwg.org/#x-user-defined-decoder
  if (encoding == "x-user-defined") return 0xF780 + pointer;
  if (encoding == kBytesAsCodePoints) return 0x80 + pointer;
  return SingleByteIndex(encoding)[pointer];
}

bool DecodeSingleByte(std::string_view bytes, std::string_view encoding, std::string& out) {
  for (std::size_t i = 0; i < kEncodingCount; ++i) {
    if (kEncodings[i] == encoding) {
      out = Decode(bytes, TableFor(i));
      return true;
    }
  }
  // For a name not in the list, out is left as it was.
  return false;
}

}  // namespace htmldoc::detail
