// The address a <meta http-equiv=refresh> sends the page to.
#pragma once

#include <optional>
#include <string_view>

namespace linkcollect {

// The URL text of a refresh declaration's content ("5; url='next.html'"), by the HTML Standard's
// shared declarative refresh steps
// (https://html.spec.whatwg.org/multipage/semantics.html#shared-declarative-refresh-steps): a
// view into content; nullopt when the content is no refresh or refreshes the page itself.
std::optional<std::string_view> RefreshUrl(std::string_view content);

}  // namespace linkcollect
