#include "forms/frame.h"

#include <gdkmm/frameclock.h>

#include "forms/style.h"

namespace forms {

void SetUpFormFrame(Gtk::Window& window, Gtk::HeaderBar& title_bar, Gtk::Widget& client,
                    const char* caption, int width, int height) {
  window.set_title(caption);
  title_bar.set_decoration_layout(":close");
  window.set_titlebar(title_bar);
  int title_height = 0, unused = 0;
  title_bar.measure(Gtk::Orientation::VERTICAL, -1, unused, title_height, unused, unused);
  window.set_default_size(width, height + title_height);
  client.add_tick_callback([&window, &client, width, height](const Glib::RefPtr<Gdk::FrameClock>&) {
    if (client.get_width() == 0) return true;
    int default_width = 0, default_height = 0;
    window.get_default_size(default_width, default_height);
    window.set_default_size(default_width + width - client.get_width(),
                            default_height + height - client.get_height());
    return false;
  });
}

void SetUpAddressBox(Gtk::Entry& edit, int client_width) {
  edit.set_text("Edit1");
  edit.set_margin_start(9);
  edit.set_margin_end(client_width - 9 - 365);
  edit.set_margin_top(5);
  edit.set_size_request(-1, 21);
  edit.set_width_chars(1);
  edit.set_hexpand(true);
}

void SetUpResultArea(Gtk::ScrolledWindow& scroller, Gtk::TextView& memo) {
  // Pango puts a hyphen at a break inside a word, which character wrapping makes in every long
  // address: all text that goes in carries a tag without them, so addresses show as they are.
  const Glib::RefPtr<Gtk::TextBuffer> buffer = memo.get_buffer();
  const Glib::RefPtr<Gtk::TextTag> no_hyphens = buffer->create_tag();
  no_hyphens->property_insert_hyphens() = false;
  buffer->signal_insert().connect(
      [no_hyphens](Gtk::TextBuffer::iterator& end, const Glib::ustring& text, int) {
        const Glib::RefPtr<Gtk::TextBuffer> inserted_into = end.get_buffer();
        const int end_offset = end.get_offset();
        inserted_into->apply_tag(
            no_hyphens,
            inserted_into->get_iter_at_offset(end_offset - static_cast<int>(text.size())), end);
        // Applying a tag invalidates the iterators; the handlers after this one get it back.
        end = inserted_into->get_iter_at_offset(end_offset);
      },
      true);
  buffer->set_text("Memo1");
  memo.set_wrap_mode(Gtk::WrapMode::CHAR);
  // Tab goes on to the next control, as in the other boxes; it types no tab character.
  memo.set_accepts_tab(false);
  memo.add_css_class(kMemoClass);
  scroller.set_policy(Gtk::PolicyType::ALWAYS, Gtk::PolicyType::ALWAYS);
  scroller.set_overlay_scrolling(false);
  scroller.set_child(memo);
  scroller.set_vexpand(true);
}

void SetAccessibleName(Gtk::Widget& widget, const char* name) {
  gtk_accessible_update_property(GTK_ACCESSIBLE(widget.gobj()), GTK_ACCESSIBLE_PROPERTY_LABEL, name,
                                 -1);
}

}  // namespace forms
