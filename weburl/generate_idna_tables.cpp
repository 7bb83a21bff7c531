// Writes weburl's Unicode tables (weburl/idna_tables.h) as C++ from the ICU of the build
// machine: UTS #46's mapping and statuses, the properties its validity criteria read (bidi
// class, joining type, marks), and NFC's data (canonical combining classes, decompositions,
// compositions). Run by the build:
//
//   generate_idna_tables OUTPUT.cpp
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/uidna.h>
#include <unicode/unistr.h>
#include <unicode/unorm2.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "weburl/idna_tables.h"

namespace {

using weburl::detail::BidiClass;
using weburl::detail::IdnaStatus;
using weburl::detail::JoiningType;

constexpr UChar32 kLast = 0x10FFFF;

std::vector<char32_t> CodePointsOf(const icu::UnicodeString& text) {
  std::vector<char32_t> out;
  for (int32_t i = 0; i < text.length();) {
    const UChar32 c = text.char32At(i);
    out.push_back(static_cast<char32_t>(c));
    i += U16_LENGTH(c);
  }
  return out;
}

BidiClass BidiOf(UChar32 c) {
  switch (u_charDirection(c)) {
    case U_LEFT_TO_RIGHT:
      return BidiClass::L;
    case U_RIGHT_TO_LEFT:
      return BidiClass::R;
    case U_RIGHT_TO_LEFT_ARABIC:
      return BidiClass::AL;
    case U_EUROPEAN_NUMBER:
      return BidiClass::EN;
    case U_EUROPEAN_NUMBER_SEPARATOR:
      return BidiClass::ES;
    case U_EUROPEAN_NUMBER_TERMINATOR:
      return BidiClass::ET;
    case U_ARABIC_NUMBER:
      return BidiClass::AN;
    case U_COMMON_NUMBER_SEPARATOR:
      return BidiClass::CS;
    case U_OTHER_NEUTRAL:
      return BidiClass::ON;
    case U_DIR_NON_SPACING_MARK:
      return BidiClass::NSM;
    case U_BOUNDARY_NEUTRAL:
      return BidiClass::BN;
    default:
      return BidiClass::other;
  }
}

JoiningType JoiningOf(UChar32 c) {
  switch (u_getIntPropertyValue(c, UCHAR_JOINING_TYPE)) {
    case U_JT_JOIN_CAUSING:
      return JoiningType::C;
    case U_JT_DUAL_JOINING:
      return JoiningType::D;
    case U_JT_LEFT_JOINING:
      return JoiningType::L;
    case U_JT_RIGHT_JOINING:
      return JoiningType::R;
    case U_JT_TRANSPARENT:
      return JoiningType::T;
    default:
      return JoiningType::U;
  }
}

// Numbers, eight a line.
template <typename T>
void WriteNumbers(std::ostream& out, const std::vector<T>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) {
    out << (i % 8 == 0 ? "\n    " : " ") << "0x" << std::hex
        << static_cast<std::uint64_t>(values[i]) << std::dec << ",";
  }
  out << "\n";
}

