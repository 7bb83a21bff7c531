// The Encoding Standard's encoders of the legacy encodings, for the queries of the addresses a
// document in one of them resolves (https://url.spec.whatwg.org/#query-state), over the same
// indexes as this folder's decoders (indexes.h). An encoder searches its index by code point: that
// reverse index is sorted from the table when a query first needs it.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "htmldoc/encoding/detail.h"
#include "htmldoc/encoding/encoding.h"
#include "htmldoc/encoding/indexes.h"
#include "textutil/utf8.h"

namespace htmldoc {
namespace {

// An index as an encoder searches it: (code point, pointer), sorted by code point and, for one
// code point, by pointer.
using PointerIndex = std::vector<std::pair<char32_t, std::uint32_t>>;

using BytesOfPointer = void (*)(std::uint32_t pointer, std::string& out);

void Push(std::string& out, std::uint32_t byte) { out += static_cast<char>(byte); }

// One byte, for an encoder's handler that has it: true.
bool PushOne(std::string& out, std::uint32_t byte) {
  Push(out, byte);
  return true;
}

// The bytes each encoding's decoder reads as the pointer (the inverse of its arithmetic).
void SingleBytePointer(std::uint32_t pointer, std::string& out) { Push(out, 0x80 + pointer); }

// A two-byte form: the lead's number is pointer / trails, the trail's pointer % trails; each
// byte is its number plus an offset, or plus another from a cut on.
struct PairForm {
  std::uint32_t trails;
  std::uint32_t lead_offset, lead_cut, lead_offset_from_cut;
  std::uint32_t trail_offset, trail_cut, trail_offset_from_cut;
};

constexpr std::uint32_t kNoCut = 0x100;
constexpr PairForm kShiftJisPair{188, 0x81, 0x1F, 0xC1, 0x40, 0x3F, 0x41};
constexpr PairForm kEucJpPair{94, 0xA1, kNoCut, 0, 0xA1, kNoCut, 0};
constexpr PairForm kIso2022JpPair{94, 0x21, kNoCut, 0, 0x21, kNoCut, 0};
constexpr PairForm kEucKrPair{190, 0x81, kNoCut, 0, 0x41, kNoCut, 0};
constexpr PairForm kGb18030Pair{190, 0x81, kNoCut, 0, 0x40, 0x3F, 0x41};
constexpr PairForm kBig5Pair{157, 0x81, kNoCut, 0, 0x40, 0x3F, 0x62};

template <const PairForm& form>
void PairPointer(std::uint32_t pointer, std::string& out) {
  const std::uint32_t lead = pointer / form.trails;
  const std::uint32_t trail = pointer % form.trails;
  Push(out, lead + (lead < form.lead_cut ? form.lead_offset : form.lead_offset_from_cut));
  Push(out, trail + (trail < form.trail_cut ? form.trail_offset : form.trail_offset_from_cut));
}

void Gb18030FourBytePointer(std::uint32_t pointer, std::string& out) {
  Push(out, pointer / (10 * 126 * 10) + 0x81);
  pointer %= 10 * 126 * 10;
  Push(out, pointer / (10 * 126) + 0x30);
  pointer %= 10 * 126;
  Push(out, pointer / 10 + 0x81);
  Push(out, pointer % 10 + 0x30);
}

// The pointers [first, end) that have a code point, skipping [skip_first, skip_end).
template <typename CodePoint>
PointerIndex ReverseIndex(CodePoint code_point, std::uint32_t first, std::uint32_t end,
                          std::uint32_t skip_first = 0, std::uint32_t skip_end = 0) {
  PointerIndex index;
  index.reserve(end - first);
  for (std::uint32_t pointer = first; pointer < end; ++pointer) {
    if (pointer >= skip_first && pointer < skip_end) continue;
    if (const char32_t c = code_point(pointer); c != 0) index.emplace_back(c, pointer);
  }
  // By code point, and a code point's pointers in order.
  std::sort(index.begin(), index.end());
  return index;
}

template <std::span<const char16_t> (*table)()>
char32_t TableCodePoint(std::uint32_t pointer) {
  return detail::IndexCodePoint(table(), pointer);
}

template <std::span<const char16_t> (*table)()>
PointerIndex ReverseOf(std::uint32_t skip_first = 0, std::uint32_t skip_end = 0) {
  return ReverseIndex(TableCodePoint<table>, 0, static_cast<std::uint32_t>(table().size()),
                      skip_first, skip_end);
}

// https://encoding.spec.whatwg.org/#index-gb18030-ranges-pointer
std::uint32_t Gb18030RangesPointer(char32_t c) {
  if (c == 0xE7C7) return 7457;
  if (c >= 0x10000) return 189000 + (c - 0x10000);
  const auto ranges = detail::Gb18030Ranges();
  // The last range whose code point is at or before c (the first is U+0080).
  const auto after = std::upper_bound(ranges.begin(), ranges.end(), c,
                                      [](char32_t v, const auto& r) { return v < r.code_point; });
  const auto& range = *std::prev(after);
  return range.pointer + (c - range.code_point);
}

// https://encoding.spec.whatwg.org/#gb18030-encoder: the private use code points that index
// gb18030 had at these bytes before GB18030-2022, which still encode to them.
constexpr std::pair<char16_t, char16_t> kGb18030PrivateUse[] = {
    {0xE78D, 0xA6D9}, {0xE78E, 0xA6DA}, {0xE78F, 0xA6DB}, {0xE790, 0xA6DC}, {0xE791, 0xA6DD},
    {0xE792, 0xA6DE}, {0xE793, 0xA6DF}, {0xE794, 0xA6EC}, {0xE795, 0xA6ED}, {0xE796, 0xA6F3},
    {0xE81E, 0xFE59}, {0xE826, 0xFE61}, {0xE82B, 0xFE66}, {0xE82C, 0xFE67}, {0xE832, 0xFE6D},
    {0xE843, 0xFE7E}, {0xE854, 0xFE90}, {0xE864, 0xFEA0}};

// https://encoding.spec.whatwg.org/#index-pointer: the first pointer of the code point (the last,
// where an encoder asks for it); nullopt where the index lacks it.
std::optional<std::uint32_t> Find(const PointerIndex& index, char32_t c, bool last = false) {
  const auto [from, to] =
      std::equal_range(index.begin(), index.end(), std::pair<char32_t, std::uint32_t>(c, 0),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
  if (from == to) return std::nullopt;
  return last ? std::prev(to)->second : from->second;
}

enum class Kind { single_byte, shift_jis, euc_jp, iso_2022_jp, euc_kr, big5, gbk, gb18030 };

// The jis0208 pointers EUC-JP and ISO-2022-JP have bytes for (94 rows of 94).
constexpr std::uint32_t kJis0208Rows = 94 * 94;

// Not for two threads at once: it reads its index when first needed.
class LegacyEncoding final : public weburl::QueryEncoding {
 public:
  LegacyEncoding(std::string_view name, Kind kind) : name_(name), kind_(kind) {}

  weburl::EncodedText Encode(std::string_view text) const override {
    weburl::EncodedText out;
    Iso2022JpState state = Iso2022JpState::ascii;
    for (const char32_t c : textutil::CodePoints(text)) {
      if (kind_ == Kind::iso_2022_jp) {
        EncodeIso2022Jp(c, state, out);
      } else if (!EncodeOne(c, out.bytes)) {
        out.unencodable.emplace_back(out.bytes.size(), c);
      }
    }
    if (state != Iso2022JpState::ascii) out.bytes += "\x1B(B";
    return out;
  }

  bool KeepsAscii() const override { return kind_ != Kind::iso_2022_jp; }

 private:
  enum class Iso2022JpState { ascii, roman, jis0208 };

  // The index, read when first needed: a document whose queries are ASCII never needs it.
  const PointerIndex& Index() const {
    if (!index_) {
      switch (kind_) {
        case Kind::single_byte:
          index_ = ReverseIndex(
              [this](std::uint32_t pointer) { return detail::SingleByteCodePoint(name_, pointer); },
              0, 128);
          break;
        // https://encoding.spec.whatwg.org/#index-shift_jis-pointer: not the NEC-selected IBM
        // extensions, whose characters are found again further on.
        case Kind::shift_jis:
          index_ = ReverseOf<detail::Jis0208Index>(8272, 8836);
          break;
        case Kind::euc_jp:
        case Kind::iso_2022_jp:
          index_ = ReverseIndex(TableCodePoint<detail::Jis0208Index>, 0, kJis0208Rows);
          break;
        case Kind::euc_kr:
          index_ = ReverseOf<detail::EucKrIndex>();
          break;
        // https://encoding.spec.whatwg.org/#index-big5-pointer: without Hong Kong's extensions
        // (the leads below 0xA1).
        case Kind::big5:
          index_ =
              ReverseIndex(detail::Big5CodePoint, (0xA1 - 0x81) * 157, detail::Big5IndexSize());
          break;
        case Kind::gbk:
        case Kind::gb18030:
          index_ = ReverseOf<detail::Gb18030Index>();
          break;
      }
    }
    return *index_;
  }

  // The encoder's handler for one code point (not ISO-2022-JP's): false for an error.
  bool EncodeOne(char32_t c, std::string& out) const {
    if (c < 0x80) {
      Push(out, c);
      return true;
    }
    switch (kind_) {
      case Kind::single_byte:
        return Table(c, out, SingleBytePointer);
      // https://encoding.spec.whatwg.org/#shift_jis-encoder
      case Kind::shift_jis:
        if (c == 0x80) return PushOne(out, 0x80);
        if (c == 0xA5) return PushOne(out, 0x5C);
        if (c == 0x203E) return PushOne(out, 0x7E);
        if (c >= 0xFF61 && c <= 0xFF9F) return PushOne(out, c - 0xFF61 + 0xA1);
        return Table(c == 0x2212 ? 0xFF0D : c, out, PairPointer<kShiftJisPair>);
      // https://encoding.spec.whatwg.org/#euc-jp-encoder
      case Kind::euc_jp:
        if (c == 0xA5) return PushOne(out, 0x5C);
        if (c == 0x203E) return PushOne(out, 0x7E);
        if (c >= 0xFF61 && c <= 0xFF9F) {
          Push(out, 0x8E);
          Push(out, c - 0xFF61 + 0xA1);
          return true;
        }
        return Table(c == 0x2212 ? 0xFF0D : c, out, PairPointer<kEucJpPair>);
      // https://encoding.spec.whatwg.org/#euc-kr-encoder
      case Kind::euc_kr:
        return Table(c, out, PairPointer<kEucKrPair>);
      // https://encoding.spec.whatwg.org/#big5-encoder: of the code points twice in the index,
      // these take their last pointer.
      case Kind::big5: {
        const bool last =
            c == 0x2550 || c == 0x255E || c == 0x2561 || c == 0x256A || c == 0x5341 || c == 0x5345;
        return Write(Index(), c, out, PairPointer<kBig5Pair>, last);
      }
      // https://encoding.spec.whatwg.org/#gb18030-encoder
      case Kind::gbk:
      case Kind::gb18030:
        if (c == 0xE5E5) return false;
        if (kind_ == Kind::gbk && c == 0x20AC) return PushOne(out, 0x80);
        for (const auto& [private_use, pair] : kGb18030PrivateUse) {
          if (c == private_use) {
            Push(out, pair >> 8);
            return PushOne(out, pair & 0xFF);
          }
        }
        if (Table(c, out, PairPointer<kGb18030Pair>)) return true;
        if (kind_ == Kind::gbk) return false;
        Gb18030FourBytePointer(Gb18030RangesPointer(c), out);
        return true;
      case Kind::iso_2022_jp:
        break;
    }
    return false;
  }

  bool Table(char32_t c, std::string& out, BytesOfPointer bytes) const {
    return Write(Index(), c, out, bytes);
  }

  // The bytes of the code point's pointer in `index` (Find's); false where it has none.
  static bool Write(const PointerIndex& index, char32_t c, std::string& out, BytesOfPointer bytes,
                    bool last = false) {
    const std::optional<std::uint32_t> pointer = Find(index, c, last);
    if (!pointer) return false;
    bytes(*pointer, out);
    return true;
  }

  // https://encoding.spec.whatwg.org/#iso-2022-jp-encoder: a code point "prepended" to the input
  // is the same code point handled again in the state it left.
  void EncodeIso2022Jp(char32_t c, Iso2022JpState& state, weburl::EncodedText& out) const {
    std::string& bytes = out.bytes;
    for (;;) {
      const bool ascii_like = state == Iso2022JpState::ascii || state == Iso2022JpState::roman;
      if (ascii_like && (c == 0x0E || c == 0x0F || c == 0x1B)) {
        out.unencodable.emplace_back(bytes.size(), 0xFFFD);
        return;
      }
      if (state == Iso2022JpState::ascii && c < 0x80) return Push(bytes, c);
      if (state == Iso2022JpState::roman &&
          ((c < 0x80 && c != 0x5C && c != 0x7E) || c == 0xA5 || c == 0x203E)) {
        return Push(bytes, c < 0x80 ? c : c == 0xA5 ? 0x5C : 0x7E);
      }
      if (c < 0x80) {
        bytes += "\x1B(B";
        state = Iso2022JpState::ascii;
        continue;
      }
      if (c == 0xA5 || c == 0x203E) {
        bytes += "\x1B(J";
        state = Iso2022JpState::roman;
        continue;
      }
      char32_t mapped = c == 0x2212 ? 0xFF0D : c;
      if (mapped >= 0xFF61 && mapped <= 0xFF9F) {
        mapped = detail::Iso2022JpKatakanaIndex()[mapped - 0xFF61];
      }
      const std::optional<std::uint32_t> pointer = Find(Index(), mapped);
      if (!pointer) {
        if (state == Iso2022JpState::jis0208) {
          bytes += "\x1B(B";
          state = Iso2022JpState::ascii;
          continue;
        }
        out.unencodable.emplace_back(bytes.size(), mapped);
        return;
      }
      if (state != Iso2022JpState::jis0208) {
        bytes += "\x1B$B";
        state = Iso2022JpState::jis0208;
        continue;
      }
      return PairPointer<kIso2022JpPair>(*pointer, bytes);
    }
  }

  std::string name_;
  Kind kind_;
  mutable std::optional<PointerIndex> index_;
};

}  // namespace

std::unique_ptr<weburl::QueryEncoding> QueryEncodingFor(std::string_view encoding) {
  const std::string_view name = detail::CanonicalName(encoding);
  // https://encoding.spec.whatwg.org/#get-an-output-encoding
  if (name == "UTF-8" || name == "UTF-16BE" || name == "UTF-16LE" || name == "replacement") {
    return nullptr;
  }
  constexpr std::pair<std::string_view, Kind> kMultiByte[] = {
      {"Shift_JIS", Kind::shift_jis}, {"EUC-JP", Kind::euc_jp}, {"ISO-2022-JP", Kind::iso_2022_jp},
      {"EUC-KR", Kind::euc_kr},       {"Big5", Kind::big5},     {"GBK", Kind::gbk},
      {"gb18030", Kind::gb18030}};
  Kind kind = Kind::single_byte;
  for (const auto& [multi_byte_name, multi_byte_kind] : kMultiByte) {
    if (name == multi_byte_name) kind = multi_byte_kind;
  }
  return std::make_unique<LegacyEncoding>(name, kind);
}

}  // namespace htmldoc
