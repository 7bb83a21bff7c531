// Single-byte encodings (https://encoding.spec.whatwg.org/#legacy-single-byte-encodings),
// x-user-defined and our bytes-as-code-points. Each table is read from glibc iconv once, byte by
// byte, then corrected where the Encoding Standard's index differs from glibc's table; decoding is
// one table look-up per byte.
#include <array>
#include <cstring>
#include <memory>
#include <mutex>

#include "htmldoc/encoding/detail.h"
#include "htmldoc/encoding/encoding.h"
#include "textutil/utf8.h"

namespace htmldoc::detail {
namespace {

struct Correction {
  unsigned char byte;
  char32_t code_point;
};

struct SingleByteEncoding {
  std::string_view name;
  const char* iconv_name;  // nullptr: the table is made by hand
  // Windows code pages: the bytes 0x80-0x9F glibc leaves undefined are the C1 controls of the
  // same number in the Encoding Standard's indexes (as in Windows itself).
  bool c1_for_undefined;
  const Correction* corrections;
  std::size_t correction_count;
};

// Where the Encoding Standard's index has a character that glibc's table lacks or maps
// differently.
constexpr Correction kKoi8U[] = {{0xAE, 0x045E}, {0xBE, 0x040E}};
constexpr Correction kMacintosh[] = {{0xC6, 0x2206}, {0xF0, 0xF8FF}};
constexpr Correction kWindows1255[] = {{0xCA, 0x05BA}};
constexpr Correction kXMacCyrillic[] = {{0xFF, 0x20AC}};

constexpr SingleByteEncoding kEncodings[] = {
    {"IBM866", "IBM866", false, nullptr, 0},
    {"ISO-8859-2", "ISO-8859-2", false, nullptr, 0},
    {"ISO-8859-3", "ISO-8859-3", false, nullptr, 0},
    {"ISO-8859-4", "ISO-8859-4", false, nullptr, 0},
    {"ISO-8859-5", "ISO-8859-5", false, nullptr, 0},
    {"ISO-8859-6", "ISO-8859-6", false, nullptr, 0},
    {"ISO-8859-7", "ISO-8859-7", false, nullptr, 0},
    {"ISO-8859-8", "ISO-8859-8", false, nullptr, 0},
    // Only the direction of display differs from ISO-8859-8.
    {"ISO-8859-8-I", "ISO-8859-8", false, nullptr, 0},
    {"ISO-8859-10", "ISO-8859-10", false, nullptr, 0},
    {"ISO-8859-13", "ISO-8859-13", false, nullptr, 0},
    {"ISO-8859-14", "ISO-8859-14", false, nullptr, 0},
    {"ISO-8859-15", "ISO-8859-15", false, nullptr, 0},
    {"ISO-8859-16", "ISO-8859-16", false, nullptr, 0},
    {"KOI8-R", "KOI8-R", false, nullptr, 0},
    {"KOI8-U", "KOI8-U", false, kKoi8U, std::size(kKoi8U)},
    {"macintosh", "MACINTOSH", false, kMacintosh, std::size(kMacintosh)},
    {"windows-874", "CP874", true, nullptr, 0},
    {"windows-1250", "CP1250", true, nullptr, 0},
    {"windows-1251", "CP1251", true, nullptr, 0},
    {"windows-1252", "CP1252", true, nullptr, 0},
    {"windows-1253", "CP1253", true, nullptr, 0},
    {"windows-1254", "CP1254", true, nullptr, 0},
    {"windows-1255", "CP1255", true, kWindows1255, std::size(kWindows1255)},
    {"windows-1256", "CP1256", true, nullptr, 0},
    {"windows-1257", "CP1257", true, nullptr, 0},
    {"windows-1258", "CP1258", true, nullptr, 0},
    {"x-mac-cyrillic", "MAC-CYRILLIC", false, kXMacCyrillic, std::size(kXMacCyrillic)},
    {"x-user-defined", nullptr, false, nullptr, 0},
    {kBytesAsCodePoints, nullptr, false, nullptr, 0},
};

constexpr std::size_t kEncodingCount = std::size(kEncodings);

// Each byte's UTF-8 form.
struct ByteTable {
  std::array<unsigned char, 256> length{};
  std::array<std::array<char, 4>, 256> utf8{};

  void Set(unsigned byte, char32_t code_point) {
    std::string bytes;
    textutil::AppendUtf8(bytes, code_point);
    length[byte] = static_cast<unsigned char>(bytes.size());
    std::memcpy(utf8[byte].data(), bytes.data(), bytes.size());
  }
};

// The code point of each byte 0x80-0xFF; 0 where the encoding has none.
std::array<char32_t, 128> HighHalf(const SingleByteEncoding& encoding) {
  std::array<char32_t, 128> high{};
  if (encoding.name == "x-user-defined") {
    // https://encoding.spec.whatwg.org/#x-user-defined-decoder
    for (unsigned b = 0; b < 128; ++b) high[b] = 0xF780 + b;
  } else if (encoding.name == kBytesAsCodePoints) {
    for (unsigned b = 0; b < 128; ++b) high[b] = 0x80 + b;
  } else {
    IconvHandle iconv(encoding.iconv_name);
    for (unsigned b = 0; b < 128; ++b) {
      const char byte = static_cast<char>(0x80 + b);
      high[b] = iconv.ConvertOne(std::string_view(&byte, 1));
      if (high[b] == 0 && encoding.c1_for_undefined && b < 0x20) high[b] = 0x80 + b;
    }
    for (std::size_t i = 0; i < encoding.correction_count; ++i) {
      high[encoding.corrections[i].byte - 0x80] = encoding.corrections[i].code_point;
    }
  }
  return high;
}

std::unique_ptr<ByteTable> BuildTable(const SingleByteEncoding& encoding) {
  auto table = std::make_unique<ByteTable>();
  for (unsigned b = 0; b < 0x80; ++b) table->Set(b, b);
  const auto high = HighHalf(encoding);
  for (unsigned b = 0; b < 128; ++b) table->Set(0x80 + b, high[b] != 0 ? high[b] : 0xFFFD);
  return table;
}

const ByteTable& TableFor(std::size_t index) {
  static std::array<std::once_flag, kEncodingCount> once;
  static std::array<std::unique_ptr<ByteTable>, kEncodingCount> tables;
  std::call_once(once[index], [index] { tables[index] = BuildTable(kEncodings[index]); });
  return *tables[index];
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// True when the 8 bytes at p are all ASCII.
bool AsciiWord(const unsigned char* p) {
  std::uint64_t word;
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
    size += table.length[p[i]] - 1;
    ++i;
  }
  std::string out(size, '\0');
  char* o = out.data();
  for (std::size_t i = 0; i < n;) {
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

bool DecodeSingleByte(std::string_view bytes, std::string_view encoding, std::string& out) {
  for (std::size_t i = 0; i < kEncodingCount; ++i) {
    if (kEncodings[i].name == encoding) {
      out = Decode(bytes, TableFor(i));
      return true;
    }
  }
  return false;
}

}  // namespace htmldoc::detail
