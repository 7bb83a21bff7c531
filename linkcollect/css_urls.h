// The addresses a CSS text names: its url() values and its @import strings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace linkcollect {

// The addresses of a style sheet or a style attribute's declarations, in order, as the CSS
// Syntax tokenizer reads them (https://www.w3.org/TR/css-syntax-3/#tokenization): each
// <url-token>'s value, the string of each url( "..." ) function, and the string right after an
// @import. Escapes are resolved; comments, strings and bad URLs name nothing.
std::vector<std::string> CssUrls(std::string_view css);

}  // namespace linkcollect
