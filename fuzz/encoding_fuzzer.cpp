// The encoding decision and the decoders on input "CONTENT-TYPE\nLABEL\nBODY" (a missing part
// is empty). Every decoded text must be valid UTF-8 by a check of our own, independent of the
// library's IsValidUtf8; the header's other promises are checked alongside: the prescan names
// a known encoding, the late-meta search starts with the prescan's answer, DecodeBody decodes
// in the encoding DetermineEncoding picks and copies no body that is already its text, valid
// UTF-8 decodes as UTF-8 to itself, and only an unknown label makes DecodeToUtf8 throw. The
// label's encoder writes back what its decoder read: each code point it encodes decodes to
// itself (but for those the Standard's encoders map by hand), and a text it encodes whole, in
// ISO-2022-JP's states too, decodes to itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "htmldoc/encoding/detail.h"
#include "htmldoc/encoding/encoding.h"
#include "textutil/utf8.h"
#include "weburl/url.h"

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "encoding_fuzzer: %s\n", what);
  std::abort();
}

// Well-formed UTF-8 (Unicode's table 3-7): no overlong forms, surrogates or values past
// U+10FFFF, no sequence cut short.
bool IsWellFormedUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
    const unsigned char b0 = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b0 < 0x80) {
      length = 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      length = 3;
      if (b0 == 0xE0) low = 0xA0;
      if (b0 == 0xED) high = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      length = 4;
      if (b0 == 0xF0) low = 0x90;
      if (b0 == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const unsigned char lower_bound = k == 1 ? low : 0x80;
      const unsigned char upper_bound = k == 1 ? high : 0xBF;
      if (byte(k) < lower_bound || byte(k) > upper_bound) return false;
    }
    i += length;
  }
  return true;
}

void CheckKnownEncoding(std::string_view name, const char* what) {
  const auto canonical = htmldoc::EncodingForLabel(name);
  if (!canonical || *canonical != name) Fail(what);
}

// The next line of rest (without its "\n"); the whole rest when it has no line break.
std::string_view TakeLine(std::string_view& rest) {
  const std::size_t newline = rest.find('\n');
  const std::string_view line = rest.substr(0, newline);
  rest.remove_prefix(newline == std::string_view::npos ? rest.size() : newline + 1);
  return line;
}

// One encoder an encoding for the whole run: each reads its index once.
const weburl::QueryEncoding* EncoderFor(std::string_view name) {
  static std::map<std::string, std::unique_ptr<weburl::QueryEncoding>, std::less<>> encoders;
  auto found = encoders.find(name);
  if (found == encoders.end()) {
    found = encoders.emplace(std::string(name), htmldoc::QueryEncodingFor(name)).first;
  }
  return found->second.get();
}

// The code points an encoder of the Standard writes as another's bytes.
bool MappedByHand(char32_t c, std::string_view name) {
  if (name == "Shift_JIS" || name == "EUC-JP") return c == 0xA5 || c == 0x203E || c == 0x2212;
  if (name == "ISO-2022-JP") return c == 0x2212 || (c >= 0xFF61 && c <= 0xFF9F);
  // The private use code points gb18030 had before GB18030-2022 at bytes now read otherwise.
  if (name == "GBK" || name == "gb18030") {
    return (c >= 0xE78D && c <= 0xE796) || c == 0xE81E || c == 0xE826 || c == 0xE82B ||
           c == 0xE82C || c == 0xE832 || c == 0xE843 || c == 0xE854 || c == 0xE864;
  }
  return false;
}

