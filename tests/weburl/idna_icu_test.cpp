// Host names against ICU's own UTS #46 (uidna), the source of the generated tables: every code
// point, alone and between letters, marks and a right-to-left letter, gives what ICU gives with
// the URL Standard's options. ICU checks hyphens whatever it is told (CheckHyphens is off in the
// URL Standard), so its hyphen errors are not counted, nor the lengths it reports.
#include <gtest/gtest.h>
#include <unicode/uidna.h>

#include <memory>
#include <optional>
#include <string>

#include "textutil/utf8.h"
#include "weburl/idna.h"

namespace weburl {
namespace {

struct IdnaCloser {
  void operator()(UIDNA* idna) const { uidna_close(idna); }
};

std::optional<std::string> IcuToAscii(const UIDNA* idna, const std::string& domain) {
  std::string out(domain.size() * 4 + 64, '\0');
  UIDNAInfo info = UIDNA_INFO_INITIALIZER;
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length =
      uidna_nameToASCII_UTF8(idna, domain.data(), static_cast<int32_t>(domain.size()), out.data(),
                             static_cast<int32_t>(out.size()), &info, &status);
  constexpr std::uint32_t kNotChecked =
      UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG | UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
      UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN | UIDNA_ERROR_HYPHEN_3_4;
  if (U_FAILURE(status) || (info.errors & ~kNotChecked) != 0) return std::nullopt;
  out.resize(static_cast<std::size_t>(length));
  return out;
}

TEST(IdnaAgainstIcu, EveryCodePointInContext) {
  UErrorCode status = U_ZERO_ERROR;
  const std::unique_ptr<UIDNA, IdnaCloser> idna(uidna_openUTS46(
      UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ, &status));
  ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
  int differences = 0;
  for (const std::string prefix : {"", "a", "\xD8\xA7" /* U+0627 ARABIC LETTER ALEF */}) {
    for (const std::string suffix : {"", "b", "\xCC\x81" /* U+0301 COMBINING ACUTE ACCENT */}) {
      for (char32_t c = 0x80; c <= 0x10FFFF; ++c) {
        if (textutil::IsSurrogate(c) || c == 0xFE63 || c == 0xFF0D) continue;  // hyphens
        std::string domain = prefix;
        textutil::AppendUtf8(domain, c);
        domain += suffix;
        const std::optional<std::string> ours = DomainToAscii(domain);
        const std::optional<std::string> icu = IcuToAscii(idna.get(), domain);
        if (ours != icu && ++differences <= 20) {
          ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(c) << " in \"" << prefix
                        << "_" << suffix << "\": " << ours.value_or("failure") << ", ICU "
                        << icu.value_or("failure");
        }
      }
    }
  }
  EXPECT_EQ(differences, 0);
}

}  // namespace
}  // namespace weburl
