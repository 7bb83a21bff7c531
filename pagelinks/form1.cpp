#include "pagelinks/form1.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "forms/error_display.h"
#include "forms/frame.h"
#include "linkcollect/collect_links.h"

namespace pagelinks {
namespace {

// Layout in 96-dpi pixels.
constexpr int kClientWidth = 384;
constexpr int kClientHeight = 437;
constexpr int kPanelHeight = 70;
constexpr int kEditBottom = 5 + 21;  // the row under Edit1 starts here
constexpr int kStripHeight = 73;
constexpr int kSplitterHeight = 3;

}  // namespace

TForm1::TForm1(std::optional<std::string> page_address)
    : Splitter1(WebBrowser1,
                [this] {
                  // Memo1 keeps at least the splitter's minimum, or its own if that is more.
                  int memo_minimum = 0, unused = 0;
                  Memo1Scroller.measure(Gtk::Orientation::VERTICAL, -1, memo_minimum, unused,
                                        unused, unused);
                  return Root.get_height() - kPanelHeight - kSplitterHeight -
                         std::max(Splitter::kMinSize, memo_minimum);
                }),
      style_(*this),
      default_page_url_(page_address.value_or(kDefaultPageURL)) {
  forms::SetUpFormFrame(*this, TitleBar, Root, "Form1", kClientWidth, kClientHeight);

  Panel1.set_size_request(-1, kPanelHeight);
  forms::SetUpAddressBox(Edit1, kClientWidth);
  Button1.set_size_request(75, 25);
  CheckBox1.set_size_request(177, 17);
  CheckBox2.set_size_request(174, 17);
  PanelRow.put(Button1, 9, 30 - kEditBottom);
  PanelRow.put(CheckBox1, 94, 30 - kEditBottom);
  PanelRow.put(CheckBox2, 94, 47 - kEditBottom);
  Panel1.append(Edit1);
  Panel1.append(PanelRow);

  WebBrowser1.set_size_request(-1, kStripHeight);
  WebBrowser1.set_vexpand(false);
  Splitter1.set_size_request(-1, kSplitterHeight);

  forms::SetUpResultArea(Memo1Scroller, Memo1);

  Root.append(Panel1);
  Root.append(WebBrowser1);
  Root.append(Splitter1);
  Root.append(Memo1Scroller);
  set_child(Root);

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

  Button1.signal_clicked().connect([this] { Button1Click(); });
  Edit1.signal_activate().connect([this] { Button1Click(); });
  signal_close_request().connect([this] { return OnCloseRequest(); }, false);
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() { Edit1.set_text(default_page_url_); }

bool TForm1::OnCloseRequest() {
  if (!running()) return false;
  // The run goes on to its end; the program ends when it has (the application ends with its
  // last window).
  close_pending_ = true;
  set_visible(false);
  return true;
}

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
  std::optional<std::string> error;
  try {
    RunSteps();
  } catch (const std::exception& e) {
    error = e.what();
  }
  // The document and the list are released (RunSteps has returned) before the error shows.
  if (error && !close_pending_) forms::ShowErrorDialog(*this, *error);
  stages_.pop_back();
}

void TForm1::RunSteps() {
  // Memo1 is cleared, and the run keeps the address and the attribute flags it started with:
  // a run started during one of its waits changes neither.
  Memo1.get_buffer()->set_text("");
  const std::string page_address = Edit1.get_text();
  const linkcollect::AttributeFlags flags = CheckBox1.get_active() ? 4 : 0;
  // The strip loads the address; the run waits until the browser has a document to read.
  WebBrowser1.Navigate(page_address);
  stages_.back() = RunStage::waiting_for_browser;
  Wait([this] { return WebBrowser1.ReadyState() >= WebBrowser::kInteractive; });
  // Without a document the run ends quietly; a document of another kind than HTML is an error.
  const std::unique_ptr<BrowserDocument> document = WebBrowser1.Document(wait_limit_);
  if (!document) return;
  const BrowserDocument& html_document = AsHTMLDocument(*document);
  // Then it waits until the document has loaded completely.
  stages_.back() = RunStage::waiting_for_document;
  Wait([&html_document] { return html_document.readyState() == "complete"; });
  // The walk lists the links into Memo1; the list and the document are released when this
  // returns, however it returns.
  stages_.back() = RunStage::walking;
  linkcollect::LinkList links = linkcollect::CollectLinks(
      html_document, page_address, flags, "background", [this] { return CheckBox2.get_active(); },
      [this] { pump_(); });
  Memo1.get_buffer()->set_text(linkcollect::LinkResultText(links));
}

void TForm1::Wait(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + wait_limit_;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      WebBrowser1.Stop();
      return;
    }
    pump_.RunPending();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace pagelinks
