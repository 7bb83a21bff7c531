#include "fetchlinks/form1.h"

#include <functional>

#include "download/load_document.h"
#include "forms/busy_cursor.h"
#include "forms/frame.h"
#include "linkcollect/collect_links.h"

namespace fetchlinks {
namespace {

// Layout in 96-dpi pixels.
constexpr int kClientWidth = 384;
constexpr int kClientHeight = 362;
constexpr int kPanelHeight = 59;

}  // namespace

TForm1::TForm1(std::optional<std::string> page_address)
    : Form(std::move(page_address), kClientWidth, kClientHeight, kPanelHeight) {
  CheckBox1.set_size_request(167, 17);
  forms::SetAccessibleName(CheckBox1, "Absolute addresses");
  PanelRow.put(CheckBox1, 96, 34 - kPanelRowTop);
  StatusBar1.set_xalign(0);
  StatusBar1.set_wrap(true);
  StatusBar1.set_wrap_mode(Pango::WrapMode::WORD_CHAR);
  StatusBar1.set_selectable(true);
  StatusBar1.set_margin(4);
  StatusBar1.set_visible(false);
  Root.append(StatusBar1);
}

TForm1::~TForm1() = default;

// The run then ends as a failed download ends.
void TForm1::OnCloseDuringRun() { IdHTTP1.Cancel(); }

std::unique_ptr<htmldoc::HTMLDocument> TForm1::CreateDocument() {
  return std::make_unique<htmldoc::HTMLDocument>();
}

void TForm1::Button1Click() {
  Run([this] {
    Memo1.get_buffer()->set_text("");
    StatusBar1.set_text("");
    StatusBar1.set_visible(false);
    const std::string page_address = Edit1.get_text();
    // The download's waits run every pending event each time they pump; the walk, between
    // elements, runs them every few milliseconds.
    const download::Pump run_pending{[this] { pump_.RunPending(); }, forms::MessagePump::kInterval};
    const std::function<void()> pump = [this] { pump_(); };
    // The cursor is back to normal, and the document released, before an error shows.
    forms::BusyCursor busy;
    std::unique_ptr<htmldoc::HTMLDocument> document = CreateDocument();
    std::string failure;
    if (!download::LoadHTMLDocument(IdHTTP1, page_address, *document, run_pending, &failure)) {
      // Memo1 stays empty, as the result of a failed download; the reason goes beside it.
      if (!closed_during_run()) {
        StatusBar1.set_text("The page could not be downloaded: " + failure);
        StatusBar1.set_visible(true);
      }
      return;
    }
    linkcollect::LinkList links = linkcollect::CollectLinks(
        *document, page_address, 0, "BACKGROUND", [this] { return CheckBox1.get_active(); }, pump);
    Memo1.get_buffer()->set_text(linkcollect::LinkResultText(links));
  });
}

}  // namespace fetchlinks
