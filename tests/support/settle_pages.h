// Script-built pages that keep changing after their load, each of a kind the rendered listing's
// settle and scroll must read as a person sees it: the settle tests of the window and of
// listlinks --render and the render benchmark serve them. Each names only addresses of its own
// server (a page of them fetches only /img/ images, which answer 404).
#pragma once

#include <string>

namespace settle_pages {

// A clock every 100 ms, a carousel every 400 ms that moves its slides (links in them) by their
// style and class, a news ticker that sets itself again every 250 ms and one that waits in a
// loop: nothing the listing reads changes after the load.
inline constexpr const char* kClock = R"(<!DOCTYPE html><title>clock</title>
<a href="/one.html">1</a> <span id="clock"></span>
<div id="track" style="display:flex"><div class="slide"><a href="/slide-1.html">s1</a></div>
<div class="slide"><a href="/slide-2.html">s2</a></div></div>
<p id="ticker"></p><p id="waiting"></p>
<script>
setInterval(() => { document.getElementById('clock').textContent = new Date().toISOString(); }, 100);
let at = 0;
setInterval(() => {
  at = 1 - at;
  document.getElementById('track').style.transform = 'translateX(' + -100 * at + '%)';
  document.querySelectorAll('.slide').forEach((s, i) => { s.className = i === at ? 'slide on' : 'slide'; });
}, 400);
const tick = (n) => {
  document.getElementById('ticker').textContent = 'news ' + n;
  setTimeout(tick, 250, n + 1);
};
tick(0);
(async () => {
  for (let n = 0; ; n++) {
    await new Promise((resolve) => setTimeout(resolve, 300));
    document.getElementById('waiting').textContent = 'score ' + n;
  }
})();
</script>)";
inline constexpr const char* kClockLinks = "/one.html\n/slide-1.html\n/slide-2.html\n";

// Three links of its own, five more that one-shot timers add 1.5 s after the load (hydration), five
// in a box 3 s after it (recommendations), and one that a timer past the horizon would add 12 s
// after it.
inline constexpr const char* kTimers = R"(<!DOCTYPE html><title>timers</title>
<a href="/s1.html">1</a><a href="/s2.html">2</a><a href="/s3.html">3</a>
<script>
const add = (name, count) => {
  const box = document.createElement('div');
  for (let i = 1; i <= count; i++) {
    box.append(Object.assign(document.createElement('a'), {href: '/' + name + '-' + i + '.html'}));
  }
  document.body.append(box);
};
addEventListener('load', () => {
  setTimeout(() => add('hydrated', 5), 1500);
  setTimeout(() => add('recommended', 5), 3000);
  setTimeout(() => add('much-later', 1), 12000);
});
</script>)";
inline constexpr const char* kTimersAtLoad = "/s1.html\n/s2.html\n/s3.html\n";
inline const std::string kTimersSettled =
    std::string(kTimersAtLoad) +
    "/hydrated-1.html\n/hydrated-2.html\n/hydrated-3.html\n/hydrated-4.html\n/hydrated-5.html\n"
    "/recommended-1.html\n/recommended-2.html\n/recommended-3.html\n/recommended-4.html\n"
    "/recommended-5.html\n";

// Three open shadow roots, each given a link every 100 ms for 2 s after the load by an interval:
// one attached as its custom element is upgraded in the document, one attached to a host made
// outside it and put in afterwards, and one the parser attaches (a declarative root).
inline constexpr const char* kShadowRoots = R"(<!DOCTYPE html><title>shadow roots</title>
<a href="/before.html">b</a>
<link-box id="upgraded"></link-box>
<div id="declared"><template shadowrootmode="open"><a href="/declared-0.html">d</a></template></div>
<a href="/after.html">a</a>
<script>
customElements.define('link-box', class extends HTMLElement {
  constructor() {
    super();
    this.attachShadow({mode: 'open'});
  }
});
const outside = document.createElement('div');
outside.attachShadow({mode: 'open'});
addEventListener('load', () => {
  document.body.append(outside);
  const roots = [document.getElementById('upgraded').shadowRoot,
                 document.getElementById('declared').shadowRoot, outside.shadowRoot];
  let n = 0;
  const timer = setInterval(() => {
    n++;
    roots.forEach((root, i) => root.append(
        Object.assign(document.createElement('a'), {href: '/root' + i + '-' + n + '.html'})));
    if (n === 20) clearInterval(timer);
  }, 100);
});
</script>)";
// The links with --shadow-roots, each root's right after its host; without, the light ones.
inline std::string ShadowRootsLinks() {
  std::string links[3];
  for (int n = 1; n <= 20; ++n) {
    for (int i = 0; i < 3; ++i)
      links[i] += "/root" + std::to_string(i) + "-" + std::to_string(n) + ".html\n";
  }
  return "/before.html\n" + links[0] + "/declared-0.html\n" + links[1] + "/after.html\n" + links[2];
}
inline constexpr const char* kShadowRootsLight = "/before.html\n/after.html\n";

// An endless list in a box of its own (overflow: auto) beside a short page: 30 entries, and 30
// more each time the box is scrolled near its end, up to 150.
inline constexpr const char* kInnerList = R"(<!DOCTYPE html><title>inner list</title>
<style>#list { height: 300px; overflow: auto } #list a { display: block; height: 20px }</style>
<a href="/home.html">home</a>
<div id="list"></div>
<script>
const list = document.getElementById('list');
let count = 0;
const more = () => {
  for (let i = 0; i < 30; i++) {
    list.append(Object.assign(document.createElement('a'), {href: '/entry-' + ++count + '.html'}));
  }
};
more();
list.addEventListener('scroll', () => {
  if (count < 150 && list.scrollTop + list.clientHeight >= list.scrollHeight - 50) more();
});
</script>)";
inline std::string InnerListLinks(int entries) {
  std::string links = "/home.html\n";
  for (int i = 1; i <= entries; ++i) links += "/entry-" + std::to_string(i) + ".html\n";
  return links;
}

// 80 images, 200 px high, four a row, each given its address as it comes into view.
inline constexpr const char* kLazyImages = R"(<!DOCTYPE html><title>lazy images</title>
<style>img { width: 300px; height: 200px; display: inline-block }</style>
<a href="/gallery.html">gallery</a><div id="grid"></div>
<script>
const grid = document.getElementById('grid');
const seen = new IntersectionObserver((entries) => {
  for (const e of entries) {
    if (e.isIntersecting && e.target.dataset.src) {
      e.target.src = e.target.dataset.src;
      delete e.target.dataset.src;
      seen.unobserve(e.target);
    }
  }
});
for (let i = 1; i <= 80; i++) {
  const image = document.createElement('img');
  image.dataset.src = '/img/' + i + '.png';
  grid.append(image);
  seen.observe(image);
}
</script>)";
// The links once the images up to `seen` have their addresses.
inline std::string LazyImagesLinks(int seen) {
  std::string links = "/gallery.html\n";
  for (int i = 1; i <= seen; ++i) links += "/img/" + std::to_string(i) + ".png\n";
  return links;
}

}  // namespace settle_pages
