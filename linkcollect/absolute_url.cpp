/*
 * Resolves a link against the address of its page and returns the result as text. GetAbsoluteURL
 * cleans the link first and returns it at once if it is a bare fragment or has its own scheme, or
 * if the page address has none. Otherwise both texts are split into components, combined by the
 * RFC 3986 rules and joined again. The components are views into two local strings, so every
 * rewrite of those strings has to come before the split. Special schemes get extra handling of
 * slashes and backslashes.
 */
#include "linkcollect/absolute_url.h"

#include <algorithm>
#include <array>

#include "textutil/ascii.h"

namespace linkcollect {
namespace detail {
namespace {

// https://url.spec.whatwg.org/#special-scheme
bool IsSpecialScheme(std::string_view scheme) {
  static constexpr std::array<std::string_view, 6> kSpecial{"http", "https", "ws",
                                                            "wss",  "ftp",   "file"};
  return std::any_of(kSpecial.begin(), kSpecial.end(), [&](std::string_view s) {
    return textutil::EqualsIgnoringAsciiCase(s, scheme);
  });
}

// Browsers drop leading and trailing C0 controls and spaces, and every tab and newline inside
// (https://url.spec.whatwg.org/#concept-basic-url-parser).
std::string CleanLink(std::string_view link) {
  // The cast matters where char is signed: without it, bytes from 0x80 up would be negative, pass
  // the test and be trimmed off the ends of UTF-8 text.
  auto is_c0_or_space = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  while (!link.empty() && is_c0_or_space(link.front())) link.remove_prefix(1);
  while (!link.empty() && is_c0_or_space(link.back())) link.remove_suffix(1);
  std::string cleaned;
  cleaned.reserve(link.size());
  for (char c : link) {
    if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
  }
  return cleaned;
}

// In special schemes a backslash before the query or fragment stands for "/".
void BackslashesToSlashes(std::string& text) {
  // Without a "?" or "#" the search gives npos, which min turns into the whole length. "a\b?c\d"
  // becomes "a/b?c\d".
  const std::size_t end = std::min(text.find_first_of("?#"), text.size());
  std::replace(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\\', '/');
}

// The five components of RFC 3986 Appendix B; an undefined component is nullopt.
struct UriParts {
  // An undefined component differs from an empty one: "x?" has an empty query and keeps its "?"
  // when joined again, while "x" has none.
  std::optional<std::string_view> scheme;
  std::optional<std::string_view> authority;
  std::string_view path;
  std::optional<std::string_view> query;
  std::optional<std::string_view> fragment;
};

// With has_scheme set, the caller must already know that text starts with a scheme and its colon.
UriParts SplitReference(std::string_view text, bool has_scheme) {
  UriParts parts;
  if (has_scheme) {
    const std::size_t colon = text.find(':');
    parts.scheme = text.substr(0, colon);
    text.remove_prefix(colon + 1);
  }
  // The fragment is cut off before the query is looked for, so a "?" inside it stays there:
  // "a#b?c" has the fragment "b?c" and no query.
  if (const std::size_t hash = text.find('#'); hash != std::string_view::npos) {
    parts.fragment = text.substr(hash + 1);
    text = text.substr(0, hash);
  }
  if (const std::size_t question = text.find('?'); question != std::string_view::npos) {
    parts.query = text.substr(question + 1);
    text = text.substr(0, question);
  }
  if (text.starts_with("//")) {
    text.remove_prefix(2);
    // The authority ends at the first slash, which stays with the path: "//h/p" gives "h" and
    // "/p", and "//h" leaves the path empty.
    const std::size_t slash = std::min(text.find('/'), text.size());
    parts.authority = text.substr(0, slash);
    text.remove_prefix(slash);
  }
  parts.path = text;
  return parts;
}

// Removes the last segment and its preceding "/" from output (RFC 3986 section 5.2.4, 2C).
void RemoveLastSegment(std::string& output) {
  const std::size_t slash = output.rfind('/');
  // "/a/b" becomes "/a"; with no slash at all, the whole output goes.
  output.erase(slash == std::string::npos ? 0 : slash);
}

// RFC 3986 section 5.2.4.
std::string RemoveDotSegments(std::string_view input) {
  std::string output;
  output.reserve(input.size());
  // For "/a/b/../c" the output grows to "/a/b", then "/../" cuts it to "/a" and leaves "/c" as
  // input, giving "/a/c". Surplus ".." segments at the root have nothing to remove and vanish.
  while (!input.empty()) {
    if (input.starts_with("../")) {
      input.remove_prefix(3);
    } else if (input.starts_with("./")) {
      input.remove_prefix(2);
    } else if (input.starts_with("/./")) {
      input.remove_prefix(2);
    } else if (input == "/.") {
      input = "/";
    } else if (input.starts_with("/../")) {
      input.remove_prefix(3);
      RemoveLastSegment(output);
    } else if (input == "/..") {
      input = "/";
      RemoveLastSegment(output);
    } else if (input == "." || input == "..") {
      input = {};
    } else {
      // Searching from index 1 skips the segment's own leading slash, so at least one character is
      // consumed and the loop ends.
      const std::size_t end = std::min(input.find('/', 1), input.size());
      output.append(input.substr(0, end));
      input.remove_prefix(end);
    }
  }
  return output;
}

// RFC 3986 section 5.2.3.
std::string Merge(const UriParts& base, std::string_view reference_path) {
  // "c" merged with the base path "/a/b" gives "/a/c"; a base with a host but no path gives "/c",
  // so that the path can't run into the host.
  if (base.authority && base.path.empty()) return "/" + std::string(reference_path);
  const std::size_t slash = base.path.rfind('/');
  if (slash == std::string_view::npos) return std::string(reference_path);
  return std::string(base.path.substr(0, slash + 1)) + std::string(reference_path);
}

}  // namespace
}  // namespace detail

std::optional<std::size_t> SchemeLength(std::string_view text) {
  if (text.empty() || !textutil::IsAsciiAlpha(text[0])) return std::nullopt;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':') return i;
    if (!textutil::IsAsciiAlphanumeric(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
  }
  return std::nullopt;
}

std::string GetAbsoluteURL(std::string_view page_address, std::string_view link) {
  using namespace detail;
  if (page_address.empty() || link.empty()) return {};
  std::string reference = CleanLink(link);
  // The link is returned cleaned but otherwise as written. One that held only spaces is empty by
  // now and goes on, yielding the page address without its fragment.
  if (reference.starts_with('#') || SchemeLength(reference)) return reference;
  const std::optional<std::size_t> base_scheme_length = SchemeLength(page_address);
  if (!base_scheme_length) return reference;

  const bool special = IsSpecialScheme(page_address.substr(0, *base_scheme_length));
  std::string base_text(page_address);
  if (special) {
    BackslashesToSlashes(base_text);
    BackslashesToSlashes(reference);
    // Any run of two or more slashes at the start introduces the host.
    const std::size_t slashes = std::min(reference.find_first_not_of('/'), reference.size());
    // Exactly two slashes are kept, the form SplitReference takes for an authority: "////h/x"
    // becomes "//h/x", while "/x" remains a path.
    if (slashes > 2) reference.erase(0, slashes - 2);
  }
  const UriParts base = SplitReference(base_text, true);
  const UriParts ref = SplitReference(reference, false);

  // RFC 3986 section 5.2.2, strict.
  std::optional<std::string_view> authority;
  std::string path;
  std::optional<std::string_view> query;
  if (ref.authority) {
    authority = ref.authority;
    path = RemoveDotSegments(ref.path);
    query = ref.query;
  } else {
    authority = base.authority;
    if (ref.path.empty()) {
      path = std::string(base.path);
      query = ref.query ? ref.query : base.query;
    } else {
      path = RemoveDotSegments(ref.path.starts_with('/') ? std::string(ref.path)
                                                         : Merge(base, ref.path));
      query = ref.query;
    }
  }
  if (special && authority && path.empty()) path = "/";

  // RFC 3986 section 5.3.
  std::string result(*base.scheme);
  result += ':';
  if (authority) {
    result += "//";
    result += *authority;
  }
  result += path;
  if (query) {
    result += '?';
    result += *query;
  }
  // Only the link's fragment is used; the page's own is dropped.
  if (ref.fragment) {
    result += '#';
    result += *ref.fragment;
  }
  return result;
}

}  // namespace linkcollect
