// The snapshot the walk reads against the full one (every element of document.all with every
// attribute, as the browser holds them): over both the walk lists the same links, with every
// option, and reads the same value of every element it visits, on the real pages, the sample
// site, a generated page and pages whose names the parser would not make.
#include <gtest/gtest.h>
#include <gtkmm/window.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browser/web_browser.h"
#include "linkcollect/collect_links.h"
#include "pagelinks_test_support.h"
#include "tests/support/missing_data.h"
#include "tests/support/read_file.h"
#include "tests/support/real_pages.h"
#include "tests/support/test_names.h"

namespace browser {
namespace {

using gtk_testing::RunUntil;
using pagelinks_testing::kAnswerLimit;
using pagelinks_testing::PageServer;

// The reference: every element with every attribute, URL attributes also as the browser expands
// them, in the form detail::ParseSnapshot reads.
constexpr const char* kFullSnapshotScript = R"((() => {
  const xhtml = 'http://www.w3.org/1999/xhtml';
  const urlAttributes = new Map(Object.entries({
    a: ['href'], area: ['href'], link: ['href'], base: ['href'],
    img: ['src', 'longdesc', 'usemap', 'lowsrc', 'dynsrc'], script: ['src'],
    frame: ['src', 'longdesc'], iframe: ['src', 'longdesc'], embed: ['src'],
    input: ['src', 'formaction', 'usemap'], source: ['src'], track: ['src'], audio: ['src'],
    video: ['src', 'poster'], body: ['background'], table: ['background'], td: ['background'],
    th: ['background'], form: ['action'], button: ['formaction'], blockquote: ['cite'],
    q: ['cite'], del: ['cite'], ins: ['cite'], object: ['data', 'codebase', 'usemap'],
    applet: ['codebase'], html: ['manifest'], head: ['profile'],
  }));
  const idlNames = new Map(Object.entries({longdesc: 'longDesc', usemap: 'useMap',
                                           formaction: 'formAction', codebase: 'codeBase'}));
  const expand = (element, name, value) => {
    const reflected = element[idlNames.get(name) || name];
    if (typeof reflected === 'string' && reflected !== value) return reflected;
    try {
      return new URL(value, document.baseURI).href;
    } catch (e) {
      return null;
    }
  };
  const all = 'all' in document ? document.all : document.getElementsByTagName('*');
  const elements = [];
  for (let i = 0; i < all.length; i++) {
    const element = all[i];
    const html = element.namespaceURI === xhtml;
    const names = html ? urlAttributes.get(element.localName) : undefined;
    const attributes = [];
    for (const attribute of element.attributes) {
      const name = attribute.name.toLowerCase();
      const expanded =
          names && names.includes(name) ? expand(element, name, attribute.value) : null;
      attributes.push(attribute.name.toWellFormed(), attribute.value.toWellFormed(),
                      expanded === null ? null : expanded.toWellFormed());
    }
    elements.push([element.tagName.toWellFormed(), html, attributes]);
  }
  return JSON.stringify(elements);
})())";

// Owns the parsed elements and gives them out through the walk's interface. The vector is not
// changed after construction, so a pointer from item() stays good as long as the collection lives.
class Elements final : public linkcollect::IHTMLElementCollection {
 public:
  explicit Elements(std::vector<detail::SnapshotElement> elements)
      : elements_(std::move(elements)) {}
  std::int32_t length() const override { return static_cast<std::int32_t>(elements_.size()); }
  const linkcollect::IHTMLElement* item(std::int32_t index) const override {
    // at() throws std::out_of_range for an index past the end; a negative index turns into a huge
    // size_t in the cast and throws as well.
    return &elements_.at(static_cast<std::size_t>(index));
  }

 private:
  std::vector<detail::SnapshotElement> elements_;
};

// A document whose all() gives the collection it was made with, once.
class Taken final : public linkcollect::IHTMLDocument2 {
 public:
  explicit Taken(std::unique_ptr<linkcollect::IHTMLElementCollection> all) : all_(std::move(all)) {}
  std::unique_ptr<linkcollect::IHTMLElementCollection> all() const override {
    // The move empties all_, which is mutable because the interface makes all() const: a second
    // call returns null.
    return std::move(all_);
  }
  std::vector<std::optional<std::string>> resolveURLs(const std::vector<std::string>& addresses,
                                                      linkcollect::AddressOrigin) const override {
    // Resolves nothing: the result has one nullopt for each address given, so it still pairs with
    // them by index. Both lists that a test case compares go through this class, so neither gets
    // an address the other lacks.
    return std::vector<std::optional<std::string>>(addresses.size());
  }

