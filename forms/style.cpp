#include "forms/style.h"

#include <gtkmm/stylecontext.h>

namespace forms {
namespace {

constexpr const char* kFormClass = "form";

// Sizes are pixels at 96 dpi; GTK scales them on a high-resolution screen. The controls' own
// padding is trimmed so that an edit box is 21 high, a button 25 and a check box 17.
constexpr const char* kCss = R"(
window.form, window.form * { font-family: "Tahoma", sans-serif; font-size: 11px; }
window.form entry { min-height: 19px; padding: 0 3px; }
window.form button { min-height: 23px; min-width: 0; padding: 0 4px; }
window.form checkbutton { min-height: 17px; padding: 0; }
window.form checkbutton check { min-width: 13px; min-height: 13px; margin: 0 4px 0 0; }
window.form textview.memo, window.form textview.memo text {
  font-family: "ＭＳ ゴシック", "IPAGothic", "IPAゴシック", monospace; font-size: 12px;
}
)";

}  // namespace

FormStyle::FormStyle(Gtk::Window& window)
    : display_(window.get_display()), provider_(Gtk::CssProvider::create()) {
  window.add_css_class(kFormClass);
  provider_->load_from_data(kCss);
  Gtk::StyleContext::add_provider_for_display(display_, provider_,
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

FormStyle::~FormStyle() { Gtk::StyleContext::remove_provider_for_display(display_, provider_); }

}  // namespace forms
