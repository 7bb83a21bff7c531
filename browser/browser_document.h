// The document the browser strip holds, as the link walk reads it: the page answers every
// question through JavaScript in a script world of its own, so the page's scripts cannot change
// the answers.
#pragma once

#include <webkit/webkit.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linkcollect/document.h"

namespace browser {

class WebBrowser;

// Why the page's process ended, as the user reads it.
const char* PageProcessEndedMessage(WebKitWebProcessTerminationReason reason);

// The page's current document. Every operation asks the page and runs the main context's events
// until the answer comes; the answer limit bounds each wait. Failures (a script error, a page
// that does not answer in time, the end of the page's process) are thrown as std::runtime_error
// with the message a user sees. Once the page's process has ended, every operation throws why.
namespace detail {
class SnapshotElement;
}

// What one look at the document sees.
struct DocumentLook {
  bool html = false;      // as IsHTMLDocument
  bool complete = false;  // readyState is "complete"
};

class BrowserDocument final : public linkcollect::IHTMLDocument2 {
 public:
  // The document of the browser's view; browser outlives it.
  BrowserDocument(const WebBrowser& browser, std::chrono::milliseconds answer_limit);
  ~BrowserDocument() override;
  BrowserDocument(const BrowserDocument&) = delete;
  BrowserDocument& operator=(const BrowserDocument&) = delete;

  // The page's document.readyState: "loading", "interactive" or "complete".
  std::string readyState() const;
  // The encoding the page's document is in: document.characterSet ("UTF-8", "Shift_JIS", ...).
  std::string characterSet() const;

  // Whether the page holds an HTML document: one of the HTML kind (pages, and the documents
  // the browser builds for text and images), or an XHTML one; not XML or SVG.
  bool IsHTMLDocument() const;

  // The script world the questions run in: the page's DOM, but none of the page's own scripts'
  // globals or changes to the built-in prototypes.
  static constexpr const char* kWorldName = "link-walk";
  // The script that the view runs in that world as each page's document starts: it defines the
  // questions' functions, so that each question is short and the world is made during the load.
  static const std::string& WorldSetUpScript();

  // Whether the document is an HTML one and has loaded completely, in one question; when it is
  // both (and with_snapshot), the snapshot is taken in the same question, and the next all()
  // gives it.
  DocumentLook LookAt(bool with_snapshot = true) const;

  // Whether the snapshot also takes the elements of open shadow roots, each root's right after
  // its host (off at first).
  void set_shadow_roots(bool visit) { shadow_roots_ = visit; }
  // Whether the snapshot takes the elements and attributes of --kinds=all (linkcollect's
  // kAllLinkKindRules, style attributes, <style> elements and their text) instead (off at
  // first).
  void set_all_kinds(bool all) { all_kinds_ = all; }

  // How long ago, in milliseconds, the page last changed in a way that this document's listing
  // reads (by the shadow-root and kinds options above), and how long ago the last of its timers
  // that hold the settle ran, 0 while one waits (SettleWorldScript's linkWalkQuietMs); very large
  // numbers for a document whose changes are not followed.
  struct Quiet {
    double changed_ms = 0;
    double timers_ms = 0;
  };
  Quiet QuietMs() const;

  // The scroll through the page's boxes (SettleWorldScript): picks the largest box not yet
  // scrolled through that holds elements the listing reads, false when none is left; scrolls it
  // on by its visible height, true (without scrolling) once at its end; puts it back where it
  // was.
  bool NextScrollBox() const;
  bool ScrollStep() const;
  void ScrollBack() const;

  // A snapshot of the elements of document.all that the link walk reads (linkcollect's
  // kLinkElementRules), taken by one script: in document order, each with its tag name and the
  // attributes the walk may ask for (of a BODY, all), URL attributes also as the browser
  // expands them. The walk gives the same links as over every element.
  std::unique_ptr<linkcollect::IHTMLElementCollection> all() const override;

  // By the browser, in one question: new URL(address, document.baseURI), null where it throws;
  // the query of a markup address in the document's encoding (as an anchor's href writes it),
  // of a CSS one in UTF-8.
  std::vector<std::optional<std::string>> resolveURLs(
      const std::vector<std::string>& addresses, linkcollect::AddressOrigin origin) const override;

 private:
  std::string Evaluate(const char* script) const;
  std::string SnapshotArguments() const {
    return std::string(shadow_roots_ ? "true" : "false") + (all_kinds_ ? ", true" : ", false");
  }

  const WebBrowser& browser_;
  std::chrono::milliseconds answer_limit_;
  int process_ends_at_start_;
  mutable std::optional<std::vector<detail::SnapshotElement>> kept_snapshot_;
  bool shadow_roots_ = false;
  bool all_kinds_ = false;
};

namespace detail {

struct SnapshotAttribute {
  std::string name;
  std::string value;
  std::optional<std::string> expanded;  // for attributes that hold an address
};

// One element of the snapshot.
class SnapshotElement final : public linkcollect::IHTMLElement {
 public:
  SnapshotElement(std::string tag_name, bool html, std::vector<SnapshotAttribute> attributes,
                  std::string text = {});

  std::string tagName() const override { return tag_name_; }

  // Flags with the bit 4 set give an address attribute as the browser expanded it against the
  // document's base URL, else the value as written. HTML elements match the name without regard
  // to ASCII case, others exactly.
  std::optional<std::string> getAttribute(std::string_view name,
                                          linkcollect::AttributeFlags flags) const override;

  // A <style> element's text, in a snapshot of all kinds; else empty.
  std::string textContent() const override { return text_; }
  // The browser's document keeps no source positions.
  std::optional<linkcollect::SourcePosition> attributePosition(std::string_view) const override {
    return std::nullopt;
  }

 private:
  std::string tag_name_;
  bool html_;
  std::vector<SnapshotAttribute> attributes_;
  std::string text_;
};

// The snapshot script's answer: a JSON array of [tagName, true for an HTML element,
// [name, value, expanded or null, ...]] per element (null also for an address the same as the
// value), and a <style> element's text as a fourth item in a snapshot of all kinds; a lone
// surrogate in any string comes as U+FFFD.
std::string SnapshotText(const WebBrowser& browser, std::chrono::milliseconds limit);

// Reads the snapshot script's answer. Throws std::runtime_error on other text.
std::vector<SnapshotElement> ParseSnapshot(std::string_view json);

// The look script's answer, read: [html, readyState] or [true, "complete", snapshot].
struct Look {
  bool html = false;
  std::string ready_state;
  std::optional<std::vector<SnapshotElement>> snapshot;
};
Look ParseLook(std::string_view json);

// Runs a script in the page's isolated world and gives its value as text, running the main
// context's events until the answer comes. Throws the engine's message on a script error, why
// the page's process ended when it ends meanwhile, and a message of its own when no answer has
// come within the limit. A page that does not answer is busy or stuck, and would keep its
// process so, and the view's next loads with it: its process is then ended (the view's next
// load starts a new one).
std::string EvaluateScript(const WebBrowser& browser, const char* script,
                           std::chrono::milliseconds limit);

}  // namespace detail
}  // namespace browser
