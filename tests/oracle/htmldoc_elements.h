// Our document's elements as records for the engine comparison.
#pragma once

#include <string>
#include <type_traits>
#include <vector>

#include "htmldoc/html_document.h"
#include "tests/oracle/element_record.h"

namespace oracle {

// Our document's elements in tree order, template contents excluded.
inline std::vector<ElementRecord> ElementsOf(const htmldoc::HTMLDocument& doc) {
  std::vector<ElementRecord> out;
  const auto count = doc.element_count();
  out.reserve(static_cast<std::size_t>(count));
  for (std::decay_t<decltype(count)> i = 0; i < count; ++i) {
    const auto& e = doc.element(i);
    ElementRecord r;
    r.ns = e.ns();
    r.name = std::string(e.local_name());
    const auto attributes = e.attribute_count();
    for (std::decay_t<decltype(attributes)> k = 0; k < attributes; ++k) {
      const htmldoc::AttributeView a = e.attribute(k);
      r.attributes.emplace_back(std::string(a.name), std::string(a.value));
    }
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace oracle
