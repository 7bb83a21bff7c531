// Every pointer of every index of the Encoding Standard decoded, and every code point of it
// encoded back, against the index files themselves (htmldoc/encoding/indexes/, read here): the
// tables the build generates, and the decoders' and encoders' arithmetic around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "htmldoc/encoding/detail.h"
#include "htmldoc/encoding/encoding.h"
#include "tests/support/read_file.h"
#include "textutil/utf8.h"
#include "weburl/url.h"

namespace htmldoc {
namespace {

// pointer -> code point, as the file lists them.
using Index = std::map<std::uint32_t, char32_t>;

Index ReadIndex(std::string_view name) {
  const std::string text =
      test_files::ReadFile(std::string(ENCODING_INDEXES) + "/index-" + std::string(name) + ".txt");
  Index index;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::uint32_t pointer = 0;
    std::string code_point;
    fields >> pointer >> code_point;
    index[pointer] = static_cast<char32_t>(std::stoul(code_point, nullptr, 16));
  }
  return index;
}

std::string Utf8(char32_t c) {
  std::string out;
  textutil::AppendUtf8(out, c);
  return out;
}

const std::string kFffd = Utf8(0xFFFD);

// What the encoder writes for one code point; "error" where it has no bytes for it.
std::string EncodeOne(const weburl::QueryEncoding& encoding, char32_t c) {
  const weburl::EncodedText encoded = encoding.Encode(Utf8(c));
  return encoded.unencodable.empty() ? encoded.bytes : "error";
}

std::string Hex(std::string_view bytes) {
  std::string out;
  for (const char b : bytes) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    out += kDigits[static_cast<unsigned char>(b) >> 4];
    out += kDigits[static_cast<unsigned char>(b) & 0xF];
    out += ' ';
  }
  return out;
}

// The bytes of a two-byte pointer: lead = pointer / trails + lead_offset (from 0x1F on, + the
// second offset: Shift_JIS), trail = pointer % trails + trail_offset (from 0x3F on, + the second).
struct PairForm {
  std::uint32_t trails, lead_offset, lead_offset_from_0x1f, trail_offset, trail_offset_from_0x3f;

  std::string Bytes(std::uint32_t pointer) const {
    const std::uint32_t lead = pointer / trails, trail = pointer % trails;
    return {static_cast<char>(lead + (lead < 0x1F ? lead_offset : lead_offset_from_0x1f)),
            static_cast<char>(trail + (trail < 0x3F ? trail_offset : trail_offset_from_0x3f))};
  }
};

constexpr PairForm kShiftJis{188, 0x81, 0xC1, 0x40, 0x41};
constexpr PairForm kEucJp{94, 0xA1, 0xA1, 0xA1, 0xA1};
constexpr PairForm kEucKr{190, 0x81, 0x81, 0x41, 0x41};
constexpr PairForm kGb18030{190, 0x81, 0x81, 0x40, 0x41};
constexpr PairForm kBig5{157, 0x81, 0x81, 0x40, 0x62};

// The decoder's text for one pointer's bytes: its code point, else an error, after which a trail
// byte that is ASCII is read again.
std::string Expected(const Index& index, std::uint32_t pointer, std::string_view bytes) {
  if (const auto found = index.find(pointer); found != index.end()) return Utf8(found->second);
  const auto trail = static_cast<unsigned char>(bytes.back());
  return trail < 0x80 ? kFffd + static_cast<char>(trail) : kFffd;
}

// The pointer an encoder writes for each code point: the first (or where `last`, the last) of
// those the predicate keeps.
template <typename Keep>
std::map<char32_t, std::uint32_t> EncoderPointers(const Index& index, Keep keep,
                                                  bool (*last)(char32_t) = nullptr) {
  std::map<char32_t, std::uint32_t> pointers;
  for (const auto& [pointer, c] : index) {
    if (!keep(pointer)) continue;
    const bool take_last = last != nullptr && last(c);
    if (!pointers.contains(c) || take_last) pointers[c] = pointer;
  }
  return pointers;
}

bool Everything(std::uint32_t) { return true; }

// The code points the encoders map by hand before their index (covered by query_encoding_test).
bool ByHand(char32_t c) {
  return c < 0x80 || c == 0xA5 || c == 0x203E || c == 0x2212 || (c >= 0xFF61 && c <= 0xFF9F);
}

