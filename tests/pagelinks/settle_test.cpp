// The window's settle, for real under Xvfb: a page that changes only what the listing does not
// read is read at the quiet time, one-shot timers are waited for, and the page's own timers and
// shadow roots work as without the settle's hook.
#include <gtest/gtest.h>

#include "pagelinks/form1.h"
#include "pagelinks_test_support.h"
#include "tests/support/settle_pages.h"

namespace pagelinks {
namespace {

using gtk_testing::Click;
using gtk_testing::RunPending;
using pagelinks_testing::PageServer;

// Each use of the hooked functions adds a link saying how it went.
constexpr const char* kHookedPage = R"js(<!DOCTYPE html><title>hooked</title><body><script>
const add = (h) => document.body.append(Object.assign(document.createElement('a'), {href: h}));
setTimeout((a, b) => add('/arguments-' + a + b + '.html'), 10, 'x', 'y');
const cleared = setTimeout(() => add('/cleared.html'), 5);
clearTimeout(cleared);
const clearedAsInterval = setTimeout(() => add('/cleared-as-interval.html'), 5);
clearInterval(clearedAsInterval);
setTimeout(function () { add(this === window ? '/this-window.html' : '/this-other.html'); }, 20);
setTimeout("add('/text.html')", 30);
setTimeout(() => { throw new Error('thrown'); }, 1);
setTimeout(() => add('/after-a-throw.html'), 40);
const closed = document.createElement('div').attachShadow({mode: 'closed'});
add(closed instanceof ShadowRoot && closed.host.shadowRoot === null ? '/closed.html' : '/open.html');
add(typeof setTimeout(() => {}, 0) === 'number' ? '/number.html' : '/not-a-number.html');
add('/length-' + setTimeout.length + clearTimeout.length + Element.prototype.attachShadow.length +
    '-' + setTimeout.name + '.html');
</script>)js";

class SettleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server_.Page("/clock.html", settle_pages::kClock);
    server_.Page("/timers.html", settle_pages::kTimers);
    server_.Page("/hooked.html", kHookedPage);
    server_.Start();
    form_.present();
    RunPending();
  }

  // The result, a line each ending in "\n" (Memo1 ends them in "\r\n").
  std::string Run(const std::string& path) {
    form_.Edit1.set_text(server_.Url(path));
    Click(form_.Button1);
    std::string lines;
    for (const char c : gtk_testing::MemoText(form_.Memo1)) {
      if (c != '\r') lines += c;
    }
    return lines;
  }

  PageServer server_;
  TForm1 form_;
};

// Were the clock's changes to hold the wait to the bound of ten minutes given here, the test's own
// time limit would end it.
TEST_F(SettleTest, AClockACarouselAndTickersDoNotHoldTheSettle) {
  form_.set_settle({.most = std::chrono::minutes(10)});
  EXPECT_EQ(Run("/clock.html"), settle_pages::kClockLinks);
}

TEST_F(SettleTest, OneShotTimersAreWaitedFor) {
  EXPECT_EQ(Run("/timers.html"), settle_pages::kTimersSettled);
}

TEST_F(SettleTest, ThePagesTimersAndShadowRootsWorkAsWithoutTheHook) {
  EXPECT_EQ(Run("/hooked.html"),
            "/closed.html\n/number.html\n/length-101-setTimeout.html\n/arguments-xy.html\n"
            "/this-window.html\n/text.html\n/after-a-throw.html\n");
}

}  // namespace
}  // namespace pagelinks
