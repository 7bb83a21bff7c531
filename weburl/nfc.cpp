/*
 * Normalizes text in three passes: each code point is fully decomposed, the non-starters are put
 * in order of combining class, and then pairs are composed into a new vector. Hangul is worked out
 * by arithmetic, the rest by binary search in the generated tables. The order of the passes
 * matters, because composition judges what blocks a character by the classes and needs them
 * sorted.
 */
#include "weburl/nfc.h"

#include <algorithm>

#include "weburl/idna_tables.h"

namespace weburl {
namespace {

// Unicode section 3.12, Conjoining Jamo Behavior.
constexpr char32_t kSBase = 0xAC00, kLBase = 0x1100, kVBase = 0x1161, kTBase = 0x11A7;
constexpr char32_t kLCount = 19, kVCount = 21, kTCount = 28;
constexpr char32_t kNCount = kVCount * kTCount, kSCount = kLCount * kNCount;

void AppendDecomposition(std::vector<char32_t>& out, char32_t c) {
  if (c >= kSBase && c < kSBase + kSCount) {
    // Syllables are numbered by leading consonant, then vowel, then trailing consonant. U+AC01 has
    // index 1 and gives U+1100, U+1161 and U+11A8; U+AC00 has index 0, no trailing part, and gives
    // only two.
    const char32_t index = c - kSBase;
    out.push_back(kLBase + index / kNCount);
    out.push_back(kVBase + (index % kNCount) / kTCount);
    if (index % kTCount != 0) out.push_back(kTBase + index % kTCount);
    return;
  }
  const std::uint32_t* end = detail::kDecomposedPoints + detail::kDecomposedCount;
  const std::uint32_t* found = std::lower_bound(detail::kDecomposedPoints, end, c);
  if (found == end || *found != c) {
    out.push_back(c);
    return;
  }
  const std::uint32_t at = detail::kDecompositionAt[found - detail::kDecomposedPoints];
  const char32_t* from = detail::kDecompositions + (at >> 4);
  out.insert(out.end(), from, from + (at & 0xF));
}

// The primary composite of a pair, or 0 for none.
char32_t Compose(char32_t first, char32_t second) {
  if (first >= kLBase && first < kLBase + kLCount && second >= kVBase &&
      second < kVBase + kVCount) {
    return kSBase + ((first - kLBase) * kVCount + (second - kVBase)) * kTCount;
  }
  // Only a syllable without a trailing consonant (index a multiple of 28) can take one. kTBase
  // itself stands for "none", so second must lie past it.
  if (first >= kSBase && first < kSBase + kSCount && (first - kSBase) % kTCount == 0 &&
      second > kTBase && second < kTBase + kTCount) {
    return first + (second - kTBase);
  }
  // The composite's bits are zero in the key, so the search lands on the pair's entry if there is
  // one. Comparing without the low 21 bits tells a hit from the next pair.
  const std::uint64_t key = std::uint64_t{first} << 42 | std::uint64_t{second} << 21;
  const std::uint64_t* end = detail::kCompositions + detail::kCompositionCount;
  const std::uint64_t* found = std::lower_bound(detail::kCompositions, end, key);
  if (found == end || (*found >> 21) != (key >> 21)) return 0;
  return static_cast<char32_t>(*found & 0x1FFFFF);
}

}  // namespace

std::uint8_t CombiningClass(char32_t c) {
  if (c < 0x300) return 0;
  const std::uint32_t* end = detail::kCombiningClassRuns + detail::kCombiningClassRunCount;
  // The low byte is filled with 0xFF so that a run starting exactly at c still sorts before the
  // bound; the run just before the bound is the one that covers c.
  const std::uint32_t* run =
      std::upper_bound(detail::kCombiningClassRuns, end, (std::uint32_t{c} << 8) | 0xFF);
  return static_cast<std::uint8_t>(run[-1] & 0xFF);
}

std::vector<char32_t> ToNfc(const std::vector<char32_t>& text) {
  std::vector<char32_t> decomposed;
  decomposed.reserve(text.size());
  for (const char32_t c : text) AppendDecomposition(decomposed, c);

  // The canonical ordering algorithm: each run of non-starters sorted by class, stably.
  std::vector<std::uint8_t> classes(decomposed.size());
  for (std::size_t i = 0; i < decomposed.size(); ++i) classes[i] = CombiningClass(decomposed[i]);
  for (std::size_t i = 1; i < decomposed.size(); ++i) {
    // Classes and code points move together. A starter neither moves nor is passed, since its
    // class is 0, so it fences the runs.
    for (std::size_t j = i; j > 0 && classes[j] != 0 && classes[j - 1] > classes[j]; --j) {
      std::swap(classes[j], classes[j - 1]);
      std::swap(decomposed[j], decomposed[j - 1]);
    }
  }

  // The canonical composition algorithm: each character joins the last starter when nothing
  // between blocks it (a starter, or a class as high as its own).
  std::vector<char32_t> out;
  out.reserve(decomposed.size());
  std::size_t starter = 0;
  bool have_starter = false;
  std::uint8_t last_class = 0;
  for (std::size_t i = 0; i < decomposed.size(); ++i) {
    const char32_t c = decomposed[i];
    const std::uint8_t combining_class = classes[i];
    // Nothing has been kept since the starter, so last_class has no say and even another starter
    // may join, as a Hangul vowel does.
    const bool adjacent = have_starter && starter + 1 == out.size();
    if (have_starter && (adjacent || (last_class != 0 && last_class < combining_class))) {
      const char32_t composite = Compose(out[starter], c);
      if (composite != 0) {
        out[starter] = composite;
        // last_class stays as it was: a character that was absorbed is not in out and blocks
        // nothing.
        continue;
      }
    }
    if (combining_class == 0) {
      starter = out.size();
      have_starter = true;
    }
    last_class = combining_class;
    out.push_back(c);
  }
  return out;
}

}  // namespace weburl
