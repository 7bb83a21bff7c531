#include "linkcollect/srcset.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "textutil/ascii.h"

namespace linkcollect {
namespace {

using textutil::IsAsciiDigit;
using textutil::IsAsciiWhitespace;

// https://html.spec.whatwg.org/multipage/common-microsyntaxes.html#valid-non-negative-integer,
// greater than zero.
bool IsPositiveInteger(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return IsAsciiDigit(c); }) &&
         text.find_first_not_of('0') != std::string_view::npos;
}

// https://html.spec.whatwg.org/multipage/common-microsyntaxes.html#valid-floating-point-number
bool IsFloatingPointNumber(std::string_view text) {
  std::size_t i = 0;
  const auto digits = [&] {
    const std::size_t start = i;
    while (i < text.size() && IsAsciiDigit(text[i])) ++i;
    return i > start;
  };
  if (i < text.size() && text[i] == '-') ++i;
  const bool whole = digits();
  bool fraction = false;
  if (i < text.size() && text[i] == '.') {
    ++i;
    fraction = digits();
    if (!fraction) return false;
  }
  if (!whole && !fraction) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    if (!digits()) return false;
  }
  return i == text.size();
}

bool IsNegative(std::string_view number) {
  double value = 0;
  std::from_chars(number.data(), number.data() + number.size(), value);
  return value < 0;
}

// The descriptor parser's steps: whether the descriptors leave the candidate without error.
bool DescriptorsAreValid(const std::vector<std::string>& descriptors) {
  bool width = false;
  bool density = false;
  bool height = false;
  for (const std::string& descriptor : descriptors) {
    const std::string_view number = std::string_view(descriptor).substr(0, descriptor.size() - 1);
    switch (descriptor.back()) {
      case 'w':
        if (width || density || !IsPositiveInteger(number)) return false;
        width = true;
        break;
      case 'x':
        if (width || density || height || !IsFloatingPointNumber(number) || IsNegative(number)) {
          return false;
        }
        density = true;
        break;
      case 'h':
        if (height || density || !IsPositiveInteger(number)) return false;
        height = true;
        break;
      default:
        return false;
    }
  }
  return !height || width;
}

}  // namespace

std::vector<std::string_view> SrcsetUrls(std::string_view input) {
  std::vector<std::string_view> candidates;
  std::size_t position = 0;
  const auto at_end = [&] { return position >= input.size(); };
  for (;;) {
    // Splitting loop.
    while (!at_end() && (IsAsciiWhitespace(input[position]) || input[position] == ',')) {
      ++position;
    }
    if (at_end()) return candidates;
    const std::size_t url_start = position;
    while (!at_end() && !IsAsciiWhitespace(input[position])) ++position;
    std::string_view url = input.substr(url_start, position - url_start);
    std::vector<std::string> descriptors;
    if (url.back() == ',') {
      while (!url.empty() && url.back() == ',') url.remove_suffix(1);
    } else {
      // Descriptor tokenizer.
      while (!at_end() && IsAsciiWhitespace(input[position])) ++position;
      std::string current;
      enum class State { in_descriptor, in_parens, after_descriptor } state = State::in_descriptor;
      const auto push = [&] {
        if (!current.empty()) descriptors.push_back(std::move(current));
        current.clear();
      };
      for (bool tokenizing = true; tokenizing; ++position) {
        const int c = at_end() ? -1 : static_cast<unsigned char>(input[position]);
        switch (state) {
          case State::in_descriptor:
            if (c >= 0 && IsAsciiWhitespace(c)) {
              push();
              state = State::after_descriptor;
            } else if (c == ',') {
              push();
              tokenizing = false;
            } else if (c == '(') {
              current += '(';
              state = State::in_parens;
            } else if (c < 0) {
              push();
              tokenizing = false;
            } else {
              current += static_cast<char>(c);
            }
            break;
          case State::in_parens:
            if (c == ')') {
              current += ')';
              state = State::in_descriptor;
            } else if (c < 0) {
              push();
              tokenizing = false;
            } else {
              current += static_cast<char>(c);
            }
            break;
          case State::after_descriptor:
            if (c < 0) {
              tokenizing = false;
            } else if (!IsAsciiWhitespace(c)) {
              state = State::in_descriptor;
              --position;  // reconsumed in the descriptor
            }
            break;
        }
      }
    }
    // An empty url (a lone comma) is skipped by the splitting loop's next pass.
    if (!url.empty() && DescriptorsAreValid(descriptors)) candidates.push_back(url);
  }
}

}  // namespace linkcollect
