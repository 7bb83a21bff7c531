// One listing of a page in the browser, as the pagelinks window and listlinks --render run it:
// the view loads the address; the listing waits until the browser has a document, then until the
// document has loaded completely, and walks it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string_view>

#include "browser/web_browser.h"
#include "forms/message_pump.h"
#include "linkcollect/collect_links.h"

namespace browser {

enum class ListingStage { waiting_for_browser, waiting_for_document, settling, walking };

// When the listing reads a document that has loaded: once nothing it reads has changed for
// `quiet` (no element it reads added, removed or moved, no address attribute changed, in the
// document or, with shadow roots, in an open shadow root; no request of the page's in flight; no
// one-shot timer of the page of at most kTimerHorizon, settle_scripts.h, waiting to run), at most
// `most` after the load. A zero `quiet` reads it at the load.
struct Settle {
  std::chrono::milliseconds quiet{500};
  std::chrono::milliseconds most{10000};
  // Then, before reading, scroll each box of the page that scrolls and holds elements the listing
  // reads, the largest first (the page itself, as a rule), to its end a visible height at a time
  // and back, settling at each step, all within `scroll_most`.
  bool scroll = false;
  std::chrono::milliseconds scroll_most{30000};
};

// What the caller lends a listing.
struct ListingHost {
  forms::MessagePump& pump;
  // Each wait ends after this long at most, and the navigation is stopped; so does each answer of
  // the page. Read at the start of each (the window's limit may change during a run).
  const std::chrono::milliseconds& wait_limit;
  // Told as the listing enters each stage.
  std::function<void(ListingStage)> entering = [](ListingStage) {};
  // Asked between a wait's tests: true ends the wait as at its limit.
  std::function<bool()> cancelled = [] { return false; };
  // Asked for each value whether to make it absolute (CollectLinks' absolute_option).
  std::function<bool()> absolute_option = [] { return false; };
  // Runs once after each element of the walk; it may end the walk by throwing.
  std::function<void()> walk_pump = [] {};
  // Told of each link the walk lists (CollectLinks' on_link); none when empty.
  linkcollect::LinkObserver on_link;
  Settle settle;
  // The walk also visits the elements of open shadow roots, each root's right after its host.
  bool shadow_roots = false;
  // The walk of every kind of address (CollectAllLinks) instead of the seven kinds.
  bool all_kinds = false;
  // The listing also tells the document's encoding (Listing::character_set).
  bool character_set = false;
};

// A listing of this many links or more came from a large page, whose snapshot has taken hundreds
// of megabytes: the next page gets a new page process, and the window gives its heap's free memory
// back.
inline constexpr std::size_t kLargeListing = 10000;

struct Listing {
  enum class End {
    listed,       // the walk ran: links holds its list
    no_document,  // the navigation gave no document (a download, say)
    not_loaded,   // the first wait ended without a document: past its limit or cancelled
  };
  End end = End::listed;
  // Whether the document had loaded completely before the walk (else the second wait ended
  // first, and the page's process was ended after the walk).
  bool complete = true;
  linkcollect::LinkList links;
  // With ListingHost::character_set, the document's encoding as the browser names it.
  std::string character_set;
};

// Lists the links of the page at `address` in the browser: the walk over the document with the
// given attribute flags, "background" for BODY, and the address as the page address. A document
// of another kind than HTML is an error ("Interface not supported"); so are the document's own
// errors. The first wait ends at interactive or complete, the second at complete, then the
// listing settles (see Settle) unless the second wait ended at its limit; between their
// tests the main context runs until its next event. A page whose first wait ends has its process
// ended; so has a page that did not complete, once the walk has read it.
Listing ListLinks(WebBrowser& browser, std::string_view address, linkcollect::AttributeFlags flags,
                  const ListingHost& host);

}  // namespace browser
