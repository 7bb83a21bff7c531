// The scripts that tell the listing when a page has settled, and that scroll it: the watch of
// what the listing reads (in the link walk's own world) and the small hook it needs in the page's
// world, both run as each page's document starts.
#pragma once

#include <chrono>
#include <string>

namespace browser {

// A one-shot timer of the page set for at most this long holds the settle until it has run, and
// for this long after: what its callback starts without a timer of its own (an animation frame,
// a promise's steps) comes within it.
inline constexpr std::chrono::milliseconds kTimerHorizon(5000);
inline constexpr std::chrono::milliseconds kTimerGrace(100);

// The part of the link walk's world (BrowserDocument::kWorldName) that watches the page and
// scrolls it. It defines:
//   linkWalkQuietMs(shadowRoots, allKinds): [how long ago, in milliseconds, the page last
//     changed in a way the listing of those options reads, how long ago the last of its timers
//     that held the settle ran (0 while one waits)];
//   linkWalkNextBox(shadowRoots, allKinds): picks the largest box not yet scrolled through that
//     scrolls and holds elements the listing reads (the page's own scrolling first, as the
//     largest); false when none is left;
//   linkWalkScrollStep(): scrolls that box on by its visible height; true, having moved nothing,
//     once it is at its end;
//   linkWalkScrollBack(): puts the box back where it was before its first step.
const std::string& SettleWorldScript();

// The hook in the page's own world, which the watch asks through events that the page's own
// listeners never see. It replaces setTimeout, clearTimeout, clearInterval and
// Element.prototype.attachShadow by wrappers that call the browser's own, keeping the timers
// that hold the settle and telling the watch of each new open shadow root. A page can tell them
// from the browser's functions by their identity and source text (Function.prototype.toString),
// and a timer's callback sees one more frame in a stack trace; the timers' ids, order and
// arguments are the browser's.
const std::string& PageWorldHookScript();

}  // namespace browser
