// Host names by UTS #46 (Unicode IDNA Compatibility Processing), as the URL Standard uses it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace weburl {

// https://url.spec.whatwg.org/#concept-domain-to-ascii with beStrict false: UTS #46 section 4.2
// ToASCII (UTS #46 section 4: map, normalize, break, convert and validate) with CheckBidi and
// CheckJoiners, without CheckHyphens, UseSTD3ASCIIRules, Transitional_Processing and
// VerifyDnsLength. domain is UTF-8 (an invalid sequence is U+FFFD). An ASCII domain is only
// lowered, "xn--" labels and all. nullopt for failure (any error UTS #46 records).
std::optional<std::string> DomainToAscii(std::string_view domain);

}  // namespace weburl
