// How listlinks gets a page given by its address, and hands --render over.
//
// listlinks itself reads files and standard input only, and is linked statically, so that a
// start maps nothing but the program: no dynamic loader, no libraries to relocate. A page
// address it hands on, with the whole command line, to listlinks-download, the same program
// linked with the HTTP client. One function, two definitions: hand_over.cpp in listlinks,
// download_page.cpp in listlinks-download.
#pragma once

#include <string>

#include "htmldoc/html_document.h"
#include "listlinks/options.h"

namespace listlinks {

// Puts the page at the address options.source into document. False, with the reason, when the
// page cannot be had. In listlinks a success does not return: the process becomes
// listlinks-download, run with argv.
bool LoadPageAtAddress(const Options& options, char* const argv[], htmldoc::HTMLDocument& document,
                       std::string& reason);

// Becomes listlinks-render, the program that lists the document the browser builds, run with
// argv; returns only when it cannot, with the reason.
std::string HandOverToRenderer(char* const argv[]);

}  // namespace listlinks
