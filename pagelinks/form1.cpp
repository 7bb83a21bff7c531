#include "pagelinks/form1.h"

#include <algorithm>

#include "forms/frame.h"
#include "linkcollect/collect_links.h"

namespace pagelinks {
namespace {

// Layout in 96-dpi pixels.
constexpr int kClientWidth = 384;
constexpr int kClientHeight = 437;
constexpr int kPanelHeight = 70;
constexpr int kStripHeight = 73;
constexpr int kSplitterHeight = 3;

// How often the wait for the complete document asks the page before the view's load has ended.
constexpr std::chrono::milliseconds kQuestionInterval(8);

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
  // The strip loads the address; the run waits until the browser has a document to read. When
  // none comes in time, whatever the page process is doing is of no more use.
  WebBrowser1.Navigate(page_address);
  stages_.back() = RunStage::waiting_for_browser;
  if (!Wait([this] { return WebBrowser1.ReadyState() >= WebBrowser::kInteractive; }, wait_limit_)) {
    WebBrowser1.EndPageProcess();
    return;
  }
  // Without a document the run ends quietly; a document of another kind than HTML is an error.
  const std::unique_ptr<BrowserDocument> document = WebBrowser1.Document(wait_limit_);
  if (!document) return;
  const BrowserDocument& html_document = AsHTMLDocument(*document);
  // Then it waits until the document has loaded completely. The page is asked once the view's
  // load has finished (which it does at the document's load event), and now and then before,
  // for a document that completes while the view goes on loading.
  stages_.back() = RunStage::waiting_for_document;
  auto next_question = std::chrono::steady_clock::now();
  const bool complete = Wait(
      [&] {
        const auto now = std::chrono::steady_clock::now();
        if (WebBrowser1.ReadyState() != WebBrowser::kComplete && now < next_question) return false;
        next_question = now + kQuestionInterval;
        return html_document.readyState() == "complete";
      },
      kQuestionInterval);
  // A page that does not complete may go on working: once the walk has read it, its process is
  // ended, however the walk ends.
  struct EndPageProcessUnlessComplete {
    WebBrowser& browser;
    bool complete;
    ~EndPageProcessUnlessComplete() {
      if (!complete) browser.EndPageProcess();
    }
  } end_page_process{WebBrowser1, complete};
  // The walk lists the links into Memo1; the list and the document are released when this
  // returns, however it returns.
  stages_.back() = RunStage::walking;
  linkcollect::LinkList links = linkcollect::CollectLinks(
      html_document, page_address, flags, "background", [this] { return CheckBox2.get_active(); },
      [this] { PumpDuringWalk(); });
  Memo1.get_buffer()->set_text(linkcollect::LinkResultText(links));
}

bool TForm1::Wait(const std::function<bool()>& done, std::chrono::milliseconds poll) {
  const auto deadline = std::chrono::steady_clock::now() + wait_limit_;
  while (!done()) {
    const auto now = std::chrono::steady_clock::now();
    if (closed_during_run() || now >= deadline) {
      WebBrowser1.Stop();
      return false;
    }
    // The view's events, and the close, come as events of the main context.
    pump_.WaitForEvent(
        std::min(poll, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
    pump_.RunPending();
  }
  return true;
}

void TForm1::PumpDuringWalk() {
  pump_();
  // No one sees the result any more (and no error is shown after a close).
  if (closed_during_run()) throw std::runtime_error("The window was closed");
}

}  // namespace pagelinks
