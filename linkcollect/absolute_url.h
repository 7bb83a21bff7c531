// Making a link absolute against the page address, and the scheme an address starts with.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace linkcollect {

// The link resolved against the page address as browsers resolve references (RFC 3986 section 5.2
// with the WHATWG URL Standard's leniencies for http, https, ws, wss, ftp and file). Empty when
// either text is empty; a fragment link ("#...") and a link with its own scheme come back as
// written; with a page address that has no scheme the link comes back as written. Never throws.
std::string GetAbsoluteURL(std::string_view page_address, std::string_view link);

// The length of the scheme at the start of text (RFC 3986 section 3.1:
// ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) followed by ":"), or nullopt when text starts with
// none.
std::optional<std::size_t> SchemeLength(std::string_view text);

}  // namespace linkcollect
