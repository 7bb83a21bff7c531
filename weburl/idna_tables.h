// The Unicode data of host names, generated at build time from ICU by
// weburl/generate_idna_tables.cpp: UTS #46's mapping and statuses, the properties of its
// validity criteria, and NFC's data. Runs are sorted by their first code point.
#pragma once

#include <cstddef>
#include <cstdint>

namespace weburl::detail {

// UTS #46 section 5, without UseSTD3ASCIIRules and with Transitional_Processing off (a deviation
// is valid). "shifted" maps a code point to the one a fixed distance away; "mapped" to a string.
// "paired" is a run of capital and small letter pairs, in tables only: from its first code point
// on, every other one is shifted by one to the valid one after it.
enum class IdnaStatus : std::uint32_t { valid, disallowed, ignored, shifted, mapped, paired };
inline constexpr std::uint32_t kIdnaKindShift = 29;
inline constexpr std::uint32_t kIdnaValueMask = (1u << kIdnaKindShift) - 1;

// RFC 5893's bidi classes; the ones its rule never allows are "other".
enum class BidiClass : std::uint8_t { L, R, AL, EN, ES, ET, AN, CS, ON, NSM, BN, other };
// RFC 5892 appendix A.1's joining types (U: non-joining).
enum class JoiningType : std::uint8_t { U, C, D, L, R, T };

// A run starting at kIdnaRunStarts[i] has kIdnaRunValues[i]: its status in the top bits (from
// kIdnaKindShift), then for "shifted" the distance modulo 2^29, for "mapped" the offset into
// kIdnaMapped shifted left by 5 and the mapping's length.
extern const std::uint32_t kIdnaRunStarts[];
extern const std::uint32_t kIdnaRunValues[];
extern const std::size_t kIdnaRunCount;
extern const char32_t kIdnaMapped[];

// Where to look for the run of a code point below kIndexedEnd: the run of c starts at or after
// index [c / kIndexBlock] and before index [c / kIndexBlock + 1] + 1 (of kIdnaRunStarts,
// kPropertyRuns).
inline constexpr char32_t kIndexBlock = 128, kIndexedEnd = 0x20000;
extern const std::uint16_t kIdnaRunIndex[];
extern const std::uint16_t kPropertyRunIndex[];

// first << kPropertyShift | properties: the bidi class, the joining type << 4, kMark for a mark
// (General_Category M), kNfcInert for a code point that text in NFC keeps as it is whatever
// stands around it (combining class 0 and NFC_Quick_Check Yes).
inline constexpr std::uint32_t kPropertyShift = 11;
inline constexpr std::uint32_t kMark = 0x80, kNfcInert = 0x100;
extern const std::uint32_t kPropertyRuns[];
extern const std::size_t kPropertyRunCount;

// first << 8 | canonical combining class.
extern const std::uint32_t kCombiningClassRuns[];
extern const std::size_t kCombiningClassRunCount;

// The full canonical decomposition of kDecomposedPoints[i] is kDecompositionAt[i] >> 4 code
// points into kDecompositions, kDecompositionAt[i] & 0xF long. Hangul syllables are not listed.
extern const std::uint32_t kDecomposedPoints[];
extern const std::uint32_t kDecompositionAt[];
extern const std::size_t kDecomposedCount;
extern const char32_t kDecompositions[];

// The primary composites as first << 42 | second << 21 | composite, sorted; Hangul not listed.
extern const std::uint64_t kCompositions[];
extern const std::size_t kCompositionCount;

}  // namespace weburl::detail
