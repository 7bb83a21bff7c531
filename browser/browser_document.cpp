#include "browser/browser_document.h"

#include <glibmm/main.h>
#include <simdjson.h>

#include <cstdlib>
#include <stdexcept>

#include "browser/settle_scripts.h"
#include "browser/web_browser.h"
#include "linkcollect/collect_links.h"
#include "linkcollect/link_kinds.h"
#include "textutil/ascii.h"
#include "textutil/json.h"

namespace browser {
namespace detail {
namespace {

constexpr const char* kWorldName = BrowserDocument::kWorldName;

constexpr const char* kReadyStateScript = "document.readyState";

constexpr const char* kIsHTMLDocumentScript = R"(
document instanceof HTMLDocument ||
    (document.documentElement !== null &&
     document.documentElement.namespaceURI === 'http://www.w3.org/1999/xhtml')
)";

// The elements the link walk reads, of document.all in order: those whose tag name, in capitals
// for an HTML element, names a row of the walk's rules (`rules`, which SnapshotScript writes in,
// maps it to the attribute the row reads, or to "" for every attribute). Each comes with the
// attributes that may be the one the walk asks for: those whose name is the row's in any case. For
// an address attribute of an HTML element, the expanded address too: the element's own IDL
// attribute where it reflects the attribute as a URL (it then differs from the text, and follows
// the document's encoding), else the text resolved against the document's base URL (`resolve`);
// null when it does not resolve. Strings go out well-formed, a lone surrogate (which script can put
// into the DOM) as U+FFFD: JSON.stringify would write it as an escape that the reader rejects. The
// tables are Maps: in a plain object a page's tag or attribute name such as "constructor" finds the
// prototype's member.
//
// With allKinds, the elements of --kinds=all instead (`allRules`, linkcollect's
// kAllLinkKindRules: tag name to the attributes its rows read): each element with an attribute
// of its rows, a style attribute, or that is a <style> element, with those attributes, its type
// and http-equiv, and a <style> element's text as a fourth item; no expanded addresses.
constexpr std::string_view kSnapshotScriptHead = R"((shadowRoots, allKinds) => {
  const xhtml = 'http://www.w3.org/1999/xhtml';
  const svg = 'http://www.w3.org/2000/svg';
  const rules = new Map()";
constexpr std::string_view kSnapshotScriptMiddle = R"();
  const allRules = new Map()";
// An address as the document resolves it, against its base URL; null where it does not parse.
// URL() writes a query in UTF-8, an anchor's href in the document's encoding
// (https://url.spec.whatwg.org/#query-state), as the document's own links have it; whether an
// address parses does not depend on the encoding.
constexpr std::string_view kResolveFunction = R"((() => {
  const anchor = document.characterSet === 'UTF-8' ? null : document.createElement('a');
  return (address) => {
    let href;
    try {
      href = new URL(address, document.baseURI).href;
    } catch (e) {
      return null;
    }
    if (anchor === null) return href;
    anchor.setAttribute('href', address);
    return anchor.href;
  };
})())";
// The same for an address of the page's CSS, which the style sheet resolves with its query in
// UTF-8 (https://www.w3.org/TR/css-values-4/#relative-urls), as URL() writes it.
constexpr std::string_view kResolveInUtf8Function = R"((address) => {
  try {
    return new URL(address, document.baseURI).href;
  } catch (e) {
    return null;
  }
})";
constexpr std::string_view kSnapshotScriptTail = R"();
  const resolve = )";