void CheckEncoder(std::string_view text, std::string_view name) {
  const weburl::QueryEncoding* encoder = EncoderFor(name);
  if (encoder == nullptr) return;
  // Every code point of a text this long goes through the encoder and the decoder on its own.
  // (cut between code points: a sequence cut short would read as U+FFFD, which gb18030 writes)
  std::size_t cut = std::min<std::size_t>(text.size(), 1024);
  while (cut < text.size() && cut > 0 && textutil::IsUtf8Continuation(text[cut])) --cut;
  text = text.substr(0, cut);
  const std::vector<char32_t> code_points = textutil::CodePoints(text);
  bool whole_round_trip = true;
  for (std::size_t i = 0; i < code_points.size(); ++i) {
    std::string one;
    textutil::AppendUtf8(one, code_points[i]);
    const weburl::EncodedText encoded = encoder->Encode(one);
    if (!encoded.unencodable.empty()) {
      if (encoded.unencodable.size() != 1 || !encoded.bytes.empty()) {
        Fail("one code point the encoder lacks gave bytes or more errors");
      }
      whole_round_trip = false;
      continue;
    }
    if (MappedByHand(code_points[i], name)) {
      whole_round_trip = false;
      continue;
    }
    const std::vector<char32_t> read =
        textutil::CodePoints(htmldoc::detail::DecodeToUtf8(encoded.bytes, name));
    if (read.size() != 1 || read[0] != code_points[i]) {
      Fail("a code point the encoder wrote decodes to another");
    }
  }
  const weburl::EncodedText encoded = encoder->Encode(text);
  std::size_t previous = 0;
  for (const auto& [offset, code_point] : encoded.unencodable) {
    if (offset < previous || offset > encoded.bytes.size()) Fail("an error out of order");
    previous = offset;
  }
  if (whole_round_trip) {
    if (!encoded.unencodable.empty()) Fail("the text had an error its code points had not");
    if (htmldoc::detail::DecodeToUtf8(encoded.bytes, name) != text) {
      Fail("the encoded text decodes to another");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view body(reinterpret_cast<const char*>(data), size);
  const std::string_view content_type = TakeLine(body);
  const std::string_view label = TakeLine(body);

  const bool valid = IsWellFormedUtf8(body);
  if (htmldoc::IsValidUtf8(body) != valid) Fail("IsValidUtf8 disagrees on the body");

  const std::optional<std::string_view> prescanned = htmldoc::PrescanForEncoding(body);
  if (prescanned) CheckKnownEncoding(*prescanned, "the prescan named an unknown encoding");
  const std::optional<std::string_view> meta = htmldoc::MetaDeclaredEncoding(body);
  if (meta) CheckKnownEncoding(*meta, "the late-meta search named an unknown encoding");
  if (prescanned && meta != prescanned) Fail("the late-meta search lost the prescan's answer");

  htmldoc::ContentTypeCharset(content_type);
  htmldoc::IsHtmlMimeType(content_type);
  const std::optional<std::string_view> declared = htmldoc::DeclaredEncoding(body, content_type);
  if (declared) CheckKnownEncoding(*declared, "DeclaredEncoding named an unknown encoding");
  const std::string_view determined = htmldoc::DetermineEncoding(body, content_type);
  if (declared ? determined != *declared
               : determined != (valid ? std::string_view("UTF-8") : htmldoc::kBytesAsCodePoints)) {
    Fail("DetermineEncoding disagrees with DeclaredEncoding");
  }

  const htmldoc::PageText text = htmldoc::DecodeBody(body, content_type);
  const std::string_view decoded_body = text.view();
  if (!IsWellFormedUtf8(decoded_body)) Fail("DecodeBody gave invalid UTF-8");
  if (decoded_body != htmldoc::detail::DecodeToUtf8(body, determined)) {
    Fail("DecodeBody differs from decoding in the encoding DetermineEncoding picks");
  }
  if (decoded_body.data() == body.data() &&
      !(determined == "UTF-8" && valid && !body.starts_with("\xEF\xBB\xBF"))) {
    Fail("DecodeBody took a body that needs decoding as its text");
  }

  const std::optional<std::string_view> labelled = htmldoc::EncodingForLabel(label);
  std::string decoded;
  try {
    decoded = htmldoc::detail::DecodeToUtf8(body, label);
  } catch (const std::invalid_argument&) {
    if (labelled || label == htmldoc::kBytesAsCodePoints) Fail("a known label was refused");
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "encoding_fuzzer: %s\n", e.what());
    Fail("DecodeToUtf8 failed for a known label");
  }
  if (!labelled && label != htmldoc::kBytesAsCodePoints) Fail("an unknown label was accepted");
  if (!IsWellFormedUtf8(decoded)) Fail("DecodeToUtf8 gave invalid UTF-8");
  CheckEncoder(decoded, labelled ? *labelled : label);
  if (labelled && *labelled == "UTF-8" && valid &&
      decoded != (body.starts_with("\xEF\xBB\xBF") ? body.substr(3) : body)) {
    Fail("valid UTF-8 did not decode to itself");
  }
  return 0;
}
