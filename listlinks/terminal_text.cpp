/*
 * Rewrites text in one pass so that control characters reach a terminal as visible hex. Neither
 * rewriter consults the terminal check, so applying them only to terminal output is up to the
 * caller.
 */
#include "listlinks/terminal_text.h"

#include <unistd.h>

#include "textutil/utf8.h"

namespace listlinks {
namespace {

constexpr char kHex[] = "0123456789abcdef";

bool IsC0OrDel(unsigned char b) { return b < 0x20 || b == 0x7F; }

}  // namespace

bool OutputIsTerminal() {
  static const bool terminal = ::isatty(STDOUT_FILENO) == 1;
  return terminal;
}

std::string ShownOnTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    char32_t c = 0;
    const int length = b < 0x80 ? 1 : textutil::DecodeUtf8(text, i, c);
    // c stays 0 for ASCII, so the C1 range matches only decoded sequences: C2 9B gives 0x9B and is
    // written \xc2\x9b.
    const bool shown = length == 0 || (length == 1 && IsC0OrDel(b)) || (c >= 0x80 && c <= 0x9F);
    // An undecodable byte advances by one, so the next byte is tried as a start of its own.
    const std::size_t bytes = length == 0 ? 1 : static_cast<std::size_t>(length);
    for (std::size_t k = 0; k < bytes; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if (shown) {
        out += "\\x";
        out += kHex[byte >> 4];
        out += kHex[byte & 0xF];
      } else {
        out += static_cast<char>(byte);
      }
    }
    i += bytes;
  }
  return out;
}

std::string JsonShownOnTerminal(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    const auto b = static_cast<unsigned char>(json[i]);
    const bool c1 = b == 0xC2 && i + 1 < json.size() &&
                    static_cast<unsigned char>(json[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(json[i + 1]) <= 0x9F;
    if (b == 0x7F || c1) {
      const unsigned value = c1 ? static_cast<unsigned char>(json[++i]) : 0x7F;
      out += "\\u00";
      out += kHex[value >> 4];
      out += kHex[value & 0xF];
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

}  // namespace listlinks