constexpr std::string_view kSnapshotScriptRest = R"(;
  const alwaysRead = new Set(['style', 'type', 'http-equiv']);
  let longest = 0;
  for (const name of rules.keys()) longest = Math.max(longest, name.length);
  // By local name, the one address attribute of each kind that the walk reads.
  const urlAttributes = new Map(Object.entries({
    a: 'href', link: 'href', img: 'src', script: 'src', frame: 'src', iframe: 'src',
    body: 'background',
  }));
  const expand = (element, name, value) => {
    const reflected = element[name];
    if (typeof reflected === 'string' && reflected !== value) return reflected;
    return resolve(value);
  };
  const capitals = (name) => name.replace(/[a-z]/g, (letter) => letter.toUpperCase());
  // document.all's elements in its order (tree order), with no collection to index; with
  // shadowRoots, each open shadow root's elements right after its host.
  const walkers = [document.createTreeWalker(document, NodeFilter.SHOW_ELEMENT)];
  const elements = [];
  while (walkers.length > 0) {
    const element = walkers[walkers.length - 1].nextNode();
    if (element === null) {
      walkers.pop();
      continue;
    }
    if (shadowRoots && element.shadowRoot) {
      walkers.push(document.createTreeWalker(element.shadowRoot, NodeFilter.SHOW_ELEMENT));
    }
    const tagName = element.tagName;
    if (allKinds) {
      const html = element.namespaceURI === xhtml;
      const wanted = allRules.get(html ? capitals(tagName) : tagName);
      const style = element.localName === 'style' && (html || element.namespaceURI === svg);
      const names = element.getAttributeNames();
      const attributes = [];
      for (let j = 0; j < names.length; j++) {
        const name = names[j].toLowerCase();
        if (!alwaysRead.has(name) && (wanted === undefined || !wanted.includes(name))) continue;
        attributes.push(names[j].toWellFormed(), element.attributes[j].value.toWellFormed(), null);
      }
      if (attributes.length === 0 && !style) continue;
      const item = [tagName.toWellFormed(), html, attributes];
      if (style) item.push(element.textContent.toWellFormed());
      elements.push(item);
      continue;
    }
    if (tagName.length > longest) continue;
    const html = element.namespaceURI === xhtml;
    // In an HTML document the names come in capitals already.
    let wanted = rules.get(tagName);
    if (wanted === undefined && html) wanted = rules.get(capitals(tagName));
    if (wanted === undefined) continue;
    const address = html ? urlAttributes.get(element.localName) : undefined;
    const attributes = [];
    // By name, without making a node of every attribute. getAttribute finds the first attribute
    // of the name, which for a name in lower case (as the parser writes them) is this one.
    const names = element.getAttributeNames();
    for (let j = 0; j < names.length; j++) {
      const written = names[j];
      const name = written.toLowerCase();
      if (wanted !== '' && name !== wanted) continue;
      const value = written === name && names.indexOf(written) === j
                        ? element.getAttribute(written)
                        : element.attributes[j].value;
      const expanded = name === address ? expand(element, name, value) : null;
      attributes.push(written.toWellFormed(), value.toWellFormed(),
                      expanded === null || expanded === value ? null : expanded.toWellFormed());
    }
    elements.push([tagName.toWellFormed(), html, attributes]);
  }
  return JSON.stringify(elements);
})";

// One look at the document, a function of shadowRoots: [html, readyState], and when the
// document is an HTML one that has loaded completely, the snapshot too, as a third item.
constexpr std::string_view kLookFunctionHead = R"((shadowRoots, allKinds) => {
  const html = )";
constexpr std::string_view kLookFunctionMiddle = R"(;
  const state = document.readyState;
  if (!html || state !== 'complete' || shadowRoots === null) return JSON.stringify([html, state]);
  return '[true,"complete",' + ()";
constexpr std::string_view kLookFunctionTail = R"()(shadowRoots, allKinds) + ']';
})";

// The snapshot script with the walk's rules written into it.
const std::string& SnapshotScript() {
  static const std::string script = [] {
    std::string text(kSnapshotScriptHead);
    text += '[';
    for (const linkcollect::LinkElementRule& rule : linkcollect::kLinkElementRules) {
      text += "['" + std::string(rule.tag_name) + "', '" +
              textutil::AsciiLowercase(rule.attribute) + "'],";
    }
    text += ']';
    text += kSnapshotScriptMiddle;
    text += '[';
    for (std::size_t i = 0; i < linkcollect::kAllLinkKindRules.size();) {
      const std::string_view tag_name = linkcollect::kAllLinkKindRules[i].tag_name;
      text += "['" + std::string(tag_name) + "', [";
      for (; i < linkcollect::kAllLinkKindRules.size() &&
             linkcollect::kAllLinkKindRules[i].tag_name == tag_name;
           ++i) {
        text += "'" + textutil::AsciiLowercase(linkcollect::kAllLinkKindRules[i].attribute) + "',";
      }
      text += "]],";
    }
    text += ']';
    text += kSnapshotScriptTail;
    text += kResolveFunction;
    text += kSnapshotScriptRest;
    return text;
  }();
  return script;
}

