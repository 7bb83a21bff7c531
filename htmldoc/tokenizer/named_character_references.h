// The table of named character references and its longest-match lookup
// (https://html.spec.whatwg.org/multipage/named-characters.html).
#pragma once

#include <string_view>

namespace htmldoc::detail {

struct NamedCharacterReference {
  std::string_view name;   // without the leading "&"; most end with ";", a few legacy ones do not
  std::string_view value;  // the characters it stands for, in UTF-8
};

// The entry with the longest name that text starts with, or nullptr when no name is a prefix of
// text. Looks at no more characters than the longest name has.
const NamedCharacterReference* LongestNamedCharacterReference(std::string_view text);

}  // namespace htmldoc::detail
