/*
 * Turns a parsed DOCTYPE into a document mode by comparing its public and system identifiers with
 * fixed values, ignoring ASCII case. The checks form a chain in which the first match decides: the
 * quirks cases come first, then limited quirks, and whatever is left gives no quirks. The result
 * depends on the token alone; no state is changed and no parse error is reported, which
 * InitialMode does for itself.
 */
#include "htmldoc/treebuilder/doctype_tables.h"

#include <string_view>

#include "htmldoc/treebuilder/tree_builder.h"
#include "textutil/ascii.h"

namespace htmldoc::detail {
namespace {

// Public identifiers that start one of these give quirks mode.
constexpr std::string_view kQuirksPublicIdPrefixes[] = {
    "+//silmaril//dtd html pro v0r11 19970101//",
    "-//as//dtd html 3.0 aswedit + extensions//",
    "-//advasoft ltd//dtd html 3.0 aswedit + extensions//",
    "-//ietf//dtd html 2.0 level 1//",
    "-//ietf//dtd html 2.0 level 2//",
    "-//ietf//dtd html 2.0 strict level 1//",
    "-//ietf//dtd html 2.0 strict level 2//",
    "-//ietf//dtd html 2.0 strict//",
    "-//ietf//dtd html 2.0//",
    "-//ietf//dtd html 2.1e//",
    "-//ietf//dtd html 3.0//",
    "-//ietf//dtd html 3.2 final//",
    "-//ietf//dtd html 3.2//",
    "-//ietf//dtd html 3//",
    "-//ietf//dtd html level 0//",
    "-//ietf//dtd html level 1//",
    "-//ietf//dtd html level 2//",
    "-//ietf//dtd html level 3//",
    "-//ietf//dtd html strict level 0//",
    "-//ietf//dtd html strict level 1//",
    "-//ietf//dtd html strict level 2//",
    "-//ietf//dtd html strict level 3//",
    "-//ietf//dtd html strict//",
    "-//ietf//dtd html//",
    "-//metrius//dtd metrius presentational//",
    "-//microsoft//dtd internet explorer 2.0 html strict//",
    "-//microsoft//dtd internet explorer 2.0 html//",
    "-//microsoft//dtd internet explorer 2.0 tables//",
    "-//microsoft//dtd internet explorer 3.0 html strict//",
    "-//microsoft//dtd internet explorer 3.0 html//",
    "-//microsoft//dtd internet explorer 3.0 tables//",
    "-//netscape comm. corp.//dtd html//",
    "-//netscape comm. corp.//dtd strict html//",
    "-//o'reilly and associates//dtd html 2.0//",
    "-//o'reilly and associates//dtd html extended 1.0//",
    "-//o'reilly and associates//dtd html extended relaxed 1.0//",
    "-//sq//dtd html 2.0 hotmetal + extensions//",
    "-//softquad software//dtd hotmetal pro 6.0::19990601::extensions to html 4.0//",
    "-//softquad//dtd hotmetal pro 4.0::19971010::extensions to html 4.0//",
    "-//spyglass//dtd html 2.0 extended//",
    "-//sun microsystems corp.//dtd hotjava html//",
    "-//sun microsystems corp.//dtd hotjava strict html//",
    "-//w3c//dtd html 3 1995-03-24//",
    "-//w3c//dtd html 3.2 draft//",
    "-//w3c//dtd html 3.2 final//",
    "-//w3c//dtd html 3.2//",
    "-//w3c//dtd html 3.2s draft//",
    "-//w3c//dtd html 4.0 frameset//",
    "-//w3c//dtd html 4.0 transitional//",
    "-//w3c//dtd html experimental 19960712//",
    "-//w3c//dtd html experimental 970421//",
    "-//w3c//dtd w3 html//",
    "-//w3o//dtd w3 html 3.0//",
    "-//webtechs//dtd mozilla html 2.0//",
    "-//webtechs//dtd mozilla html//",
};

}  // namespace

DocumentMode DocumentModeForDoctype(const Token& doctype) {
  const std::string_view public_id = doctype.public_id;
  const std::string_view system_id = doctype.system_id;
  // These conditions outrank the identifiers. Unlike them, the name is compared exactly, so it has
  // to arrive in lower case.
  if (doctype.force_quirks || doctype.name_missing || doctype.name != "html") {
    return DocumentMode::quirks;
  }
  // These values must match in full, not as prefixes: "html" gives quirks but "html 5" does not
  // match here. The missing flag keeps an absent identifier apart from an empty one.
  if (!doctype.public_id_missing &&
      (textutil::EqualsIgnoringAsciiCase(public_id, "-//w3o//dtd w3 html strict 3.0//en//") ||
       textutil::EqualsIgnoringAsciiCase(public_id, "-/w3c/dtd html 4.0 transitional/en") ||
       textutil::EqualsIgnoringAsciiCase(public_id, "html"))) {
    return DocumentMode::quirks;
  }
  if (!doctype.system_id_missing &&
      textutil::EqualsIgnoringAsciiCase(
          system_id, "http://www.ibm.com/data/dtd/v11/ibmxhtml1-transitional.dtd")) {
    return DocumentMode::quirks;
  }
  if (!doctype.public_id_missing) {
    // Since entries are prefixes, the language at the end does not matter: "-//W3C//DTD HTML 3.2
    // Final//EN" matches the entry that ends in "3.2 final//". The order of entries has no effect
    // because every match gives the same mode. HTML 4.01 identifiers match none of them, as "4.0 "
    // differs from "4.01".
    for (std::string_view prefix : kQuirksPublicIdPrefixes) {
      if (textutil::StartsWithIgnoringAsciiCase(public_id, prefix)) return DocumentMode::quirks;
    }
  }
  // Kept as a flag because these two identifiers give different modes depending on the system
  // identifier: quirks without one, limited quirks with one.
  const bool html401 =
      !doctype.public_id_missing &&
      (textutil::StartsWithIgnoringAsciiCase(public_id, "-//w3c//dtd html 4.01 frameset//") ||
       textutil::StartsWithIgnoringAsciiCase(public_id, "-//w3c//dtd html 4.01 transitional//"));
  if (html401 && doctype.system_id_missing) return DocumentMode::quirks;
  if (!doctype.public_id_missing &&
      (textutil::StartsWithIgnoringAsciiCase(public_id, "-//w3c//dtd xhtml 1.0 frameset//") ||
       textutil::StartsWithIgnoringAsciiCase(public_id, "-//w3c//dtd xhtml 1.0 transitional//"))) {
    return DocumentMode::limited_quirks;
  }
  // A system identifier is known to be present here, since the case without one has already
  // returned.
  if (html401) return DocumentMode::limited_quirks;
  return DocumentMode::no_quirks;
}

}  // namespace htmldoc::detail