const std::string& LookFunction() {
  static const std::string script = std::string(kLookFunctionHead) + "(" + kIsHTMLDocumentScript +
                                    ")" + std::string(kLookFunctionMiddle) + SnapshotScript() +
                                    std::string(kLookFunctionTail);
  return script;
}

// A question that calls the function the world's set-up script defined under the name, or
// (where it did not run) the function's own text, with the argument.
std::string Call(const char* name, const std::string& function, std::string_view argument) {
  return "typeof " + std::string(name) + " === 'function' ? " + name + "(" + std::string(argument) +
         ") : (" + function + ")(" + std::string(argument) + ")";
}

struct Answer {
  bool done = false;
  std::string text;
  std::optional<std::string> error;
};

void OnScriptAnswer(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<std::shared_ptr<Answer>> holder(static_cast<std::shared_ptr<Answer>*>(data));
  Answer& answer = **holder;
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value) {
    gchar* text = jsc_value_to_string(value);
    answer.text = text ? text : "";
    g_free(text);
    g_object_unref(value);
  } else {
    answer.error = error ? error->message : "The page's script failed";
    if (error) g_error_free(error);
  }
  answer.done = true;
}

[[noreturn]] void Unreadable() {
  throw std::runtime_error("The page's document could not be read");
}

std::string_view Text(simdjson::dom::element value) {
  std::string_view text;
  if (value.get_string().get(text) != simdjson::SUCCESS) Unreadable();
  return text;
}

simdjson::dom::array Array(simdjson::dom::element value) {
  simdjson::dom::array array;
  if (value.get_array().get(array) != simdjson::SUCCESS) Unreadable();
  return array;
}

class SnapshotCollection final : public linkcollect::IHTMLElementCollection {
 public:
  explicit SnapshotCollection(std::vector<SnapshotElement> elements)
      : elements_(std::move(elements)) {}

  std::int32_t length() const override { return static_cast<std::int32_t>(elements_.size()); }

  const linkcollect::IHTMLElement* item(std::int32_t index) const override {
    if (index < 0 || index >= length()) return nullptr;
    return &elements_[static_cast<std::size_t>(index)];
  }

 private:
  std::vector<SnapshotElement> elements_;
};

}  // namespace

SnapshotElement::SnapshotElement(std::string tag_name, bool html,
                                 std::vector<SnapshotAttribute> attributes, std::string text)
    : tag_name_(std::move(tag_name)),
      html_(html),
      attributes_(std::move(attributes)),
      text_(std::move(text)) {
  // HTML elements' tag names in capitals, as an HTML document gives them (an XHTML one gives
  // them as written).
  if (html_) {
    for (char& c : tag_name_) c = textutil::ToAsciiUpper(c);
  }
}

std::optional<std::string> SnapshotElement::getAttribute(std::string_view name,
                                                         linkcollect::AttributeFlags flags) const {
  for (const SnapshotAttribute& attribute : attributes_) {
    if (html_ ? textutil::EqualsIgnoringAsciiCase(attribute.name, name) : attribute.name == name) {
      if ((flags & 4) != 0 && attribute.expanded) return attribute.expanded;
      return attribute.value;
    }
  }
  return std::nullopt;
}

