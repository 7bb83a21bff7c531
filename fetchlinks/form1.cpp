#include "fetchlinks/form1.h"

#include <exception>

#include "forms/busy_cursor.h"
#include "forms/error_display.h"
#include "forms/frame.h"
#include "download/load_document.h"
#include "linkcollect/collect_links.h"

namespace fetchlinks {
namespace {

// Layout in 96-dpi pixels.
constexpr int kClientWidth = 384;
constexpr int kClientHeight = 362;
constexpr int kPanelHeight = 59;

}  // namespace

TForm1::TForm1(std::optional<std::string> page_address)
    : style_(*this), default_page_url_(page_address.value_or(kDefaultPageURL)) {
  forms::SetUpFormFrame(*this, TitleBar, Root, "Form1", kClientWidth, kClientHeight);

  Panel1.set_size_request(-1, kPanelHeight);
  forms::SetUpAddressBox(Edit1, kClientWidth);
  Button1.set_size_request(75, 25);
  CheckBox1.set_size_request(167, 17);
  PanelRow.put(Button1, 9, 30 - 26);
  PanelRow.put(CheckBox1, 96, 34 - 26);
  Panel1.append(Edit1);
  Panel1.append(PanelRow);

  forms::SetUpResultArea(Memo1Scroller, Memo1);

  Root.append(Panel1);
  Root.append(Memo1Scroller);
  set_child(Root);

  Button1.signal_clicked().connect([this] { Button1Click(); });
  Edit1.signal_activate().connect([this] { Button1Click(); });
  signal_close_request().connect([this] { return OnCloseRequest(); }, false);
  FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() { Edit1.set_text(default_page_url_); }

std::unique_ptr<htmldoc::HTMLDocument> TForm1::CreateDocument() {
  return std::make_unique<htmldoc::HTMLDocument>();
}

bool TForm1::OnCloseRequest() {
  if (runs_ == 0) return false;
  // The run goes on to its end; the program ends when it has (the application ends with its
  // last window).
  close_pending_ = true;
  set_visible(false);
  return true;
}

void TForm1::Button1Click() {
  ++runs_;
  Memo1.get_buffer()->set_text("");
  const std::string page_address = Edit1.get_text();
  const std::function<void()> pump = [this] { pump_(); };
  std::optional<std::string> error;
  {
    forms::BusyCursor busy;
    try {
      std::unique_ptr<htmldoc::HTMLDocument> document = CreateDocument();
      if (download::LoadHTMLDocument(IdHTTP1, page_address, *document, pump)) {
        linkcollect::LinkList links = linkcollect::CollectLinks(
            *document, page_address, 0, "BACKGROUND", [this] { return CheckBox1.get_active(); },
            pump);
        Memo1.get_buffer()->set_text(linkcollect::LinkResultText(links));
      }
    } catch (const std::exception& e) {
      error = e.what();
    }
  }
  // The document is released and the cursor restored before the error shows.
  if (error && !close_pending_) forms::ShowErrorDialog(*this, *error);
  --runs_;
}

}  // namespace fetchlinks