 private:
  mutable std::unique_ptr<linkcollect::IHTMLElementCollection> all_;
};

// WalkRead hands this to LinkAttribute and Listed hands it to CollectLinks; with different values
// the two comparisons would no longer look at the same attributes.
constexpr std::string_view kBodyAttribute = "background";

// What the walk reads of each element it visits: the tag name and the value with each flag.
std::vector<std::string> WalkRead(const linkcollect::IHTMLElementCollection& all) {
  std::vector<std::string> read;
  for (std::int32_t i = 0; i < all.length(); ++i) {
    const linkcollect::IHTMLElement& element = *all.item(i);
    const std::string tag_name = element.tagName();
    const auto attribute = linkcollect::LinkAttribute(tag_name, kBodyAttribute);
    // An element for which LinkAttribute names no attribute leaves no entry. That makes the full
    // document, which also holds elements of no interest to the walk, comparable with the shorter
    // snapshot: equal vectors mean the same tag names and values in the same order, whatever the
    // lengths of the two collections.
    if (!attribute) continue;
    // Flag 0 reads the value as written, 4 the expanded one: for an href of x.html on a page whose
    // base is /base/, 0 gives x.html and 4 the whole address ending in /base/x.html.
    for (const linkcollect::AttributeFlags flags : {0, 4}) {
      // An absent attribute and an empty one must not look alike: for an A the first adds "A
      // (none)", the second, read with flag 0, "A " with nothing after the space.
      read.push_back(tag_name + " " + element.getAttribute(*attribute, flags).value_or("(none)"));
    }
  }
  return read;
}

// Consumes the collection: it moves into a Taken, which gives it up once. A caller therefore needs
// a fresh collection for each call, even for the same page and options.
std::string Listed(std::unique_ptr<linkcollect::IHTMLElementCollection> all,
                   const std::string& address, linkcollect::AttributeFlags flags, bool absolute) {
  linkcollect::LinkList links = linkcollect::CollectLinks(
      Taken(std::move(all)), address, flags, kBodyAttribute, [absolute] { return absolute; },
      [] {});
  return linkcollect::LinkResultText(links);
}

// Script-built names and attributes, foreign elements, frames and the document's base.
constexpr const char* kNamesPage = R"(<!DOCTYPE html>
<html><head><base href="/base/"><link rel=stylesheet href="s.css"><script src="x.js"></script>
</head><body background="bg.png" constructor=c.html>
<a href="a.html" HREF2="b">a</a><a>none</a><a href="">empty</a><a href="#f">f</a>
<a href="x.cgi">cgi</a><img src="i.png"><img><iframe src="about:blank"></iframe>
<svg><a href="svg.html"></a><image href="i.svg"/></svg><math><a href="m.html">m</a></math>
<frameset><frame src="f.html"></frameset><body background="second.png">
<constructor href=x></constructor><toString src=y></toString>
<script>
const here = document.currentScript;
for (const [space, name] of [['http://www.w3.org/2000/svg', 'A'],
                             ['http://www.w3.org/1999/xhtml', 'Img'],
                             ['http://www.w3.org/1999/xhtml', 'h:a'],
                             ['urn:x', 'IFRAME'], [null, 'SCRIPT']]) {
  const element = document.createElementNS(space, name);
  element.setAttribute('href', 'ns-' + name + '.html');
  element.setAttribute('src', 'ns-' + name + '.png');
  element.setAttributeNS(null, 'HREF', 'upper-' + name + '.html');
  here.before(element);
}
const twice = document.createElement('a');
twice.setAttributeNS(null, 'HREF', 'upper.html');
twice.setAttribute('href', 'lower.html');
here.before(twice);
const lone = document.createElement('a');
lone.setAttribute('href', 'lone\uD800.html');
here.before(lone);
</script>
</body></html>)";

