// What listlinks writes to a terminal: the links' control characters shown, not obeyed.
#pragma once

#include <string>
#include <string_view>

namespace listlinks {

// Whether standard output is a terminal (the program's one answer: asked once).
bool OutputIsTerminal();

// The text as a terminal shows it safely: each control character (C0, DEL, and C1 written in
// UTF-8) and each byte that starts no UTF-8 sequence becomes \xHH, one for each of its bytes
// (ESC is \x1b). Other text, a backslash included, is left as it is.
std::string ShownOnTerminal(std::string_view text);

// JSON text as a terminal shows it safely: DEL and the C1 characters, which JSON strings may
// hold raw, become \u escapes (C0 controls are escaped already); the values are the same.
std::string JsonShownOnTerminal(std::string_view json);

}  // namespace listlinks
