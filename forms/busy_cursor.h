// The busy cursor over every window of the program, for the length of a scope.
#pragma once

namespace forms {

class BusyCursor {
 public:
  // Shows the busy cursor on every window of the program and flushes it to the display, so
  // that it shows even while the thread then blocks.
  BusyCursor();
  // Back to the normal cursor on every window.
  ~BusyCursor();
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace forms
