#include "browser/settle_scripts.h"

#include <map>
#include <set>
#include <string_view>

#include "linkcollect/collect_links.h"
#include "linkcollect/link_kinds.h"
#include "textutil/ascii.h"

namespace browser {
namespace {

// The events between the two worlds: the watch asks the hook how its timers stand, the hook
// answers with a CustomEvent whose detail is the milliseconds since the last timer that held the
// settle ran (0 while one waits), and tells of each new open shadow root by an event at the root.
// Each is dispatched at the window (the root's bubbles there) and stopped by the first listener,
// ours, registered as the document starts.
constexpr std::string_view kAskEvent = "linkwalk-ask-timers";
constexpr std::string_view kAnswerEvent = "linkwalk-timers";
constexpr std::string_view kRootEvent = "linkwalk-shadow-root";

// The attribute the listing reads of a BODY (its walk's row names none: the listing gives it).
constexpr std::string_view kBodyAttribute = "background";

// A tag name to the attribute names (local names, lower case) that the listing reads of it.
using WatchTable = std::map<std::string, std::set<std::string>>;

struct WatchTables {
  WatchTable standard;   // HTML elements, by lower-case local name
  WatchTable all_html;   // --kinds=all: HTML elements, by lower-case local name
  WatchTable all_other;  // --kinds=all: other elements (SVG), by local name as written
};

WatchTables MakeWatchTables() {
  WatchTables tables;
  for (const linkcollect::LinkElementRule& rule : linkcollect::kLinkElementRules) {
    tables.standard[textutil::AsciiLowercase(rule.tag_name)].insert(
        rule.attribute.empty() ? std::string(kBodyAttribute)
                               : textutil::AsciiLowercase(rule.attribute));
  }
  for (const linkcollect::LinkKindRule& rule : linkcollect::kAllLinkKindRules) {
    std::string_view attribute = rule.attribute;
    // A mutation record names an attribute by its local name: xlink:href is "href".
    attribute.remove_prefix(
        attribute.find(':') == std::string_view::npos ? 0 : attribute.find(':') + 1);
    if (textutil::IsAsciiUpperAlpha(rule.tag_name[0])) {
      tables.all_html[textutil::AsciiLowercase(rule.tag_name)].insert(
          textutil::AsciiLowercase(attribute));
    } else {
      tables.all_other[std::string(rule.tag_name)].insert(textutil::AsciiLowercase(attribute));
    }
  }
  // Beside the addresses, the walk of every kind reads an input's type (an image button's src
  // counts), a meta's http-equiv (a refresh) and a style sheet's type; both walks' expanded
  // addresses follow the base.
  tables.all_html["input"].insert("type");
  tables.all_html["meta"].insert("http-equiv");
  tables.all_html["style"].insert("type");
  tables.all_other["style"].insert("type");
  tables.standard["base"].insert("href");
  tables.all_html["base"].insert("href");
  return tables;
}

std::string MapText(const WatchTable& table) {
  std::string text = "new Map([";
  for (const auto& [tag, attributes] : table) {
    text += "['" + tag + "', new Set([";
    for (const std::string& attribute : attributes) text += "'" + attribute + "',";
    text += "])],";
  }
  return text + "])";
}

// A selector of every element of the tables' tags: type selectors match an HTML element's name
// in any case and another's exactly.
std::string SelectorText(std::initializer_list<const WatchTable*> tables, std::string_view more) {
  std::set<std::string> tags;
  for (const WatchTable* table : tables) {
    for (const auto& row : *table) tags.insert(row.first);
  }
  std::string text;
  for (const std::string& tag : tags) text += (text.empty() ? "" : ",") + tag;
  return text + std::string(more);
}

// The watch. A change the listing reads: an element it reads (or one holding such elements)
// added or removed, which a move is; an attribute it reads given another value; for --kinds=all
// also a style attribute whose url() or image-set() parts change, and the text of a <style>.
// Each change counts for the listings that read it, the walk of the seven kinds or of every kind,
// in the document or in an open shadow root: each open root is watched from its attachShadow on
// (the hook tells), or once it is found (a root the parser attached, or one whose host was out of
// the document then), which the listing of shadow roots looks for from its first question on.
// The records are read only as far as needed to know which listings they touch.
constexpr std::string_view kWatchHead = R"((() => {
  const xhtml = 'http://www.w3.org/1999/xhtml';
  const svg = 'http://www.w3.org/2000/svg';
  const standardTags = )";
constexpr std::string_view kWatchAllHtml = R"(;
  const allHtmlTags = )";
