// The image candidates of a srcset attribute (img, source, link imagesrcset).
#pragma once

#include <string_view>
#include <vector>

namespace linkcollect {

// The URLs of the image candidates that the HTML Standard's "parse a srcset attribute" keeps
// (https://html.spec.whatwg.org/multipage/images.html#parse-a-srcset-attribute), in order, as
// views into srcset: a candidate whose descriptors are in error is dropped, as a browser drops
// it.
std::vector<std::string_view> SrcsetUrls(std::string_view srcset);

}  // namespace linkcollect