// Every code point of `index`: the encoder's bytes are those of its pointer, or an error where the
// encoder may not write any of its pointers.
void ExpectEncodes(std::string_view encoding, const Index& index,
                   const std::map<char32_t, std::uint32_t>& pointers,
                   std::string (*bytes)(std::uint32_t)) {
  const std::unique_ptr<weburl::QueryEncoding> encoder = QueryEncodingFor(encoding);
  for (const auto& [pointer, c] : index) {
    if (ByHand(c)) continue;
    const auto found = pointers.find(c);
    const std::string expected = found == pointers.end() ? "error" : bytes(found->second);
    EXPECT_EQ(EncodeOne(*encoder, c), expected)
        << encoding << " U+" << std::hex << static_cast<std::uint32_t>(c);
  }
}

constexpr std::string_view kSingleByte[] = {
    "IBM866",       "ISO-8859-2",   "ISO-8859-3",   "ISO-8859-4",    "ISO-8859-5",   "ISO-8859-6",
    "ISO-8859-7",   "ISO-8859-8",   "ISO-8859-8-I", "ISO-8859-10",   "ISO-8859-13",  "ISO-8859-14",
    "ISO-8859-15",  "ISO-8859-16",  "KOI8-R",       "KOI8-U",        "macintosh",    "windows-874",
    "windows-1250", "windows-1251", "windows-1252", "windows-1253",  "windows-1254", "windows-1255",
    "windows-1256", "windows-1257", "windows-1258", "x-mac-cyrillic"};

// https://encoding.spec.whatwg.org/#single-byte-decoder and #single-byte-encoder
TEST(EncodingIndexes, SingleByte) {
  for (const std::string_view encoding : kSingleByte) {
    const std::string file = encoding == "ISO-8859-8-I" ? "iso-8859-8" : [&] {
      std::string lower(encoding);
      std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
      return lower;
    }();
    const Index index = ReadIndex(file);
    for (std::uint32_t pointer = 0; pointer < 128; ++pointer) {
      const std::string byte(1, static_cast<char>(0x80 + pointer));
      const auto found = index.find(pointer);
      EXPECT_EQ(detail::DecodeToUtf8(byte, encoding),
                found == index.end() ? kFffd : Utf8(found->second))
          << encoding << " " << Hex(byte);
    }
    ExpectEncodes(encoding, index, EncoderPointers(index, Everything),
                  [](std::uint32_t pointer) { return std::string(1, char(0x80 + pointer)); });
  }
}

// https://encoding.spec.whatwg.org/#shift_jis-decoder: jis0208 and the user-defined area; the
// encoder passes over the NEC-selected IBM extensions (#index-shift_jis-pointer).
TEST(EncodingIndexes, ShiftJis) {
  const Index index = ReadIndex("jis0208");
  for (std::uint32_t pointer = 0; pointer < 60 * 188; ++pointer) {
    const std::string bytes = kShiftJis.Bytes(pointer);
    const std::string expected = pointer >= 8836 && pointer <= 10715
                                     ? Utf8(0xE000 - 8836 + pointer)
                                     : Expected(index, pointer, bytes);
    EXPECT_EQ(detail::DecodeToUtf8(bytes, "Shift_JIS"), expected) << Hex(bytes);
  }
  ExpectEncodes("Shift_JIS", index,
                EncoderPointers(index, [](std::uint32_t p) { return p < 8272 || p > 8835; }),
                [](std::uint32_t pointer) { return kShiftJis.Bytes(pointer); });
}

// https://encoding.spec.whatwg.org/#euc-jp-decoder: jis0208, and jis0212 after 0x8F; the
// encoders of EUC-JP and ISO-2022-JP write jis0208 only.
TEST(EncodingIndexes, EucJpAndIso2022Jp) {
  const Index jis0208 = ReadIndex("jis0208");
  const Index jis0212 = ReadIndex("jis0212");
  for (std::uint32_t pointer = 0; pointer < 94 * 94; ++pointer) {
    const std::string bytes = kEucJp.Bytes(pointer);
    EXPECT_EQ(detail::DecodeToUtf8(bytes, "EUC-JP"), Expected(jis0208, pointer, bytes))
        << Hex(bytes);
    EXPECT_EQ(detail::DecodeToUtf8("\x8F" + bytes, "EUC-JP"), Expected(jis0212, pointer, bytes))
        << "8F " << Hex(bytes);
    std::string seven_bit = bytes;
    for (char& b : seven_bit) b = static_cast<char>(b - 0x80);
    EXPECT_EQ(detail::DecodeToUtf8("\x1B$B" + seven_bit + "\x1B(B", "ISO-2022-JP"),
              Expected(jis0208, pointer, bytes))
        << "ISO-2022-JP " << Hex(seven_bit);
  }
  const auto pointers = EncoderPointers(jis0208, Everything);
  ExpectEncodes("EUC-JP", jis0208, pointers, [](std::uint32_t pointer) {
    return pointer < 94 * 94 ? kEucJp.Bytes(pointer) : std::string("error");
  });
  ExpectEncodes("ISO-2022-JP", jis0208, pointers, [](std::uint32_t pointer) {
    if (pointer >= 94 * 94) return std::string("error");
    std::string bytes = kEucJp.Bytes(pointer);
    for (char& b : bytes) b = static_cast<char>(b - 0x80);
    return "\x1B$B" + bytes + "\x1B(B";
  });
  // No code point of jis0212 alone is written.
  const std::unique_ptr<weburl::QueryEncoding> euc_jp = QueryEncodingFor("EUC-JP");
  for (const auto& [pointer, c] : jis0212) {
    if (!pointers.contains(c) && !ByHand(c)) {
      EXPECT_EQ(EncodeOne(*euc_jp, c), "error") << "U+" << std::hex << std::uint32_t(c);
    }
  }
}

