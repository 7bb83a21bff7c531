#include "linkcollect/refresh_url.h"

#include "textutil/ascii.h"

namespace linkcollect {

std::optional<std::string_view> RefreshUrl(std::string_view input) {
  using textutil::IsAsciiDigit;
  using textutil::IsAsciiWhitespace;
  std::size_t position = 0;
  const auto at_end = [&] { return position >= input.size(); };
  const auto skip_whitespace = [&] {
    while (!at_end() && IsAsciiWhitespace(input[position])) ++position;
  };
  const auto is = [&](char lower) {
    return !at_end() && textutil::ToAsciiLower(input[position]) == lower;
  };
  if (input.empty()) return std::nullopt;
  skip_whitespace();
  const std::size_t time_start = position;
  while (!at_end() && IsAsciiDigit(input[position])) ++position;
  if (position == time_start && !is('.')) return std::nullopt;
  while (!at_end() && (IsAsciiDigit(input[position]) || input[position] == '.')) ++position;
  if (!at_end()) {
    const char c = input[position];
    if (c != ';' && c != ',' && !IsAsciiWhitespace(c)) return std::nullopt;
    skip_whitespace();
    if (is(';') || is(',')) ++position;
    skip_whitespace();
  }
  if (at_end()) return std::nullopt;  // the page itself, after the time
  std::string_view url = input.substr(position);
  bool skip_quotes = false;
  if (is('u')) {
    ++position;
    if (is('r')) {
      ++position;
      if (is('l')) {
        ++position;
        skip_whitespace();
        if (is('=')) {
          ++position;
          skip_whitespace();
          skip_quotes = true;
        }
      }
    }
  } else {
    skip_quotes = true;
  }
  if (skip_quotes) {
    char quote = '\0';
    if (is('\'') || is('"')) quote = input[position++];
    url = input.substr(position);
    if (quote != '\0') url = url.substr(0, url.find(quote));
  }
  return url;
}

}  // namespace linkcollect
