#include "weburl/idna.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "textutil/ascii.h"
#include "textutil/utf8.h"
#include "weburl/idna_tables.h"
#include "weburl/nfc.h"
#include "weburl/punycode.h"

namespace weburl {
namespace {

using detail::BidiClass;
using detail::IdnaStatus;
using detail::JoiningType;

constexpr char32_t kZeroWidthNonJoiner = 0x200C, kZeroWidthJoiner = 0x200D;
constexpr std::uint8_t kViramaClass = 9;

using Label = std::span<const char32_t>;

struct Properties {
  BidiClass bidi;
  JoiningType joining;
  bool mark;
  bool nfc_inert;
};

// Where in a table of runs to look for c's: the whole table, or for most code points the few
// runs its block's index names.
std::pair<const std::uint32_t*, const std::uint32_t*> RunsToSearch(const std::uint32_t* runs,
                                                                   std::size_t count,
                                                                   const std::uint16_t* index,
                                                                   char32_t c) {
  if (c >= detail::kIndexedEnd) return {runs, runs + count};
  const char32_t block = c / detail::kIndexBlock;
  return {runs + index[block] + 1, runs + std::min<std::size_t>(index[block + 1] + 1, count)};
}

Properties PropertiesOf(char32_t c) {
  constexpr std::uint32_t kValueMask = (1u << detail::kPropertyShift) - 1;
  const auto [begin, end] =
      RunsToSearch(detail::kPropertyRuns, detail::kPropertyRunCount, detail::kPropertyRunIndex, c);
  const std::uint32_t* run =
      std::upper_bound(begin, end, (std::uint32_t{c} << detail::kPropertyShift) | kValueMask);
  const std::uint32_t value = run[-1] & kValueMask;
  return {static_cast<BidiClass>(value & 0xF), static_cast<JoiningType>((value >> 4) & 0x7),
          (value & detail::kMark) != 0, (value & detail::kNfcInert) != 0};
}

// UTS #46 section 5: the status of c and the run's value.
std::pair<IdnaStatus, std::uint32_t> StatusOf(char32_t c) {
  const auto [begin, end] =
      RunsToSearch(detail::kIdnaRunStarts, detail::kIdnaRunCount, detail::kIdnaRunIndex, c);
  const std::uint32_t* run = std::upper_bound(begin, end, std::uint32_t{c});
  const std::uint32_t value = detail::kIdnaRunValues[run - 1 - detail::kIdnaRunStarts];
  const auto status = static_cast<IdnaStatus>(value >> detail::kIdnaKindShift);
  if (status == IdnaStatus::paired) {
    return (c - run[-1]) % 2 == 0 ? std::pair{IdnaStatus::shifted, 1u}
                                  : std::pair{IdnaStatus::valid, 0u};
  }
  return {status, value & detail::kIdnaValueMask};
}

// UTS #46 section 4 step 1, the mapping; false for a disallowed code point. ASCII is lowered and
// otherwise valid (without UseSTD3ASCIIRules).
bool Map(const std::vector<char32_t>& input, std::vector<char32_t>& out) {
  out.reserve(input.size());
  for (const char32_t c : input) {
    if (c < 0x80) {
      out.push_back(static_cast<char32_t>(textutil::ToAsciiLower(static_cast<int>(c))));
      continue;
    }
    const auto [status, value] = StatusOf(c);
    switch (status) {
      case IdnaStatus::valid:
        out.push_back(c);
        break;
      case IdnaStatus::disallowed:
        return false;
      case IdnaStatus::ignored:
        break;
      case IdnaStatus::shifted:
        out.push_back((c + value) & detail::kIdnaValueMask);
        break;
      case IdnaStatus::paired:  // never: StatusOf tells which of a pair the code point is
        break;
      case IdnaStatus::mapped: {
        const char32_t* from = detail::kIdnaMapped + (value >> 5);
        out.insert(out.end(), from, from + (value & 0x1F));
        break;
      }
    }
  }
  return true;
}

bool IsValidPoint(char32_t c) {
  if (c < 0x80) return !textutil::IsAsciiUpperAlpha(static_cast<int>(c));
  return StatusOf(c).first == IdnaStatus::valid;
}

// RFC 5892 appendix A.1 and A.2 for the joiner at label[at].
bool JoinerAllowed(Label label, std::size_t at) {
  if (at > 0 && CombiningClass(label[at - 1]) == kViramaClass) return true;
  if (label[at] == kZeroWidthJoiner) return false;
  // (Joining_Type:{L,D})(Joining_Type:T)*\u200C(Joining_Type:T)*(Joining_Type:{R,D})
  std::size_t before = at;
  while (before > 0 && PropertiesOf(label[before - 1]).joining == JoiningType::T) --before;
  if (before == 0) return false;
  const JoiningType left = PropertiesOf(label[before - 1]).joining;
  if (left != JoiningType::L && left != JoiningType::D) return false;
  std::size_t after = at + 1;
  while (after < label.size() && PropertiesOf(label[after]).joining == JoiningType::T) ++after;
  if (after == label.size()) return false;
  const JoiningType right = PropertiesOf(label[after]).joining;
  return right == JoiningType::R || right == JoiningType::D;
}

// RFC 5893 section 2, the Bidi Rule, for one label of a Bidi domain name.
bool SatisfiesBidiRule(Label label) {
  const BidiClass first = PropertiesOf(label.front()).bidi;
  if (first != BidiClass::L && first != BidiClass::R && first != BidiClass::AL) return false;
  const bool rtl = first != BidiClass::L;
  bool has_en = false, has_an = false;
  std::size_t last = label.size();
  while (last > 0 && PropertiesOf(label[last - 1]).bidi == BidiClass::NSM) --last;
  if (last == 0) return false;
  for (const char32_t c : label) {
    const BidiClass bidi = PropertiesOf(c).bidi;
    switch (bidi) {
      case BidiClass::R:
      case BidiClass::AL:
      case BidiClass::AN:
        if (!rtl) return false;
        has_an = has_an || bidi == BidiClass::AN;
        break;
      case BidiClass::L:
        if (rtl) return false;
        break;
      case BidiClass::EN:
        has_en = true;
        break;
      case BidiClass::ES:
      case BidiClass::CS:
      case BidiClass::ET:
      case BidiClass::ON:
      case BidiClass::BN:
      case BidiClass::NSM:
        break;
      case BidiClass::other:
        return false;
    }
  }
  const BidiClass end = PropertiesOf(label[last - 1]).bidi;
  if (rtl) {
    if (has_en && has_an) return false;
    return end == BidiClass::R || end == BidiClass::AL || end == BidiClass::EN ||
           end == BidiClass::AN;
  }
  return end == BidiClass::L || end == BidiClass::EN;
}

bool IsRtlPoint(char32_t c) {
  if (c < 0x590) return false;  // Hebrew is the first right-to-left script
  const BidiClass bidi = PropertiesOf(c).bidi;
  return bidi == BidiClass::R || bidi == BidiClass::AL || bidi == BidiClass::AN;
}

bool StartsWithAce(Label label) {
  return label.size() >= 4 && label[0] == 'x' && label[1] == 'n' && label[2] == '-' &&
         label[3] == '-';
}

// UTS #46 section 4.1, the validity criteria but for CheckBidi (which looks at the whole name),
// with CheckHyphens off: NFC, no "xn--" start, no full stop, no mark first, valid code points,
// and CheckJoiners.
// The statuses are known valid (check_points false) for a label as the mapping wrote it.
bool IsValidLabel(Label label, bool check_nfc, bool check_points) {
  if (label.empty()) return true;
  if (check_nfc) {
    const std::vector<char32_t> text(label.begin(), label.end());
    if (ToNfc(text) != text) return false;
  }
  if (StartsWithAce(label)) return false;
  if (label.front() >= 0x80 && PropertiesOf(label.front()).mark) return false;
  for (std::size_t i = 0; i < label.size(); ++i) {
    const char32_t c = label[i];
    if (c == '.' || (check_points && !IsValidPoint(c))) return false;
    if ((c == kZeroWidthNonJoiner || c == kZeroWidthJoiner) && !JoinerAllowed(label, i)) {
      return false;
    }
  }
  return true;
}

bool IsAscii(Label label) {
  return std::all_of(label.begin(), label.end(), [](char32_t c) { return c < 0x80; });
}

}  // namespace

std::optional<std::string> DomainToAscii(std::string_view domain) {
  const bool ascii = std::all_of(domain.begin(), domain.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // An ASCII domain is only lowered, whatever its "xn--" labels hold: where ToASCII fails on
  // one the URL Standard keeps it as it is (pages name such hosts).
  if (ascii) return textutil::AsciiLowercase(domain);

  // UTS #46 section 4 steps 1 and 2. The mapping writes valid code points, each NFC on its own:
  // text of code points that NFC keeps whatever stands around them is NFC already.
  std::vector<char32_t> text;
  if (!Map(textutil::CodePoints(domain), text)) return std::nullopt;
  bool nfc = true, bidi_domain = false;
  for (const char32_t c : text) {
    if (c < 0x300) continue;
    const Properties properties = PropertiesOf(c);
    nfc = nfc && properties.nfc_inert;
    bidi_domain = bidi_domain || (c >= 0x590 && (properties.bidi == BidiClass::R ||
                                                 properties.bidi == BidiClass::AL ||
                                                 properties.bidi == BidiClass::AN));
  }
  if (!nfc) {
    text = ToNfc(text);
    bidi_domain = std::any_of(text.begin(), text.end(), IsRtlPoint);
  }

  // Steps 3 and 4: each label checked, an "xn--" one in the Unicode form Punycode gives, which
  // the Bidi check then reads.
  std::vector<Label> labels;
  std::vector<std::vector<char32_t>> decoded_labels;  // what `unicode` points into
  for (std::size_t start = 0;;) {
    std::size_t end = start;
    while (end < text.size() && text[end] != '.') ++end;
    labels.emplace_back(text.data() + start, end - start);
    if (end == text.size()) break;
    start = end + 1;
  }
  std::vector<Label> unicode(labels);
  decoded_labels.reserve(labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    const Label label = labels[i];
    if (StartsWithAce(label)) {
      if (!IsAscii(label)) return std::nullopt;
      std::string ace;
      for (const char32_t c : label.subspan(4)) ace += static_cast<char>(c);
      std::optional<std::vector<char32_t>> decoded = PunycodeDecode(ace);
      if (!decoded || decoded->empty() || IsAscii(*decoded)) return std::nullopt;
      if (!IsValidLabel(*decoded, true, true)) return std::nullopt;
      bidi_domain = bidi_domain || std::any_of(decoded->begin(), decoded->end(), IsRtlPoint);
      decoded_labels.push_back(std::move(*decoded));
      unicode[i] = decoded_labels.back();
    } else if (!IsValidLabel(label, false, !nfc)) {
      return std::nullopt;
    }
  }
  // UTS #46 section 4.1 step 8 (CheckBidi), over every label of a Bidi domain name.
  if (bidi_domain) {
    for (const Label label : unicode) {
      if (!label.empty() && !SatisfiesBidiRule(label)) return std::nullopt;
    }
  }

  // UTS #46 section 4.2 ToASCII: labels beyond ASCII in Punycode.
  std::string out;
  out.reserve(domain.size() + 8 * labels.size());
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i > 0) out += '.';
    if (!IsAscii(labels[i])) {
      const std::optional<std::string> encoded = PunycodeEncode(labels[i]);
      if (!encoded) return std::nullopt;
      out += "xn--";
      out += *encoded;
    } else {
      for (const char32_t c : labels[i]) out += static_cast<char>(c);
    }
  }
  return out;
}

}  // namespace weburl