// https://encoding.spec.whatwg.org/#euc-kr-decoder
TEST(EncodingIndexes, EucKr) {
  const Index index = ReadIndex("euc-kr");
  for (std::uint32_t pointer = 0; pointer < 126 * 190; ++pointer) {
    const std::string bytes = kEucKr.Bytes(pointer);
    EXPECT_EQ(detail::DecodeToUtf8(bytes, "EUC-KR"), Expected(index, pointer, bytes)) << Hex(bytes);
  }
  ExpectEncodes("EUC-KR", index, EncoderPointers(index, Everything),
                [](std::uint32_t pointer) { return kEucKr.Bytes(pointer); });
}

// https://encoding.spec.whatwg.org/#big5-decoder: four pointers are two code points each; the
// encoder passes over Hong Kong's extensions (the leads below 0xA1) and takes the last pointer
// of six code points (#index-big5-pointer).
TEST(EncodingIndexes, Big5) {
  const Index index = ReadIndex("big5");
  const std::map<std::uint32_t, std::string> kTwoCodePoints = {{1133, Utf8(0xCA) + Utf8(0x304)},
                                                               {1135, Utf8(0xCA) + Utf8(0x30C)},
                                                               {1164, Utf8(0xEA) + Utf8(0x304)},
                                                               {1166, Utf8(0xEA) + Utf8(0x30C)}};
  for (std::uint32_t pointer = 0; pointer < 126 * 157; ++pointer) {
    const std::string bytes = kBig5.Bytes(pointer);
    const auto two = kTwoCodePoints.find(pointer);
    EXPECT_EQ(detail::DecodeToUtf8(bytes, "Big5"),
              two != kTwoCodePoints.end() ? two->second : Expected(index, pointer, bytes))
        << Hex(bytes);
  }
  ExpectEncodes("Big5", index,
                EncoderPointers(
                    index, [](std::uint32_t p) { return p >= (0xA1 - 0x81) * 157; },
                    [](char32_t c) {
                      return c == 0x2550 || c == 0x255E || c == 0x2561 || c == 0x256A ||
                             c == 0x5341 || c == 0x5345;
                    }),
                [](std::uint32_t pointer) { return kBig5.Bytes(pointer); });
}

// gb18030's four bytes of a ranges pointer.
std::string FourBytes(std::uint32_t pointer) {
  return {static_cast<char>(pointer / 12600 + 0x81),
          static_cast<char>(pointer % 12600 / 1260 + 0x30),
          static_cast<char>(pointer % 1260 / 10 + 0x81), static_cast<char>(pointer % 10 + 0x30)};
}

