// Parse errors of the tokenizer, as data
// (https://html.spec.whatwg.org/multipage/parsing.html#parse-errors).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace htmldoc {

// One enumerator per error code of the HTML Standard, named as it names them.
enum class ParseError : std::uint8_t {
  abrupt_closing_of_empty_comment,
  abrupt_doctype_public_identifier,
  abrupt_doctype_system_identifier,
  absence_of_digits_in_numeric_character_reference,
  cdata_in_html_content,
  character_reference_outside_unicode_range,
  control_character_in_input_stream,
  control_character_reference,
  duplicate_attribute,
  end_tag_with_attributes,
  end_tag_with_trailing_solidus,
  eof_before_tag_name,
  eof_in_cdata,
  eof_in_comment,
  eof_in_doctype,
  eof_in_script_html_comment_like_text,
  eof_in_tag,
  incorrectly_closed_comment,
  incorrectly_opened_comment,
  invalid_character_sequence_after_doctype_name,
  invalid_first_character_of_tag_name,
  missing_attribute_value,
  missing_doctype_name,
  missing_doctype_public_identifier,
  missing_doctype_system_identifier,
  missing_end_tag_name,
  missing_quote_before_doctype_public_identifier,
  missing_quote_before_doctype_system_identifier,
  missing_semicolon_after_character_reference,
  missing_whitespace_after_doctype_public_keyword,
  missing_whitespace_after_doctype_system_keyword,
  missing_whitespace_before_doctype_name,
  missing_whitespace_between_attributes,
  missing_whitespace_between_doctype_public_and_system_identifiers,
  nested_comment,
  non_void_html_element_start_tag_with_trailing_solidus,
  noncharacter_character_reference,
  noncharacter_in_input_stream,
  null_character_reference,
  surrogate_character_reference,
  surrogate_in_input_stream,
  unexpected_character_after_doctype_system_identifier,
  unexpected_character_in_attribute_name,
  unexpected_character_in_unquoted_attribute_value,
  unexpected_equals_sign_before_attribute_name,
  unexpected_null_character,
  unexpected_question_mark_instead_of_tag_name,
  unexpected_solidus_in_tag,
  unknown_named_character_reference,
};

// One error that was met: its code and the byte offset in the input where it was noticed.
struct ParseErrorRecord {
  ParseError code;
  std::size_t offset;
};

// The code as the HTML Standard writes it, e.g. "eof-in-tag".
std::string_view ParseErrorName(ParseError code);

}  // namespace htmldoc
