/*
 * Turns a drag on the bar into a height request for the upper control, starting from its height
 * when the drag began.
 */
#include "pagelinks/splitter.h"

#include <algorithm>

namespace pagelinks {

int SplitHeight(int wanted, int max_height, int min_size) {
  if (wanted < min_size) return 0;
  // The outer max covers a negative max_height: wanted 50 with max_height -10 gives 0.
  return std::max(0, std::min(wanted, max_height));
}

Splitter::Splitter(Gtk::Widget& resized, std::function<int()> max_height)
    : resized_(resized), max_height_(std::move(max_height)), drag_(Gtk::GestureDrag::create()) {
  set_cursor("row-resize");
  drag_->signal_drag_begin().connect(
      [this](double, double) { start_height_ = resized_.get_height(); });
  drag_->signal_drag_update().connect([this](double, double offset_y) {
    const int wanted = start_height_ + static_cast<int>(offset_y);
    // The limit is asked anew at each update; -1 leaves the width unforced.
    resized_.set_size_request(-1, SplitHeight(wanted, max_height_(), kMinSize));
  });
  add_controller(drag_);
}

}  // namespace pagelinks
