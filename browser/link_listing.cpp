#include "browser/link_listing.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace browser {
namespace {

// How often the wait for the complete document asks the page before the view's load has ended.
constexpr std::chrono::milliseconds kQuestionInterval(8);

// Tests the condition until it holds, first at once; between tests the main context runs,
// blocking until its next event or for at most `poll`. Past the wait limit, or once the host
// cancels, the navigation is stopped and the wait ends; false then.
bool Wait(WebBrowser& browser, const ListingHost& host, const std::function<bool()>& done,
          std::chrono::milliseconds poll) {
  const auto deadline = std::chrono::steady_clock::now() + host.wait_limit;
  while (!done()) {
    const auto now = std::chrono::steady_clock::now();
    if (host.cancelled() || now >= deadline) {
      browser.Stop();
      return false;
    }
    // The view's events, and a close of the window, come as events of the main context.
    host.pump.WaitForEvent(
        std::min(poll, std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
    host.pump.RunPending();
  }
  return true;
}

}  // namespace

Listing ListLinks(WebBrowser& browser, std::string_view address, linkcollect::AttributeFlags flags,
                  const ListingHost& host) {
  Listing listing;
  // The strip loads the address; the listing waits until the browser has a document to read.
  // When none comes in time, whatever the page process is doing is of no more use.
  browser.Navigate(address);
  host.entering(ListingStage::waiting_for_browser);
  if (!Wait(
          browser, host, [&] { return browser.ReadyState() >= WebBrowser::kInteractive; },
          host.wait_limit)) {
    browser.EndPageProcess();
    listing.end = Listing::End::not_loaded;
    return listing;
  }
  // Without a document the listing ends quietly; a document of another kind than HTML is an
  // error.
  const std::unique_ptr<BrowserDocument> document = browser.Document(host.wait_limit);
  if (!document) {
    listing.end = Listing::End::no_document;
    return listing;
  }
  // One question tells whether the document is an HTML one and whether it has loaded completely;
  // a page that has (a small one, by the time the browser has it) gives its snapshot with it.
  const BrowserDocument& html_document = *document;
  const DocumentLook look = html_document.LookAt();
  if (!look.html) throw std::runtime_error("Interface not supported");
  // Else the listing waits until the document has loaded completely. The page is asked once the
  // view's load has finished (which it does at the document's load event), and now and then
  // before, for a document that completes while the view goes on loading.
  host.entering(ListingStage::waiting_for_document);
  auto next_question = std::chrono::steady_clock::now() + kQuestionInterval;
  listing.complete = look.complete || Wait(
                                          browser, host,
                                          [&] {
                                            const auto now = std::chrono::steady_clock::now();
                                            if (browser.ReadyState() != WebBrowser::kComplete &&
                                                now < next_question) {
                                              return false;
                                            }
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
  } end_page_process{browser, listing.complete};
  host.entering(ListingStage::walking);
  listing.links = linkcollect::CollectLinks(html_document, address, flags, "background",
                                            host.absolute_option, host.walk_pump);
  return listing;
}

}  // namespace browser
