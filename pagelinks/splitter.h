// A bar between two controls stacked top to bottom that changes the upper one's height when
// dragged; the lower one, which fills the rest, changes with it.
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/gesturedrag.h>

#include <functional>

namespace pagelinks {

// The upper control's height for a drag that asks for `wanted`: below min_size it snaps shut
// (0); above max_height (what leaves the lower control its min_size) it stops there.
int SplitHeight(int wanted, int max_height, int min_size);

class Splitter : public Gtk::Box {
 public:
  static constexpr int kMinSize = 30;

  // resized: the upper control; max_height: its largest height at the moment of asking.
  Splitter(Gtk::Widget& resized, std::function<int()> max_height);

  Glib::RefPtr<Gtk::GestureDrag> drag() const { return drag_; }

 private:
  Gtk::Widget& resized_;
  std::function<int()> max_height_;
  Glib::RefPtr<Gtk::GestureDrag> drag_;
  int start_height_ = 0;
};

}  // namespace pagelinks
