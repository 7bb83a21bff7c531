#include "linkcollect/link_kinds.h"

namespace linkcollect {

std::string_view LinkKindName(LinkKind kind) {
  switch (kind) {
    case LinkKind::hyperlink:
      return "hyperlink";
    case LinkKind::frame:
      return "frame";
    case LinkKind::resource:
      return "resource";
    case LinkKind::form:
      return "form";
    case LinkKind::refresh:
      return "refresh";
    case LinkKind::citation:
      return "citation";
    case LinkKind::style:
      return "style";
  }
  return "resource";
}

}  // namespace linkcollect