constexpr std::string_view kWatchAllOther = R"(;
  const allOtherTags = )";
constexpr std::string_view kWatchStandardSelector = R"(;
  const standardSelector = ')";
constexpr std::string_view kWatchAllSelector = R"(';
  const allSelector = ')";
constexpr std::string_view kWatchBody = R"(';
  const cssAddresses = /(?:-webkit-)?(?:url|image-set)\([^)]*\)/gi;
  const addressesOf = (css) => (css === null ? '' : (css.match(cssAddresses) || []).join(' '));
  const isStyle = (node) => node.nodeType === 1 && node.localName === 'style' &&
                            (node.namespaceURI === xhtml || node.namespaceURI === svg);
  const watchedOptions = {subtree: true, childList: true, attributes: true,
                          attributeOldValue: true, characterData: true};
  // When each listing last saw a change it reads: [seven kinds, every kind] in the document, then
  // the same in open shadow roots.
  const changed = [0, 0, 0, 0].map(() => performance.now());
  // Which listings read the element itself: 1 the seven kinds' (and so every kind's), 2 only
  // every kind's.
  const itself = (element) => {
    if (element.namespaceURI === xhtml) {
      const name = element.localName.toLowerCase();
      if (standardTags.has(name)) return 3;
      if (allHtmlTags.has(name) || name === 'style') return 2;
    } else if (allOtherTags.has(element.localName) || isStyle(element)) {
      return 2;
    }
    return element.hasAttribute('style') && addressesOf(element.getAttribute('style')) !== ''
               ? 2 : 0;
  };
  const inTree = (node) => {
    if (node.nodeType !== 1) return 0;
    const mask = itself(node);
    if (mask === 3 || node.firstElementChild === null) return mask;
    if (node.querySelector(standardSelector) !== null) return 3;
    return mask !== 0 || node.querySelector(allSelector) !== null ? 2 : 0;
  };
  const inRoot = (root) => root.querySelector(standardSelector) !== null ? 3
                           : root.querySelector(allSelector) !== null ? 2 : 0;
  const ofAttribute = (record) => {
    const element = record.target;
    const name = record.attributeName;
    if (record.oldValue === element.getAttributeNS(record.attributeNamespace, name)) return 0;
    let tags = allOtherTags;
    let tag = element.localName;
    if (element.namespaceURI === xhtml) {
      tag = tag.toLowerCase();
      const read = standardTags.get(tag);
      if (read !== undefined && read.has(name)) return 3;
      tags = allHtmlTags;
    }
    const read = tags.get(tag);
    if (read !== undefined && read.has(name)) return 2;
    if (name === 'style' && record.attributeNamespace === null &&
        addressesOf(record.oldValue) !== addressesOf(element.getAttribute('style'))) {
      return 2;
    }
    return 0;
  };
  let findingRoots = false;
  const note = (records, where) => {
    let mask = 0;
    for (const record of records) {
      if (record.type === 'childList') {
        if (isStyle(record.target)) mask |= 2;
        for (const node of record.addedNodes) {
          if (mask !== 3) mask |= inTree(node);
          if (findingRoots) findRoots(node);
        }
        if (mask !== 3) {
          for (const node of record.removedNodes) mask |= inTree(node);
        }
      } else if (record.type === 'attributes') {
        if (mask !== 3) mask |= ofAttribute(record);
      } else if (record.target.parentNode !== null && isStyle(record.target.parentNode)) {
        mask |= 2;
      }
      if (mask === 3 && !findingRoots) break;
    }
    if (mask === 0) return;
    const now = performance.now();
    if (mask & 1) changed[where] = now;
    if (mask & 2) changed[where + 1] = now;
  };
  const inDocument = new MutationObserver((records) => note(records, 0));
  inDocument.observe(document, watchedOptions);
  const inShadowRoots = new MutationObserver((records) => note(records, 2));
  const watched = new WeakSet();
  const watchRoot = (root) => {
    if (watched.has(root)) return;
    watched.add(root);
    inShadowRoots.observe(root, watchedOptions);
    if (!findingRoots) return;
    // What a root held before it was watched may have changed just before.
    const mask = inRoot(root);
    const now = performance.now();
    if (mask & 1) changed[2] = now;
    if (mask & 2) changed[3] = now;
    findRoots(root);
  };
  const findRoots = (node) => {
    if (node.nodeType === 1 && node.shadowRoot !== null) watchRoot(node.shadowRoot);
    if (node.firstElementChild === null || node.firstElementChild === undefined) return;
    const walker = document.createTreeWalker(node, NodeFilter.SHOW_ELEMENT);
    for (let element = walker.nextNode(); element !== null; element = walker.nextNode()) {
      if (element.shadowRoot !== null) watchRoot(element.shadowRoot);
    }
  };
  addEventListener(')";
constexpr std::string_view kWatchRootListener = R"(', (event) => {
    event.stopImmediatePropagation();
    const root = event.composedPath()[0];
    if (root instanceof ShadowRoot) watchRoot(root);
  }, true);
  let timersQuiet = null;
  addEventListener(')";
constexpr std::string_view kWatchAnswerListener = R"(', (event) => {
    event.stopImmediatePropagation();
    timersQuiet = event.detail;
  }, true);
  const timersQuietMs = () => {
    timersQuiet = null;
    dispatchEvent(new Event(')";
constexpr std::string_view kWatchQuestions = R"('));
    // Without the hook (a page of the browser's own), no timer holds.
    return typeof timersQuiet === 'number' ? timersQuiet : 1e9;
  };
  globalThis.linkWalkQuietMs = (shadowRoots, allKinds) => {
    note(inDocument.takeRecords(), 0);
    note(inShadowRoots.takeRecords(), 2);
    if (shadowRoots && !findingRoots) {
      findingRoots = true;
      findRoots(document);
    }
    const kind = allKinds ? 1 : 0;
    const last = shadowRoots ? Math.max(changed[kind], changed[2 + kind]) : changed[kind];
    return [performance.now() - last, timersQuietMs()];
  };

  // The scroll, a box at a time: the page's own scrolling (its scrolling element, a viewport a
  // step), or an element that scrolls (overflow auto, scroll or overlay) and holds elements the
  // listing reads, a visible height (or width, for a box that scrolls only sideways) a step.
  const scrolled = new WeakSet();
  let box = null;
  let page = false;
  let vertical = true;
  let startTop = 0;
  let startLeft = 0;
  const scrolls = (overflow) => overflow === 'auto' || overflow === 'scroll' ||
                                overflow === 'overlay';
  globalThis.linkWalkNextBox = (shadowRoots, allKinds) => {
    const selector = allKinds ? allSelector : standardSelector;
    const pageBox = document.scrollingElement || document.documentElement;
    let best = null;
    let bestArea = 0;
    let bestVertical = true;
    if (pageBox !== null && !scrolled.has(pageBox) &&
        (pageBox.scrollHeight > innerHeight + 1 || scrollY > 0)) {
      best = pageBox;
      bestArea = innerWidth * innerHeight;
    }
    const walkers = [document.createTreeWalker(document, NodeFilter.SHOW_ELEMENT)];
    while (walkers.length > 0) {
      const element = walkers[walkers.length - 1].nextNode();
      if (element === null) {
        walkers.pop();
        continue;
      }
      if (shadowRoots && element.shadowRoot !== null) {
        walkers.push(document.createTreeWalker(element.shadowRoot, NodeFilter.SHOW_ELEMENT));
      }
      if (element === pageBox || scrolled.has(element)) continue;
      const down = element.scrollHeight > element.clientHeight + 1;
      const across = element.scrollWidth > element.clientWidth + 1;
      if (!down && !across) continue;
      const area = element.clientWidth * element.clientHeight;
      if (area <= bestArea) continue;
      const style = getComputedStyle(element);
      const byHeight = down && scrolls(style.overflowY);
      if (!byHeight && !(across && scrolls(style.overflowX))) continue;
      if (element.querySelector(selector) === null) continue;
      best = element;
      bestArea = area;
      bestVertical = byHeight;
    }
    box = best;
    if (box === null) return false;
    scrolled.add(box);
    page = box === pageBox;
    vertical = page || bestVertical;
    startTop = page ? scrollY : box.scrollTop;
    startLeft = page ? scrollX : box.scrollLeft;
    return true;
  };
  globalThis.linkWalkScrollStep = () => {
    if (box === null || !box.isConnected) return true;
    if (page) {
      const before = scrollY;
      scrollBy({top: innerHeight, behavior: 'instant'});
      return scrollY === before;
    }
    if (vertical) {
      const before = box.scrollTop;
      box.scrollBy({top: box.clientHeight, behavior: 'instant'});
      return box.scrollTop === before;
    }
    const before = box.scrollLeft;
    box.scrollBy({left: box.clientWidth, behavior: 'instant'});
    return box.scrollLeft === before;
  };
  globalThis.linkWalkScrollBack = () => {
    if (box === null) return true;
    (page ? window : box).scrollTo({top: startTop, left: startLeft, behavior: 'instant'});
    return true;
  };
})();
)";