namespace {

std::vector<SnapshotElement> ReadSnapshot(simdjson::dom::array items) {
  std::vector<SnapshotElement> elements;
  elements.reserve(items.size());
  for (const simdjson::dom::element item : items) {
    const simdjson::dom::array fields = Array(item);
    if (fields.size() != 3 && fields.size() != 4) Unreadable();
    auto field = fields.begin();
    const std::string_view tag_name = Text(*field);
    bool html = false;
    if ((*++field).get_bool().get(html) != simdjson::SUCCESS) Unreadable();
    const simdjson::dom::array list = Array(*++field);
    if (list.size() % 3 != 0) Unreadable();
    std::vector<SnapshotAttribute> attributes;
    attributes.reserve(list.size() / 3);
    for (auto part = list.begin(); part != list.end(); ++part) {
      SnapshotAttribute& attribute = attributes.emplace_back();
      attribute.name = Text(*part);
      attribute.value = Text(*++part);
      if (!(*++part).is_null()) attribute.expanded = Text(*part);
    }
    std::string text;
    if (fields.size() == 4) text = Text(*++field);
    elements.emplace_back(std::string(tag_name), html, std::move(attributes), std::move(text));
  }
  return elements;
}

}  // namespace

std::vector<SnapshotElement> ParseSnapshot(std::string_view json) {
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(json.data(), json.size()).get(root) != simdjson::SUCCESS) Unreadable();
  return ReadSnapshot(Array(root));
}

Look ParseLook(std::string_view json) {
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(json.data(), json.size()).get(root) != simdjson::SUCCESS) Unreadable();
  const simdjson::dom::array items = Array(root);
  if (items.size() != 2 && items.size() != 3) Unreadable();
  auto item = items.begin();
  Look look;
  if ((*item).get_bool().get(look.html) != simdjson::SUCCESS) Unreadable();
  look.ready_state = Text(*++item);
  if (items.size() == 3) look.snapshot = ReadSnapshot(Array(*++item));
  return look;
}

std::string SnapshotText(const WebBrowser& browser, std::chrono::milliseconds limit) {
  return EvaluateScript(browser, ("(" + SnapshotScript() + ")(false)").c_str(), limit);
}

std::string EvaluateScript(const WebBrowser& browser, const char* script,
                           std::chrono::milliseconds limit) {
  WebKitWebView* view = browser.view();
  auto answer = std::make_shared<Answer>();
  GCancellable* cancellable = g_cancellable_new();
  const int process_ends = browser.page_process_ends();
  webkit_web_view_evaluate_javascript(view, script, -1, kWorldName, nullptr, cancellable,
                                      &OnScriptAnswer, new std::shared_ptr<Answer>(answer));
  // Block in the main context until an event comes, the answer, the end of the page's process
  // or the limit's wake-up.
  bool late = false;
  auto context = Glib::MainContext::get_default();
  sigc::connection limit_timer = Glib::signal_timeout().connect(
      [&late] {
        late = true;
        return false;
      },
      static_cast<unsigned>(limit.count()));
  const auto ended = [&] { return browser.page_process_ends() != process_ends; };
  while (!answer->done && !ended() && !late) context->iteration(true);
  limit_timer.disconnect();
  if (!answer->done) g_cancellable_cancel(cancellable);
  g_object_unref(cancellable);
  if (ended()) throw std::runtime_error(browser.last_page_process_end());
  if (!answer->done) {
    webkit_web_view_terminate_web_process(view);
    throw std::runtime_error("The page did not answer in time");
  }
  if (answer->error) throw std::runtime_error(*answer->error);
  return answer->text;
}

}  // namespace detail

const char* PageProcessEndedMessage(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED:
      return "The browser's page process crashed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT:
      return "The browser's page process ran out of memory";
    default:
      return "The browser's page process was ended";
  }
}

const std::string& BrowserDocument::WorldSetUpScript() {
  static const std::string script = "globalThis.linkWalkLook = " + detail::LookFunction() +
                                    ";\nglobalThis.linkWalkSnapshot = " + detail::SnapshotScript() +
                                    ";\n" + SettleWorldScript();
  return script;
}

BrowserDocument::BrowserDocument(const WebBrowser& browser, std::chrono::milliseconds answer_limit)
    : browser_(browser),
      answer_limit_(answer_limit),
      process_ends_at_start_(browser.page_process_ends()) {}

BrowserDocument::~BrowserDocument() = default;

