// listlinks-download: a page address is downloaded over HTTP.
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <exception>
#include <optional>

#include "download/http_client.h"
#include "download/load_document.h"
#include "listlinks/cookie_jar.h"
#include "listlinks/page_at_address.h"
#include "listlinks/several_sources.h"

namespace listlinks {

bool LoadPageAtAddress(const Options& options, char* const[], htmldoc::HTMLDocument& document,
                       std::string& reason) {
  // libcurl has libidn2 convert an international host name in the locale's character set, and
  // the address is UTF-8 text: in the C locale every such name would be refused.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) std::setlocale(LC_CTYPE, "");
  download::HttpClient http;
  http.SetMaxBodyBytes(options.max_size.value_or(kDefaultMaxSize));
  if (options.cacert) http.SetCaCertificates(*options.cacert);
  if (options.timeout_seconds) {
    http.SetConnectTimeout(std::chrono::seconds(*options.timeout_seconds));
    http.SetIdleTimeout(std::chrono::seconds(*options.timeout_seconds));
  }
  http.SetRequestHeaders(options.headers);
  if (options.user_agent) http.SetUserAgent(*options.user_agent);
  if (options.cookie) http.SetCookies(*options.cookie);
  // Read before the download, so that a jar that cannot be one fails the run before it starts.
  std::optional<CookieJar> jar;
  if (options.cookie_jar) {
    try {
      jar.emplace(*options.cookie_jar);
    } catch (const std::exception& e) {
      reason = e.what();
      return false;
    }
    http.SetCookieLines(jar->read_lines());
  }
  if (options.proxy) http.SetProxy(*options.proxy);
  http.SetProxyFromEnvironment(options.proxy_from_env);
  if (options.max_time_seconds) {
    http.SetTotalTimeout(std::chrono::seconds(*options.max_time_seconds));
  }
  // No pump: nothing else runs meanwhile, so the download blocks this thread.
  std::string final_address;
  const bool loaded =
      download::LoadHTMLDocument(http, options.source, document, {}, &reason, &final_address);
  // What the servers set is kept whether or not the page came; a jar not written fails the run.
  if (jar) {
    try {
      // One of several sources hands its cookies to the run of them all (several_sources.cpp),
      // which writes the jar once.
      if (const char* handed = std::getenv(kCookiesHandedTo); handed != nullptr) {
        WriteCookieFile(handed, http.CookieLines());
      } else {
        jar->Update(http.CookieLines());
        jar->Save();
      }
    } catch (const std::exception& e) {
      reason = loaded ? e.what() : reason + "; " + e.what();
      return false;
    }
  }
  if (!loaded) return false;
  // The base of what --expand and --json expand (not set otherwise: the walk is lighter).
  if (options.expands()) document.set_url(std::move(final_address));
  return true;
}

// listlinks hands --render over itself, before any download.
std::string HandOverToRenderer(char* const[]) { return "listlinks-download does not render"; }

}  // namespace listlinks
