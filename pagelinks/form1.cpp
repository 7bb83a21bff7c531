#include "pagelinks/form1.h"

#include <malloc.h>

#include <algorithm>

#include "browser/link_listing.h"
#include "forms/frame.h"

namespace pagelinks {
namespace {

// Layout in 96-dpi pixels.
constexpr int kClientWidth = 384;
constexpr int kClientHeight = 437;
constexpr int kPanelHeight = 70;
constexpr int kStripHeight = 73;
constexpr int kSplitterHeight = 3;

}  // namespace

TForm1::TForm1(std::optional<std::string> page_address)
    : Form(std::move(page_address), kClientWidth, kClientHeight, kPanelHeight),
      Splitter1(WebBrowser1, [this] {
        // Memo1 keeps at least the splitter's minimum, or its own if that is more.
        int memo_minimum = 0, unused = 0;
        Memo1Scroller.measure(Gtk::Orientation::VERTICAL, -1, memo_minimum, unused, unused, unused);
        return Root.get_height() - kPanelHeight - kSplitterHeight -
               std::max(Splitter::kMinSize, memo_minimum);
      }) {
  CheckBox1.set_size_request(177, 17);
  CheckBox2.set_size_request(174, 17);
  forms::SetAccessibleName(CheckBox1, "Addresses as the browser expands them");
  forms::SetAccessibleName(CheckBox2, "Absolute addresses");
  forms::SetAccessibleName(WebBrowser1, "Page");
  PanelRow.put(CheckBox1, 94, 30 - kPanelRowTop);
  PanelRow.put(CheckBox2, 94, 47 - kPanelRowTop);

  WebBrowser1.set_size_request(-1, kStripHeight);
  WebBrowser1.set_vexpand(false);
  Splitter1.set_size_request(-1, kSplitterHeight);
  Root.insert_child_after(WebBrowser1, Panel1);
  Root.insert_child_after(Splitter1, WebBrowser1);

  // Tab follows TabOrder rather than the places on screen, which put the strip above Memo1.
  tab_keys_ = Gtk::EventControllerKey::create();
  tab_keys_->set_name("tab-order");
  tab_keys_->set_propagation_phase(Gtk::PropagationPhase::CAPTURE);
  tab_keys_->signal_key_pressed().connect(
      [this](guint key, guint, Gdk::ModifierType state) {
        const auto other_modifiers = Gdk::ModifierType::CONTROL_MASK | Gdk::ModifierType::ALT_MASK |
                                     Gdk::ModifierType::SUPER_MASK;
        if ((state & other_modifiers) != Gdk::ModifierType{}) return false;
        if (key == GDK_KEY_ISO_Left_Tab) return MoveFocus(false);
        if (key != GDK_KEY_Tab && key != GDK_KEY_KP_Tab) return false;
        return MoveFocus((state & Gdk::ModifierType::SHIFT_MASK) == Gdk::ModifierType{});
      },
      false);
  add_controller(tab_keys_);
}

// The run's end could be delayed by the page up to the wait limit: the run stops waiting, and
// the page's process is ended, so that an answer it waits for ends at once.
void TForm1::OnCloseDuringRun() { WebBrowser1.EndPageProcess(); }

TForm1::~TForm1() = default;

bool TForm1::MoveFocus(bool forward) {
  const std::vector<Gtk::Widget*> order = TabOrder();
  const int count = static_cast<int>(order.size());
  int current = -1;
  if (Gtk::Widget* focus = get_focus()) {
    for (int i = 0; i < count; ++i) {
      if (focus == order[i] || focus->is_ancestor(*order[i])) current = i;
    }
  }
  const int next = forward ? (current + 1) % count : (current <= 0 ? count - 1 : current - 1);
  // The web view clears its focusable flag whenever it loses the focus.
  order[next]->set_focusable(true);
  order[next]->grab_focus();
  return true;
}

void TForm1::Button1Click() {
  stages_.push_back(RunStage::waiting_for_browser);
  Run([this] { RunSteps(); });
  stages_.pop_back();
}

void TForm1::RunSteps() {
  // Memo1 is cleared, and the run keeps the address and the attribute flags it started with:
  // a run started during one of its waits changes neither.
  Memo1.get_buffer()->set_text("");
  const std::string page_address = Edit1.get_text();
  const linkcollect::AttributeFlags flags = CheckBox1.get_active() ? 4 : 0;
  std::size_t listed = 0;
  {
    browser::Listing listing =
        browser::ListLinks(WebBrowser1, page_address, flags,
                           {.pump = pump_,
                            .wait_limit = wait_limit_,
                            .entering =
                                [this](browser::ListingStage stage) {
                                  switch (stage) {
                                    case browser::ListingStage::waiting_for_browser:
                                      stages_.back() = RunStage::waiting_for_browser;
                                      break;
                                    case browser::ListingStage::waiting_for_document:
                                      stages_.back() = RunStage::waiting_for_document;
                                      break;
                                    case browser::ListingStage::settling:
                                      stages_.back() = RunStage::settling;
                                      break;
                                    case browser::ListingStage::walking:
                                      stages_.back() = RunStage::walking;
                                      break;
                                  }
                                },
                            .cancelled = [this] { return closed_during_run(); },
                            .absolute_option = [this] { return CheckBox2.get_active(); },
                            .walk_pump = [this] { PumpDuringWalk(); },
                            .settle = settle_});
    // The list and the document are released at the end of the block, however it ends.
    if (listing.end == browser::Listing::End::listed) {
      Memo1.get_buffer()->set_text(linkcollect::LinkResultText(listing.links));
      listed = listing.links.size();
    }
  }
  // A large page's snapshot leaves tens of megabytes free in the heap, between what the window
  // keeps: they go back to the system, or every such run would add to the window's memory.
  if (listed >= browser::kLargeListing) malloc_trim(0);
}

void TForm1::PumpDuringWalk() {
  pump_();
  // No one sees the result any more (and no error is shown after a close).
  if (closed_during_run()) throw std::runtime_error("The window was closed");
}

}  // namespace pagelinks
