// Downloads a page and writes it into an off-screen document.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "download/http_client.h"
#include "htmldoc/html_document.h"

namespace download {

// Downloads page_address with redirects on and writes the page into the document (the address
// reached after the redirects goes to *final_address when given), running
// message_pump while the download runs (HttpClient::Get) and while the document is loading;
// with no pump (no run) the download blocks the thread. False, with the document untouched, when
// the download failed or was cancelled (the reason goes to *failure_reason when given). Errors of
// the document and of closing the connection propagate.
bool LoadHTMLDocument(HttpClient& http, std::string_view page_address,
                      htmldoc::HTMLDocument& document, const Pump& message_pump,
                      std::string* failure_reason = nullptr, std::string* final_address = nullptr);

}  // namespace download
