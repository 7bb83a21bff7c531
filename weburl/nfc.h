// Unicode Normalization Form C (UAX #15) over the tables generated from ICU.
#pragma once

#include <cstdint>
#include <vector>

namespace weburl {

// The canonical combining class of a code point (UAX #44 Canonical_Combining_Class).
std::uint8_t CombiningClass(char32_t c);

// UAX #15 section 3: the text canonically decomposed, reordered and composed.
std::vector<char32_t> ToNfc(const std::vector<char32_t>& text);

}  // namespace weburl
