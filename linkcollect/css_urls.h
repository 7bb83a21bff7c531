// The addresses a CSS text names: its url() values, its image-set() strings and its @import
// addresses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace linkcollect {

// The addresses of a style sheet or a style attribute's declarations, in order, as the CSS
// Syntax tokenizer reads them (https://www.w3.org/TR/css-syntax-3/#tokenization): each
// <url-token>'s value, the string of each url( "..." ) function, each string argument of an
// image-set() or -webkit-image-set() (https://www.w3.org/TR/css-images-4/#image-set-notation),
// and the address right after an @import that counts
// (https://www.w3.org/TR/css-cascade-4/#at-import: at the top level, before any rule other than
// @charset, @layer statements and other @imports; one with a block does not). @namespace names
// none. Escapes are resolved; comments, strings and bad URLs name nothing.
std::vector<std::string> CssUrls(std::string_view css);

}  // namespace linkcollect
