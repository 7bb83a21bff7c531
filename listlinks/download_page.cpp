// listlinks-download: a page address is downloaded over HTTP.
#include <chrono>

#include "download/http_client.h"
#include "download/load_document.h"
#include "listlinks/page_at_address.h"

namespace listlinks {

bool LoadPageAtAddress(const Options& options, char* const[], htmldoc::HTMLDocument& document,
                       std::string& reason) {
  download::HttpClient http;
  http.SetMaxBodyBytes(options.max_size.value_or(kDefaultMaxSize));
  if (options.cacert) http.SetCaCertificates(*options.cacert);
  if (options.timeout_seconds) {
    http.SetConnectTimeout(std::chrono::seconds(*options.timeout_seconds));
    http.SetIdleTimeout(std::chrono::seconds(*options.timeout_seconds));
  }
  if (options.max_time_seconds) {
    http.SetTotalTimeout(std::chrono::seconds(*options.max_time_seconds));
  }
  // No pump: nothing else runs meanwhile, so the download blocks this thread.
  return download::LoadHTMLDocument(http, options.source, document, {}, &reason);
}

// listlinks hands --render over itself, before any download.
std::string HandOverToRenderer(char* const[]) { return "listlinks-download does not render"; }

}  // namespace listlinks