void Check(UErrorCode status, const char* what) {
  if (U_FAILURE(status)) {
    std::cerr << "generate_idna_tables: " << what << ": " << u_errorName(status) << "\n";
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: generate_idna_tables OUTPUT.cpp\n";
    return 2;
  }
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* uts46 =
      icu::Normalizer2::getInstance(nullptr, "uts46", UNORM2_COMPOSE, status);
  Check(status, "the uts46 normalizer");
  const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
  Check(status, "NFC");
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  Check(status, "NFD");
  UIDNA* idna =
      uidna_openUTS46(UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_NONTRANSITIONAL_TO_UNICODE, &status);
  Check(status, "uidna_openUTS46");

  // UTS #46 section 5: each code point's status and mapping, as runs. A run of single code
  // points each mapped a fixed distance away is one run.
  std::vector<std::uint32_t> run_starts, run_values;
  std::vector<char32_t> mapped;
  std::map<std::vector<char32_t>, std::uint32_t> mapped_at;
  std::uint32_t last_kind = ~0u, last_value = 0;
  for (UChar32 c = 0; c <= kLast; ++c) {
    std::uint32_t kind = 0, value = 0;
    std::vector<char32_t> target;
    if (U_IS_SURROGATE(c)) {
      kind = static_cast<std::uint32_t>(IdnaStatus::disallowed);
    } else {
      UChar label[2];
      int32_t length = 0;
      U16_APPEND_UNSAFE(label, length, c);
      UChar result[64];
      UIDNAInfo info = UIDNA_INFO_INITIALIZER;
      UErrorCode label_status = U_ZERO_ERROR;
      uidna_labelToUnicode(idna, label, length, result, 64, &info, &label_status);
      target = CodePointsOf(uts46->normalize(icu::UnicodeString(c), status));
      Check(status, "mapping");
      if ((info.errors & UIDNA_ERROR_DISALLOWED) != 0) {
        kind = static_cast<std::uint32_t>(IdnaStatus::disallowed);
      } else if (target.empty()) {
        kind = static_cast<std::uint32_t>(IdnaStatus::ignored);
      } else if (target.size() == 1 && target[0] == static_cast<char32_t>(c)) {
        kind = static_cast<std::uint32_t>(IdnaStatus::valid);
      } else if (target.size() == 1) {
        kind = static_cast<std::uint32_t>(IdnaStatus::shifted);
        value = static_cast<std::uint32_t>(static_cast<std::int32_t>(target[0]) - c) &
                weburl::detail::kIdnaValueMask;
      } else {
        kind = static_cast<std::uint32_t>(IdnaStatus::mapped);
        auto [at, added] = mapped_at.try_emplace(target, static_cast<std::uint32_t>(mapped.size()));
        if (added) mapped.insert(mapped.end(), target.begin(), target.end());
        value = (at->second << 5) | static_cast<std::uint32_t>(target.size());
      }
    }
    const bool continues =
        kind == last_kind &&
        (kind == static_cast<std::uint32_t>(IdnaStatus::valid) ||
         kind == static_cast<std::uint32_t>(IdnaStatus::disallowed) ||
         kind == static_cast<std::uint32_t>(IdnaStatus::ignored) ||
         (kind == static_cast<std::uint32_t>(IdnaStatus::shifted) && value == last_value));
    if (!continues) {
      run_starts.push_back(static_cast<std::uint32_t>(c));
      run_values.push_back((kind << weburl::detail::kIdnaKindShift) | value);
    }
    last_kind = kind;
    last_value = value;
  }
  uidna_close(idna);
  // Capital and small letters that alternate (U+0100 to U+012F and many more) as one run each.
  {
    const auto kind_of = [&](std::size_t i) {
      return run_values[i] >> weburl::detail::kIdnaKindShift;
    };
    const auto length_of = [&](std::size_t i) {
      return (i + 1 < run_starts.size() ? run_starts[i + 1] : kLast + 1) - run_starts[i];
    };
    const auto is_pair = [&](std::size_t i) {
      return i + 1 < run_starts.size() && length_of(i) == 1 && length_of(i + 1) == 1 &&
             kind_of(i) == static_cast<std::uint32_t>(IdnaStatus::shifted) &&
             (run_values[i] & weburl::detail::kIdnaValueMask) == 1 &&
             kind_of(i + 1) == static_cast<std::uint32_t>(IdnaStatus::valid);
    };
    std::vector<std::uint32_t> starts, values;
    for (std::size_t i = 0; i < run_starts.size();) {
      if (is_pair(i) && is_pair(i + 2)) {
        starts.push_back(run_starts[i]);
        values.push_back(static_cast<std::uint32_t>(IdnaStatus::paired)
                         << weburl::detail::kIdnaKindShift);
        while (is_pair(i)) i += 2;
        continue;
      }
      starts.push_back(run_starts[i]);
      values.push_back(run_values[i]);
      ++i;
    }
    run_starts = std::move(starts);
    run_values = std::move(values);
  }

  // Properties for the validity criteria and NFC's quick check, as runs.
  std::vector<std::uint32_t> property_runs;
  std::uint32_t last_properties = ~0u;
  for (UChar32 c = 0; c <= kLast; ++c) {
    const bool mark = (U_GET_GC_MASK(c) & U_GC_M_MASK) != 0;
    const bool inert =
        u_getCombiningClass(c) == 0 && u_getIntPropertyValue(c, UCHAR_NFC_QUICK_CHECK) == UNORM_YES;
    const std::uint32_t properties =
        static_cast<std::uint32_t>(BidiOf(c)) | (static_cast<std::uint32_t>(JoiningOf(c)) << 4) |
        (mark ? weburl::detail::kMark : 0u) | (inert ? weburl::detail::kNfcInert : 0u);
    if (properties != last_properties) {
      property_runs.push_back((static_cast<std::uint32_t>(c) << weburl::detail::kPropertyShift) |
                              properties);
      last_properties = properties;
    }
  }

  // NFC: combining classes as runs of "first << 8 | class"; full canonical decompositions and
  // the primary compositions, Hangul syllables left to their formulas (Unicode section 3.12).
  std::vector<std::uint32_t> class_runs;
  std::uint32_t last_class = ~0u;
  std::vector<std::uint32_t> decomposed_points, decomposition_at;
  std::vector<char32_t> decompositions;
  std::vector<std::uint64_t> compositions;
  for (UChar32 c = 0; c <= kLast; ++c) {
    const std::uint32_t combining_class = u_getCombiningClass(c);
    if (combining_class != last_class) {
      class_runs.push_back((static_cast<std::uint32_t>(c) << 8) | combining_class);
      last_class = combining_class;
    }
    if (U_IS_SURROGATE(c) || (c >= 0xAC00 && c <= 0xD7A3)) continue;
    const std::vector<char32_t> full = CodePointsOf(nfd->normalize(icu::UnicodeString(c), status));
    Check(status, "NFD");
    if (full.size() != 1 || full[0] != static_cast<char32_t>(c)) {
      decomposed_points.push_back(static_cast<std::uint32_t>(c));
      decomposition_at.push_back(
          static_cast<std::uint32_t>(decompositions.size() << 4 | full.size()));
      decompositions.insert(decompositions.end(), full.begin(), full.end());
    }
    icu::UnicodeString raw;
    if (nfc->getRawDecomposition(c, raw)) {
      const std::vector<char32_t> pair = CodePointsOf(raw);
      if (pair.size() == 2 &&
          nfc->composePair(static_cast<UChar32>(pair[0]), static_cast<UChar32>(pair[1])) == c) {
        compositions.push_back(std::uint64_t{pair[0]} << 42 | std::uint64_t{pair[1]} << 21 |
                               static_cast<std::uint64_t>(c));
      }
    }
  }
  std::sort(compositions.begin(), compositions.end());

  // For each block, the last run starting at or before the block's first code point.
  const auto index = [](const std::vector<std::uint32_t>& runs, unsigned shift) {
    std::vector<std::uint16_t> first;
    std::size_t run = 0;
    for (char32_t block = 0; block <= weburl::detail::kIndexedEnd;
         block += weburl::detail::kIndexBlock) {
      while (run + 1 < runs.size() && (runs[run + 1] >> shift) <= block) ++run;
      first.push_back(static_cast<std::uint16_t>(run));
    }
    return first;
  };
  const std::vector<std::uint16_t> idna_index = index(run_starts, 0);
  const std::vector<std::uint16_t> property_index =
      index(property_runs, weburl::detail::kPropertyShift);

  std::ofstream out(argv[1]);
  out << "// Generated by weburl/generate_idna_tables.cpp from ICU " << U_ICU_VERSION
      << " (Unicode " << U_UNICODE_VERSION << "). Do not edit.\n"
      << "#include \"weburl/idna_tables.h\"\n\nnamespace weburl::detail {\n\n"
      << "const std::uint32_t kIdnaRunStarts[] = {";
  WriteNumbers(out, run_starts);
  out << "};\nconst std::uint32_t kIdnaRunValues[] = {";
  WriteNumbers(out, run_values);
  out << "};\nconst std::size_t kIdnaRunCount = " << run_starts.size() << ";\n"
      << "const char32_t kIdnaMapped[] = {";
  WriteNumbers(out, mapped);
  out << "};\nconst std::uint16_t kIdnaRunIndex[] = {";
  WriteNumbers(out, idna_index);
  out << "};\nconst std::uint16_t kPropertyRunIndex[] = {";
  WriteNumbers(out, property_index);
  out << "};\n\nconst std::uint32_t kPropertyRuns[] = {";
  WriteNumbers(out, property_runs);
  out << "};\nconst std::size_t kPropertyRunCount = " << property_runs.size() << ";\n\n"
      << "const std::uint32_t kCombiningClassRuns[] = {";
  WriteNumbers(out, class_runs);
  out << "};\nconst std::size_t kCombiningClassRunCount = " << class_runs.size() << ";\n\n"
      << "const std::uint32_t kDecomposedPoints[] = {";
  WriteNumbers(out, decomposed_points);
  out << "};\nconst std::uint32_t kDecompositionAt[] = {";
  WriteNumbers(out, decomposition_at);
  out << "};\nconst std::size_t kDecomposedCount = " << decomposed_points.size() << ";\n"
      << "const char32_t kDecompositions[] = {";
  WriteNumbers(out, decompositions);
  out << "};\n\nconst std::uint64_t kCompositions[] = {";
  WriteNumbers(out, compositions);
  out << "};\nconst std::size_t kCompositionCount = " << compositions.size() << ";\n\n"
      << "}  // namespace weburl::detail\n";
  out.close();
  if (!out) {
    std::cerr << "generate_idna_tables: cannot write " << argv[1] << "\n";
    return 1;
  }
  return 0;
}