// The hook. A timer holds the settle from its setTimeout until it runs or is cleared, when it is
// set for at most the horizon and is not one that repeats: one that its own callback sets again,
// or one set from the same place as one that has run (the same delay, from the same innermost
// frames of the page's script: a loop that waits on a timer). Intervals and animation frames
// never hold it. The bookkeeping uses the built-ins as they were when the document started, and
// never stops the page's own call: a failure of it leaves the timer out.
constexpr std::string_view kHookHead = R"((() => {
  const horizon = )";
constexpr std::string_view kHookBody = R"(;
  const apply = Reflect.apply;
  const NativeError = Error;
  const NativeEvent = Event;
  const NativeCustomEvent = CustomEvent;
  const toNumber = Number;
  const toText = String;
  const split = String.prototype.split;
  const includes = String.prototype.includes;
  const setAdd = Set.prototype.add;
  const setHas = Set.prototype.has;
  const setDelete = Set.prototype.delete;
  const defineProperty = Object.defineProperty;
  const nativeSetTimeout = setTimeout;
  const nativeClearTimeout = clearTimeout;
  const nativeClearInterval = clearInterval;
  const nativeAttachShadow = Element.prototype.attachShadow;
  const dispatch = EventTarget.prototype.dispatchEvent;
  const now = performance.now.bind(performance);
  const waiting = new Set();  // the ids of the timers that hold the settle
  let waitingCount = 0;
  const ran = new Set();  // the places of timers that have run
  let places = 0;
  const kMostPlaces = 1000;
  // Past this many timers (a page that sets them by the thousand), the places are no longer
  // looked for, and no more timers hold the settle.
  let timers = 0;
  const kMostTimers = 10000;
  const kFrames = 3;
  let lastRan = now();
  let running = null;  // the callback of the timer that runs
  const settle = (id) => {
    if (apply(setDelete, waiting, [id])) {
      waitingCount--;
      lastRan = now();
    }
  };
  // Where a timer is set from, or null when it does not hold. The delay is read as the browser
  // reads it (not a number is 0), without running the page's code: an object's is not read.
  const place = (handler, delay) => {
    if (handler === running || places >= kMostPlaces || ++timers > kMostTimers ||
        typeof delay === 'function' ||
        (typeof delay === 'object' && delay !== null)) {
      return null;
    }
    const ms = toNumber(delay) || 0;
    if (ms > horizon) return null;
    const limit = NativeError.stackTraceLimit;
    NativeError.stackTraceLimit = 16;
    const stack = toText(new NativeError().stack);
    NativeError.stackTraceLimit = limit;
    const lines = apply(split, stack, ['\n']);
    let where = toText(ms);
    for (let i = 0, frames = 0; i < lines.length && frames < kFrames; i++) {
      const line = lines[i];
      if (apply(includes, line, ['[native code]']) || apply(includes, line, ['user-script:'])) {
        continue;
      }
      where += '\n' + line;
      frames++;
    }
    return where;
  };
  const replace = (owner, name, native, replacement) => {
    defineProperty(replacement, 'length', {value: native.length});
    owner[name] = replacement;
  };
  replace(window, 'setTimeout', nativeSetTimeout, function setTimeout(handler, delay) {
    if (typeof handler !== 'function') return apply(nativeSetTimeout, window, arguments);
    let from = null;
    try {
      from = place(handler, delay);
    } catch (e) {}
    const args = [function () {
      try {
        settle(id);
        if (from !== null && !apply(setHas, ran, [from])) {
          apply(setAdd, ran, [from]);
          places++;
        }
      } catch (e) {}
      const outer = running;
      running = handler;
      try {
        return apply(handler, this, arguments);
      } finally {
        running = outer;
      }
    }];
    for (let i = 1; i < arguments.length; i++) args[i] = arguments[i];
    const id = apply(nativeSetTimeout, window, args);
    try {
      if (from !== null && !apply(setHas, ran, [from])) {
        apply(setAdd, waiting, [id]);
        waitingCount++;
      }
    } catch (e) {}
    return id;
  });
  replace(window, 'clearTimeout', nativeClearTimeout, function clearTimeout(id) {
    try {
      settle(id);
    } catch (e) {}
    return apply(nativeClearTimeout, window, arguments);
  });
  replace(window, 'clearInterval', nativeClearInterval, function clearInterval(id) {
    try {
      settle(id);
    } catch (e) {}
    return apply(nativeClearInterval, window, arguments);
  });
  replace(Element.prototype, 'attachShadow', nativeAttachShadow, function attachShadow(init) {
    const root = apply(nativeAttachShadow, this, arguments);
    try {
      // A root whose host is outside the document is found as the host comes in.
      if (root.mode === 'open' && this.isConnected) {
        apply(dispatch, root, [new NativeEvent(')";
constexpr std::string_view kHookAnswer = R"(', {bubbles: true, composed: true})]);
      }
    } catch (e) {}
    return root;
  });
  addEventListener(')";
constexpr std::string_view kHookTail = R"(', (event) => {
    event.stopImmediatePropagation();
    const detail = waitingCount > 0 ? 0 : now() - lastRan;
    apply(dispatch, window, [new NativeCustomEvent(')";
constexpr std::string_view kHookEnd = R"(', {detail})]);
  }, true);
})();
)";

}  // namespace

const std::string& SettleWorldScript() {
  static const std::string script = [] {
    const WatchTables tables = MakeWatchTables();
    std::string text(kWatchHead);
    text += MapText(tables.standard);
    text += kWatchAllHtml;
    text += MapText(tables.all_html);
    text += kWatchAllOther;
    text += MapText(tables.all_other);
    text += kWatchStandardSelector;
    text += SelectorText({&tables.standard}, "");
    text += kWatchAllSelector;
    text += SelectorText({&tables.all_html, &tables.all_other},
                         R"(,style,[style*="url(" i],[style*="image-set(" i])");
    text += kWatchBody;
    text += kRootEvent;
    text += kWatchRootListener;
    text += kAnswerEvent;
    text += kWatchAnswerListener;
    text += kAskEvent;
    text += kWatchQuestions;
    return text;
  }();
  return script;
}

const std::string& PageWorldHookScript() {
  static const std::string script =
      std::string(kHookHead) + std::to_string(kTimerHorizon.count()) + std::string(kHookBody) +
      std::string(kRootEvent) + std::string(kHookAnswer) + std::string(kAskEvent) +
      std::string(kHookTail) + std::string(kAnswerEvent) + std::string(kHookEnd);
  return script;
}

}  // namespace browser