// https://encoding.spec.whatwg.org/#gb18030-decoder and #gb18030-encoder: the two-byte index,
// the ranges of the four-byte forms (and their two exceptions), U+E5E5, and GB18030-2022's
// private use code points that still encode to their former bytes.
TEST(EncodingIndexes, Gb18030) {
  const Index index = ReadIndex("gb18030");
  for (std::uint32_t pointer = 0; pointer < 126 * 190; ++pointer) {
    const std::string bytes = kGb18030.Bytes(pointer);
    for (const std::string_view encoding : {"gb18030", "GBK"}) {
      EXPECT_EQ(detail::DecodeToUtf8(bytes, encoding), Expected(index, pointer, bytes))
          << encoding << " " << Hex(bytes);
    }
  }
  const auto pointers = EncoderPointers(index, Everything);
  ExpectEncodes("gb18030", index, pointers,
                [](std::uint32_t pointer) { return kGb18030.Bytes(pointer); });
  // GBK writes the euro sign as the single byte its decoders read as it.
  Index gbk_index = index;
  std::erase_if(gbk_index, [](const auto& entry) { return entry.second == 0x20AC; });
  ExpectEncodes("GBK", gbk_index, pointers,
                [](std::uint32_t pointer) { return kGb18030.Bytes(pointer); });

  // The ranges: pointer -> code point, linear from each range's start.
  const Index ranges = ReadIndex("gb18030-ranges");
  const auto ranges_code_point = [&](std::uint32_t pointer) -> char32_t {
    if ((pointer > 39419 && pointer < 189000) || pointer > 1237575) return 0;
    if (pointer == 7457) return 0xE7C7;
    if (pointer >= 189000) return 0x10000 + pointer - 189000;
    const auto range = std::prev(ranges.upper_bound(pointer));
    return range->second + pointer - range->first;
  };
  for (const std::uint32_t pointer :
       {0u, 35u, 36u, 7456u, 7457u, 7458u, 39419u, 39420u, 188999u, 189000u, 1237575u, 1237576u}) {
    const char32_t c = ranges_code_point(pointer);
    EXPECT_EQ(detail::DecodeToUtf8(FourBytes(pointer), "gb18030"), c == 0 ? kFffd : Utf8(c))
        << pointer;
  }
  for (const auto& [start, c] : ranges) {
    for (const std::uint32_t pointer : {start, start + 1}) {
      EXPECT_EQ(detail::DecodeToUtf8(FourBytes(pointer), "gb18030"),
                Utf8(ranges_code_point(pointer)))
          << pointer;
    }
  }

  // Every code point of the Basic Multilingual Plane outside index gb18030: its ranges pointer
  // (the inverse of the above), or nothing in GBK.
  std::map<char32_t, std::uint32_t> four_byte;
  for (std::uint32_t pointer = 0; pointer <= 39419; ++pointer) {
    const char32_t c = ranges_code_point(pointer);
    if (c != 0xE7C7 || pointer == 7457) four_byte.emplace(c, pointer);
  }
  const std::unique_ptr<weburl::QueryEncoding> gb18030 = QueryEncodingFor("gb18030");
  const std::unique_ptr<weburl::QueryEncoding> gbk = QueryEncodingFor("GBK");
  const std::map<char32_t, std::uint32_t> kPrivateUse = {
      {0xE78D, 0xA6D9}, {0xE78E, 0xA6DA}, {0xE78F, 0xA6DB}, {0xE790, 0xA6DC}, {0xE791, 0xA6DD},
      {0xE792, 0xA6DE}, {0xE793, 0xA6DF}, {0xE794, 0xA6EC}, {0xE795, 0xA6ED}, {0xE796, 0xA6F3},
      {0xE81E, 0xFE59}, {0xE826, 0xFE61}, {0xE82B, 0xFE66}, {0xE82C, 0xFE67}, {0xE832, 0xFE6D},
      {0xE843, 0xFE7E}, {0xE854, 0xFE90}, {0xE864, 0xFEA0}};
  for (char32_t c = 0x80; c < 0x10000; ++c) {
    if (textutil::IsSurrogate(c) || pointers.contains(c)) continue;
    std::string expected_gb18030 = "error";
    std::string expected_gbk = "error";
    if (const auto found = kPrivateUse.find(c); found != kPrivateUse.end()) {
      expected_gb18030 = expected_gbk = {static_cast<char>(found->second >> 8),
                                         static_cast<char>(found->second & 0xFF)};
    } else if (c != 0xE5E5) {
      const auto four = four_byte.find(c);
      ASSERT_NE(four, four_byte.end()) << "U+" << std::hex << std::uint32_t(c) << " in no range";
      expected_gb18030 = FourBytes(four->second);
    }
    EXPECT_EQ(EncodeOne(*gb18030, c), expected_gb18030) << "U+" << std::hex << std::uint32_t(c);
    EXPECT_EQ(EncodeOne(*gbk, c), expected_gbk) << "GBK U+" << std::hex << std::uint32_t(c);
  }
  EXPECT_EQ(EncodeOne(*gb18030, 0x10000), FourBytes(189000));
  EXPECT_EQ(EncodeOne(*gb18030, 0x10FFFF), FourBytes(1237575));
  EXPECT_EQ(EncodeOne(*gbk, 0x20AC), "\x80");
}

}  // namespace
}  // namespace htmldoc