std::string BrowserDocument::Evaluate(const char* script) const {
  // A script sent to a view whose process has ended fails at once with a message of no use.
  if (browser_.page_process_ends() != process_ends_at_start_) {
    throw std::runtime_error(browser_.last_page_process_end());
  }
  return detail::EvaluateScript(browser_, script, answer_limit_);
}

std::string BrowserDocument::readyState() const { return Evaluate(detail::kReadyStateScript); }

std::string BrowserDocument::characterSet() const { return Evaluate("document.characterSet"); }

bool BrowserDocument::IsHTMLDocument() const {
  return Evaluate(detail::kIsHTMLDocumentScript) == "true";
}

DocumentLook BrowserDocument::LookAt(bool with_snapshot) const {
  // The look takes no snapshot when given null for shadowRoots.
  detail::Look look =
      detail::ParseLook(Evaluate(detail::Call("linkWalkLook", detail::LookFunction(),
                                              with_snapshot ? SnapshotArguments() : "null")
                                     .c_str()));
  const bool complete = look.ready_state == "complete";
  if (look.snapshot) kept_snapshot_ = std::move(look.snapshot);
  return {look.html, complete};
}

std::unique_ptr<linkcollect::IHTMLElementCollection> BrowserDocument::all() const {
  if (kept_snapshot_) {
    auto kept = std::make_unique<detail::SnapshotCollection>(std::move(*kept_snapshot_));
    kept_snapshot_.reset();
    return kept;
  }
  return std::make_unique<detail::SnapshotCollection>(detail::ParseSnapshot(Evaluate(
      detail::Call("linkWalkSnapshot", detail::SnapshotScript(), SnapshotArguments()).c_str())));
}

std::vector<std::optional<std::string>> BrowserDocument::resolveURLs(
    const std::vector<std::string>& addresses, linkcollect::AddressOrigin origin) const {
  std::vector<std::optional<std::string>> resolved(addresses.size());
  if (addresses.empty()) return resolved;
  std::string script = "JSON.stringify([";
  for (const std::string& address : addresses) {
    textutil::AppendJsonString(script, address);
    script += ',';
  }
  script += "].map(";
  script += origin == linkcollect::AddressOrigin::css ? detail::kResolveInUtf8Function
                                                      : detail::kResolveFunction;
  script += "))";
  const std::string answer = Evaluate(script.c_str());
  simdjson::dom::parser parser;
  simdjson::dom::element root;
  if (parser.parse(answer.data(), answer.size()).get(root) != simdjson::SUCCESS) {
    detail::Unreadable();
  }
  const simdjson::dom::array items = detail::Array(root);
  if (items.size() != addresses.size()) detail::Unreadable();
  std::size_t i = 0;
  for (const simdjson::dom::element item : items) {
    if (!item.is_null()) resolved[i] = std::string(detail::Text(item));
    ++i;
  }
  return resolved;
}

BrowserDocument::Quiet BrowserDocument::QuietMs() const {
  // A document whose set-up script did not run has no record of its changes: it counts as quiet.
  const std::string answer = Evaluate(("typeof linkWalkQuietMs === 'function' ? linkWalkQuietMs(" +
                                       SnapshotArguments() + ").join(' ') : '1e9 1e9'")
                                          .c_str());
  char* rest = nullptr;
  Quiet quiet;
  quiet.changed_ms = std::strtod(answer.c_str(), &rest);
  quiet.timers_ms = std::strtod(rest, nullptr);
  return quiet;
}

bool BrowserDocument::NextScrollBox() const {
  return Evaluate(("typeof linkWalkNextBox === 'function' && linkWalkNextBox(" +
                   SnapshotArguments() + ")")
                      .c_str()) == "true";
}

bool BrowserDocument::ScrollStep() const {
  return Evaluate("typeof linkWalkScrollStep !== 'function' || linkWalkScrollStep()") == "true";
}

void BrowserDocument::ScrollBack() const {
  Evaluate("typeof linkWalkScrollBack !== 'function' || linkWalkScrollBack()");
}

}  // namespace browser