// The pages compared, as paths on the test's server: "/real/" ones from the real pages' folder.
std::vector<std::string> ComparedPages() {
  std::vector<std::string> pages = {"/names.html", "/names.xhtml", "/generated.html"};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(EXAMPLES_SITE)) {
    if (entry.path().extension() != ".html") continue;
    // The path below the site's folder becomes the path below the mount point of SetUp:
    // EXAMPLES_SITE/a/b.html gives /site/a/b.html, with forward slashes from generic_string().
    pages.push_back("/site/" +
                    std::filesystem::relative(entry.path(), EXAMPLES_SITE).generic_string());
  }
  const std::vector<std::string> real = test_data::RealPageNames();
  for (const std::string& name : real) pages.push_back("/real/" + name);
  // Without them one case says so.
  if (real.empty()) pages.push_back("/real/");
  return pages;
}

// Runs once for each path from ComparedPages, with a server, window and browser of its own. The
// members are destroyed in reverse order, so the browser and its window are gone before the server
// stops.
class SnapshotTest : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    server_.Page("/names.html", kNamesPage);
    server_.Page(
        "/names.xhtml",
        R"(<html xmlns="http://www.w3.org/1999/xhtml" xmlns:h="http://www.w3.org/1999/xhtml">)"
        R"(<body background="bg.png"><a href="x.html">x</a><h:a href="h.html"/>)"
        R"(<Img src="i.png"/><IMG src="I.png"/><A HREF="X.html" href="x2.html"/></body></html>)",
        "application/xhtml+xml");
    server_.server().set_mount_point("/site", EXAMPLES_SITE);
    // The generated and the real pages name addresses on other hosts, and thousands of their
    // own: their policy loads none of them, and their hints to look hosts up are made inert.
    const auto unloaded = [](httplib::Response& response, const std::filesystem::path& file) {
      // 'none' as the default covers scripts too, inline ones included, so those pages cannot
      // alter their document by script between the snapshots.
      response.set_header("Content-Security-Policy", "default-src 'none'");
      response.set_content(testing_servers::WithInertHints(test_files::ReadFile(file)),
                           "text/html");
    };
    server_.server().Get("/generated.html",
                         [unloaded](const httplib::Request&, httplib::Response& response) {
                           unloaded(response, GENERATED_PAGE);
                         });
    // The group takes what follows the prefix, so /real/a.html reads a.html in the real pages'
    // folder. It needs at least one character, so the bare /real/ of ComparedPages matches no
    // handler here.
    server_.server().Get(
        "/real/(.+)", [unloaded](const httplib::Request& request, httplib::Response& response) {
          unloaded(response, test_data::RealPagesFolder() / request.matches[1].str());
        });
    server_.Start();
    window_.set_child(browser_);
    window_.set_default_size(320, 200);
    window_.present();
  }

  PageServer server_;
  Gtk::Window window_;
  WebBrowser browser_;
};

TEST_P(SnapshotTest, TheWalkReadsTheSameAsOverTheFullDocument) {
  // This bare path stands for an empty list of real pages; it is dealt with before the navigation
  // because there is no page to load.
  if (GetParam() == "/real/") SKIP_FOR_MISSING_DATA(test_data::NoRealPages());
  const std::string address = server_.Url(GetParam());
  browser_.Navigate(address);
  RunUntil([&] { return browser_.ReadyState() == WebBrowser::kComplete; });
  const auto document = browser_.Document(kAnswerLimit);
  ASSERT_NE(document, nullptr);
  // Each call runs the script in the page again and parses its JSON into a new collection, as
  // Listed uses up the one it gets.
  const auto full = [&] {
    return std::make_unique<Elements>(
        detail::ParseSnapshot(detail::EvaluateScript(browser_, kFullSnapshotScript, kAnswerLimit)));
  };
  const std::vector<std::string> read = WalkRead(*document->all());
  EXPECT_EQ(read, WalkRead(*full()));
  // Two empty vectors would be equal as well, and the case would pass without having compared a
  // value.
  EXPECT_FALSE(read.empty());
  for (const linkcollect::AttributeFlags flags : {0, 4}) {
    for (const bool absolute : {false, true}) {
      SCOPED_TRACE(std::to_string(flags) + (absolute ? " absolute" : ""));
      EXPECT_EQ(Listed(document->all(), address, flags, absolute),
                Listed(full(), address, flags, absolute));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, SnapshotTest, ::testing::ValuesIn(ComparedPages()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // GoogleTest wants names that are unique and made of letters, digits
                           // and underscores. The paths have slashes and dots, so the name is made
                           // from the index and the path together rather than being the path
                           // itself.
                           return test_names::CaseName(info.index, {info.param});
                         });

}  // namespace
}  // namespace browser
