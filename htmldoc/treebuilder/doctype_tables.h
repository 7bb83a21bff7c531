// Which document mode a DOCTYPE gives
// (https://html.spec.whatwg.org/multipage/parsing.html#the-initial-insertion-mode).
#pragma once

#include "htmldoc/tokenizer/token.h"

namespace htmldoc {
enum class DocumentMode : std::uint8_t;
}  // namespace htmldoc

namespace htmldoc::detail {

DocumentMode DocumentModeForDoctype(const Token& doctype);

}  // namespace htmldoc::detail
