#include "download/load_document.h"

#include <exception>
#include <optional>
#include <string>

#include "weburl/url.h"

namespace download {
namespace {

void WaitWhileLoading(const htmldoc::HTMLDocument& document, const Pump& message_pump) {
  while (document.readyState() == "loading") {
    if (message_pump.run) message_pump.run();
  }
}

}  // namespace

bool LoadHTMLDocument(HttpClient& http, std::string_view page_address,
                      htmldoc::HTMLDocument& document, const Pump& message_pump,
                      std::string* failure_reason, std::string* final_address) {
  http.SetHandleRedirects(true);
  // The address as the URL parser writes it, so that the host asked for is the one --expand
  // and a browser name (UTS #46 by our tables, not libcurl's IDNA library).
  const std::string address = weburl::Resolve(page_address).value_or(std::string(page_address));
  std::optional<HttpResponse> page;
  try {
    page = http.Get(address, message_pump);
  } catch (const std::exception& e) {
    if (failure_reason != nullptr) *failure_reason = e.what();
  } catch (...) {
    if (failure_reason != nullptr) *failure_reason = "unknown failure";
  }
  http.Disconnect();
  if (!page) return false;

  document.designMode("on");
  WaitWhileLoading(document, message_pump);
  document.WritePage(page->body.view(), page->content_type);
  if (final_address != nullptr) *final_address = std::move(page->url);
  document.designMode("off");
  WaitWhileLoading(document, message_pump);
  return true;
}

}  // namespace download
