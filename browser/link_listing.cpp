#include "browser/link_listing.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "browser/settle_scripts.h"
#include "linkcollect/collect_all_links.h"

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

// Runs the main context until `until`, or the host cancels.
void RunUntil(const ListingHost& host, std::chrono::steady_clock::time_point until) {
  for (auto now = std::chrono::steady_clock::now(); now < until && !host.cancelled();
       now = std::chrono::steady_clock::now()) {
    host.pump.WaitForEvent(std::chrono::ceil<std::chrono::milliseconds>(until - now));
    host.pump.RunPending();
  }
}

// Waits until nothing the listing reads has changed, no request of the page has been in flight
// and none of its short timers has been waiting for the quiet time, nor has the listing itself
// acted since `acted` (a scroll, which the page answers at its next frame), or the deadline has
// come.
void WaitForQuiet(WebBrowser& browser, const BrowserDocument& document, const ListingHost& host,
                  std::chrono::steady_clock::time_point deadline,
                  std::chrono::steady_clock::time_point acted = {}) {
  const auto quiet = host.settle.quiet;
  // An answer past a day (or not a number) is as good as forever.
  const auto milliseconds = [](double ms) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::duration<double, std::milli>(ms >= 0 && ms < 86400000 ? ms : 86400000));
  };
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline || host.cancelled()) return;
    const BrowserDocument::Quiet page = document.QuietMs();
    const auto requests_quiet = browser.requests_in_flight() > 0
                                    ? std::chrono::milliseconds(0)
                                    : std::chrono::duration_cast<std::chrono::milliseconds>(
                                          now - browser.requests_changed());
    const auto quiet_for =
        std::min({milliseconds(page.changed_ms), requests_quiet,
                  std::chrono::duration_cast<std::chrono::milliseconds>(now - acted)});
    const auto timers_quiet_for = milliseconds(page.timers_ms);
    if (quiet_for >= quiet && timers_quiet_for >= kTimerGrace) return;
    // Asked again when the quiet time would be over, or a timer's grace; a change meanwhile asks
    // for more.
    RunUntil(host,
             std::min(deadline, now + std::max(quiet - quiet_for, kTimerGrace - timers_quiet_for)));
  }
}

void SettleDocument(WebBrowser& browser, const BrowserDocument& document, const ListingHost& host) {
  const auto now = [] { return std::chrono::steady_clock::now(); };
  if (host.settle.quiet > std::chrono::milliseconds(0)) {
    WaitForQuiet(browser, document, host, now() + host.settle.most);
  }
  if (!host.settle.scroll) return;
  const auto deadline = now() + host.settle.scroll_most;
  while (now() < deadline && !host.cancelled() && document.NextScrollBox()) {
    while (now() < deadline && !host.cancelled() && !document.ScrollStep()) {
      WaitForQuiet(browser, document, host, deadline, now());
    }
    document.ScrollBack();
    WaitForQuiet(browser, document, host, deadline, now());
  }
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
  BrowserDocument& html_document = *document;
  html_document.set_shadow_roots(host.shadow_roots);
  html_document.set_all_kinds(host.all_kinds);
  // Settling or scrolling, the document is read after its changes: no snapshot is taken at the
  // first look.
  const bool settles = host.settle.quiet > std::chrono::milliseconds(0) || host.settle.scroll;
  const DocumentLook look = html_document.LookAt(!settles);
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
  if (listing.complete) {
    host.entering(ListingStage::settling);
    SettleDocument(browser, html_document, host);
  }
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
  listing.links =
      host.all_kinds
          ? linkcollect::CollectAllLinks(html_document, address, flags, host.absolute_option,
                                         host.walk_pump, host.on_link)
          : linkcollect::CollectLinks(html_document, address, flags, "background",
                                      host.absolute_option, host.walk_pump, host.on_link);
  // A page of this many links held hundreds of megabytes in its process, which the process keeps
  // for the pages after it (an 18 MB page: 2.0 GB, then 2.8 GB after the next run of it).
  if (listing.links.size() >= kLargeListing) browser.RenewPageProcessAtNextNavigation();
  if (host.character_set) listing.character_set = html_document.characterSet();
  return listing;
}

}  // namespace browser
