// What the tokenizer hands the tree builder
// (https://html.spec.whatwg.org/multipage/parsing.html#tokenization).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace htmldoc {

// Views of the input where the text is the input as written, else of the tokenizer's copies;
// valid as long as the token.
struct Attribute {
  std::string_view name;   // lower-cased ASCII, as the tokenizer reads it
  std::string_view value;  // UTF-8, character references decoded
};

enum class TokenType : std::uint8_t {
  character,
  start_tag,
  end_tag,
  comment,
  doctype,
  end_of_file
};

// One token. The tokenizer reuses a single Token: it is valid until the next call of Next().
struct Token {
  TokenType type = TokenType::end_of_file;

  // Tags: the tag name (ASCII lower-cased). DOCTYPE: the name, empty when missing (see below). A
  // view of the input or of the tokenizer's copy, as attributes are.
  std::string_view name;

  // Characters: a run of one or more characters in UTF-8, after newline normalisation; runs may be
  // cut anywhere between code points, and may hold whitespace, U+0000 and other characters mixed.
  // Comments: the comment's text.
  std::string data;
  // Characters from a tokenizer asked for views (Tokenizer::SetCharacterViews): the run, which
  // may point into the input instead of into data. Valid until the next token.
  std::string_view text;

  // Start tags: the attributes in source order, a repeated name already dropped (the first wins).
  // End tags carry none.
  std::vector<Attribute> attributes;
  // From a tokenizer asked for them (Tokenizer::SetAttributeOffsets): where each attribute's name
  // starts in the input, in bytes, by the attributes' order; else empty.
  std::vector<std::uint32_t> attribute_offsets;
  bool self_closing = false;

  // DOCTYPE only.
  bool name_missing = true;
  bool public_id_missing = true;
  bool system_id_missing = true;
  std::string public_id;
  std::string system_id;
  bool force_quirks = false;
};

}  // namespace htmldoc
