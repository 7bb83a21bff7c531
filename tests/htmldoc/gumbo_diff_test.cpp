// Our parser against gumbo 0.10.1 (2016) on varied inputs: every #data input of the html5lib
// tree-construction files, the real pages, hostile shapes at small sizes and a generated portal
// page. The elements in tree order (namespace, name, attributes in source order; template
// contents left out) must be the same, except where a NAMED difference below explains a stretch:
// a change of the HTML Standard since gumbo's release, or our depth cap of 512.
//
// Where the sequences part, the comparison looks for the shortest pair of stretches (ours,
// gumbo's) after which they agree again, asks the named differences whether one explains that
// pair, and goes on comparing after it, so an explained stretch does not hide a later fault.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "htmldoc/html_document.h"
#include "tests/oracle/adversarial_shapes.h"
#include "tests/oracle/element_record.h"
#include "tests/oracle/gumbo_elements.h"
#include "tests/oracle/htmldoc_elements.h"
#include "tests/support/missing_data.h"
#include "tests/support/read_file.h"
#include "tests/support/real_pages.h"
#include "textutil/ascii.h"

namespace htmldoc {
namespace {

using oracle::ElementRecord;

// Two stretches, one from each sequence, after which the sequences agree again.
struct Divergence {
  std::string_view input;  // the text both parsed; empty for made-up sequences
  const std::vector<ElementRecord>& ours;
  const std::vector<ElementRecord>& gumbo;
  std::size_t ours_begin, ours_end;
  std::size_t gumbo_begin, gumbo_end;
};

bool IsNamed(const ElementRecord& e, std::string_view name) {
  return e.ns == Namespace::html && e.name == name;
}

bool AnyNamed(const std::vector<ElementRecord>& elements, std::size_t begin, std::size_t end,
              std::string_view name) {
  for (std::size_t i = begin; i < end; ++i) {
    if (IsNamed(elements[i], name)) return true;
  }
  return false;
}

// True when gumbo's element is a <select> or inside one.
bool InGumboSelect(const std::vector<ElementRecord>& gumbo, std::size_t index) {
  // A parent always comes before its child, so the walk ends.
  for (std::size_t i = index; i < gumbo.size(); i = gumbo[i].parent) {
    if (IsNamed(gumbo[i], "select")) return true;
    if (gumbo[i].parent >= i) break;
  }
  return false;
}

// --- The named differences -------------------------------------------------------------------

// Our tree stops nesting at depth 512 (as Blink and WebKit do): deeper elements become children
// of the element at depth 512. What follows may then differ from gumbo, which nests without
// limit. Explains a stretch only when gumbo's tree reached below depth 512 before it.
bool DepthCap(const Divergence& d) {
  const std::size_t end = std::min(d.gumbo_end + 1, d.gumbo.size());
  for (std::size_t i = 0; i < end; ++i) {
    if (d.gumbo[i].depth > 512) return true;
  }
  return false;
}

// The HTML Standard dropped <isindex>: it is now an ordinary element, where gumbo still
// expands it into <form><hr><label><input><hr> (or nothing inside a form).
bool IsindexRemoved(const Divergence& d) {
  if (d.ours_end - d.ours_begin != 1 || !IsNamed(d.ours[d.ours_begin], "isindex")) return false;
  for (std::size_t i = d.gumbo_begin; i < d.gumbo_end; ++i) {
    const ElementRecord& e = d.gumbo[i];
    if (!IsNamed(e, "form") && !IsNamed(e, "hr") && !IsNamed(e, "label") && !IsNamed(e, "input")) {
      return false;
    }
  }
  return true;
}

// <menuitem> lost its parsing rules: gumbo treats it as the void element it once was (and lets it
// into <head>); the HTML Standard now parses it as an ordinary element. Explains a stretch that
// holds a <menuitem> or ends where one comes.
bool MenuitemElement(const Divergence& d) {
  auto touches = [](const std::vector<ElementRecord>& elements, std::size_t begin,
                    std::size_t end) {
    return AnyNamed(elements, begin, std::min(end + 1, elements.size()), "menuitem");
  };
  return touches(d.ours, d.ours_begin, d.ours_end) || touches(d.gumbo, d.gumbo_begin, d.gumbo_end);
}

// True when gumbo's stretch is ours with some elements left out.
bool GumboLeftOutSome(const Divergence& d) {
  std::size_t j = d.gumbo_begin;
  for (std::size_t i = d.ours_begin; i < d.ours_end && j < d.gumbo_end; ++i) {
    if (oracle::SameElement(d.ours[i], d.gumbo[j])) ++j;
  }
  return j == d.gumbo_end && d.ours_end - d.ours_begin > d.gumbo_end - d.gumbo_begin;
}

// The HTML Standard now parses a <select>'s contents with the "in body" rules (the customizable
// <select> change) where the old "in select" insertion mode dropped most tags, so svg, math,
// formatting elements, <plaintext>, <hr>... stay; gumbo drops them. Explains a stretch where
// gumbo's last element before it is a <select> or inside one, and gumbo's stretch is ours with
// elements left out, or ours holds a <plaintext> (which makes the rest of our input text) and
// both stretches run to the end.
bool SelectContentModel(const Divergence& d) {
  if (d.gumbo_begin == 0 || !InGumboSelect(d.gumbo, d.gumbo_begin - 1)) return false;
  if (GumboLeftOutSome(d)) return true;
  return AnyNamed(d.ours, d.ours_begin, d.ours_end, "plaintext") && d.ours_end == d.ours.size() &&
         d.gumbo_end == d.gumbo.size();
}

// The customizable <select>'s selectedcontent element holds a copy of the selected option's
// children, made as the parser closes the option; gumbo's "in select" mode drops the element and so
// has no copy. Explains a stretch where gumbo's last element before it is a <select> or inside one,
// gumbo's stretch is ours with elements left out, and ours holds a selectedcontent.
bool SelectedcontentCopies(const Divergence& d) {
  if (d.gumbo_begin == 0 || !InGumboSelect(d.gumbo, d.gumbo_begin - 1)) return false;
  return GumboLeftOutSome(d) && AnyNamed(d.ours, d.ours_begin, d.ours_end, "selectedcontent");
}

// An end tag </p> or </br> in SVG or MathML content now closes the foreign elements and is
// handled as in HTML content, so what follows is HTML again; gumbo keeps what follows inside the
// foreign element. Explains a stretch of the same names, ours HTML and gumbo's foreign, when such
// an end tag comes in the input between gumbo's last start tag before the stretch and its first.
bool ForeignContentPBrEndTags(const Divergence& d) {
  const std::size_t length = d.ours_end - d.ours_begin;
  if (length == 0 || length != d.gumbo_end - d.gumbo_begin || d.gumbo_begin == 0) return false;
  for (std::size_t k = 0; k < length; ++k) {
    const ElementRecord& ours = d.ours[d.ours_begin + k];
    const ElementRecord& gumbo = d.gumbo[d.gumbo_begin + k];
    if (ours.ns != Namespace::html || gumbo.ns == Namespace::html || ours.name != gumbo.name) {
      return false;
    }
  }
  // gumbo's element before may be implied (a <p> for "</p>"), without a place in the input.
  std::size_t from = std::string::npos;
  for (std::size_t k = d.gumbo_begin; k > 0 && from == std::string::npos; --k) {
    from = d.gumbo[k - 1].source_offset;
  }
  const std::size_t to = d.gumbo[d.gumbo_begin].source_offset;
  if (from == std::string::npos || to == std::string::npos || to <= from) return false;
  const std::string between = textutil::AsciiLowercase(d.input.substr(from, to - from));
  return between.find("</p>") != std::string::npos || between.find("</br>") != std::string::npos;
}

struct NamedDifference {
  std::string_view name;
  bool (*explains)(const Divergence&);
};

const NamedDifference kNamedDifferences[] = {
    {"depth-cap", DepthCap},
    {"isindex-removed", IsindexRemoved},
    {"menuitem-element", MenuitemElement},
    {"selectedcontent-copies", SelectedcontentCopies},
    {"select-content-model", SelectContentModel},
    {"foreign-content-p-br-end-tags", ForeignContentPBrEndTags},
};

// --- The comparison -------------------------------------------------------------------------

// Elements that must agree after a stretch before the sequences count as together again.
constexpr std::size_t kAgreeing = 6;
// The longest pair of stretches looked for.
constexpr std::size_t kLongestStretches = 96;

bool AgreeFrom(const std::vector<ElementRecord>& ours, std::size_t i,
               const std::vector<ElementRecord>& gumbo, std::size_t j) {
  for (std::size_t k = 0; k < kAgreeing; ++k, ++i, ++j) {
    const bool ours_done = i == ours.size();
    const bool gumbo_done = j == gumbo.size();
    if (ours_done || gumbo_done) return ours_done && gumbo_done;
    if (!oracle::SameElement(ours[i], gumbo[j])) return false;
  }
  return true;
}

// The shortest pair of stretches from (i, j) after which the sequences agree again.
std::optional<std::pair<std::size_t, std::size_t>> Resynchronise(
    const std::vector<ElementRecord>& ours, std::size_t i, const std::vector<ElementRecord>& gumbo,
    std::size_t j) {
  for (std::size_t total = 1; total <= kLongestStretches; ++total) {
    for (std::size_t a = 0; a <= total; ++a) {
      const std::size_t b = total - a;
      if (i + a > ours.size() || j + b > gumbo.size()) continue;
      if (AgreeFrom(ours, i + a, gumbo, j + b)) return std::make_pair(i + a, j + b);
    }
  }
  return std::nullopt;
}

std::string Names(const std::vector<ElementRecord>& elements, std::size_t begin, std::size_t end) {
  std::string out;
  for (std::size_t i = begin; i < end && i < begin + 8; ++i) out += oracle::Describe(elements[i]);
  if (end > begin + 8) out += "...";
  return out.empty() ? "(nothing)" : out;
}

struct Outcome {
  std::vector<std::string_view> explained_by;  // one entry per explained stretch
  std::string unexplained;                     // empty when everything agrees or is explained
};

Outcome CompareSequences(std::string_view input, const std::vector<ElementRecord>& ours,
                         const std::vector<ElementRecord>& gumbo) {
  Outcome outcome;
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < ours.size() || j < gumbo.size()) {
    if (i < ours.size() && j < gumbo.size() && oracle::SameElement(ours[i], gumbo[j])) {
      ++i;
      ++j;
      continue;
    }
    std::ostringstream what;
    what << "element " << i << " (gumbo's " << j << "): ours " << oracle::Describe(ours, i)
         << ", gumbo " << oracle::Describe(gumbo, j);
    const auto resync = Resynchronise(ours, i, gumbo, j);
    if (!resync) {
      outcome.unexplained = what.str() + "; the sequences do not agree again";
      return outcome;
    }
    const Divergence d{input, ours, gumbo, i, resync->first, j, resync->second};
    const auto rule = std::find_if(std::begin(kNamedDifferences), std::end(kNamedDifferences),
                                   [&d](const NamedDifference& r) { return r.explains(d); });
    if (rule == std::end(kNamedDifferences)) {
      what << "; ours has " << Names(ours, i, resync->first) << " where gumbo has "
           << Names(gumbo, j, resync->second);
      outcome.unexplained = what.str();
      return outcome;
    }
    outcome.explained_by.push_back(rule->name);
    i = resync->first;
    j = resync->second;
  }
  return outcome;
}

// The input near gumbo's element, on one line, for failure messages.
std::string NearGumboElement(std::string_view input, const std::vector<ElementRecord>& gumbo,
                             std::size_t j) {
  std::size_t offset = 0;
  for (std::size_t k = std::min(j + 1, gumbo.size()); k > 0; --k) {
    if (gumbo[k - 1].source_offset != std::string::npos) {
      offset = gumbo[k - 1].source_offset;
      break;
    }
  }
  std::string out(input.substr(offset > 40 ? offset - 40 : 0, 160));
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

Outcome CompareEngines(std::string_view utf8) {
  HTMLDocument doc;
  doc.write(utf8);
  const oracle::GumboParse gumbo_parse(utf8);
  const std::vector<ElementRecord> ours = oracle::ElementsOf(doc);
  const std::vector<ElementRecord> gumbo = oracle::ElementsOf(gumbo_parse.output());
  Outcome outcome = CompareSequences(utf8, ours, gumbo);
  if (!outcome.unexplained.empty()) {
    const auto first = oracle::FirstDifference(ours, gumbo);
    outcome.unexplained +=
        "\n  input near there: " + NearGumboElement(utf8, gumbo, first.value_or(0));
  }
  return outcome;
}

// Counts how often each named difference was used, printed once per test.
class RuleTally {
 public:
  void Add(const Outcome& outcome) {
    for (std::string_view rule : outcome.explained_by) ++uses_[rule];
  }
  ~RuleTally() {
    for (const auto& [rule, uses] : uses_) std::cout << "  [" << rule << "] x" << uses << "\n";
  }

 private:
  std::map<std::string_view, int> uses_;
};

std::string AbbreviatedInput(std::string_view input) {
  std::string out(input.substr(0, 120));
  std::replace(out.begin(), out.end(), '\n', ' ');
  return out;
}

// --- The rules themselves, on made-up sequences ----------------------------------------------

ElementRecord Html(std::string name) {
  ElementRecord e;
  e.name = std::move(name);
  return e;
}

std::vector<ElementRecord> Elements(std::initializer_list<std::string_view> names) {
  std::vector<ElementRecord> out;
  for (std::string_view n : names) out.push_back(Html(std::string(n)));
  return out;
}

// gumbo's parents and depths for a chain: each element inside the one before.
std::vector<ElementRecord> Chain(std::initializer_list<std::string_view> names) {
  std::vector<ElementRecord> out = Elements(names);
  for (std::size_t i = 0; i < out.size(); ++i) {
    out[i].depth = i + 1;
    out[i].parent = i == 0 ? std::string::npos : i - 1;
  }
  return out;
}

struct RuleCase {
  const char* what;
  std::vector<ElementRecord> ours;
  std::vector<ElementRecord> gumbo;
  const char* explained_by;  // nullptr: nothing may explain the difference
  std::string_view input = "";
};

// "<svg></p><foo>": ours closes the <svg> at "</p>", gumbo keeps <foo> inside it; gumbo's
// implied <p> has no place in the input.
std::vector<ElementRecord> AfterSvgEndP(bool foo_in_svg) {
  std::vector<ElementRecord> out = Elements({"html", "head", "body", "svg", "p", "foo"});
  out[3].ns = Namespace::svg;
  out[3].source_offset = 0;
  out[5].source_offset = 9;
  if (foo_in_svg) out[5].ns = Namespace::svg;
  return out;
}

TEST(GumboDiffTest, NamedDifferencesExplainOnlyTheirOwnStretches) {
  const RuleCase cases[] = {
      {"isindex kept by us, expanded by gumbo", Elements({"html", "head", "body", "isindex"}),
       Elements({"html", "head", "body", "form", "hr", "label", "input", "hr"}), "isindex-removed"},
      {"a plain missing element is a fault", Elements({"html", "head", "body", "div", "p"}),
       Elements({"html", "head", "body", "p"}), nullptr},
      {"a renamed element is a fault", Elements({"html", "head", "body", "span"}),
       Elements({"html", "head", "body", "div"}), nullptr},
      {"menuitem moved", Elements({"html", "head", "body", "menuitem"}),
       Elements({"html", "head", "menuitem", "body"}), "menuitem-element"},
      {"kept inside gumbo's select", Elements({"html", "body", "select", "svg", "g"}),
       Chain({"html", "body", "select"}), "select-content-model"},
      {"kept outside gumbo's select is a fault", Elements({"html", "body", "div", "svg"}),
       Chain({"html", "body", "div"}), nullptr},
      {"selectedcontent and its copy inside gumbo's select",
       Elements({"html", "body", "select", "selectedcontent", "b", "option"}),
       Chain({"html", "body", "select", "option"}), "selectedcontent-copies"},
      {"a selectedcontent outside gumbo's select is a fault",
       Elements({"html", "body", "div", "selectedcontent", "b"}), Chain({"html", "body", "div"}),
       nullptr},
      {"a copy without a selectedcontent is no selectedcontent copy",
       Elements({"html", "body", "select", "b", "option"}),
       Chain({"html", "body", "select", "option"}), "select-content-model"},
      {"gumbo's shallow tree is no depth cap", Elements({"html", "body", "b"}),
       Chain({"html", "body", "i"}), nullptr},
      {"HTML again after </p> in svg", AfterSvgEndP(false), AfterSvgEndP(true),
       "foreign-content-p-br-end-tags", "<svg></p><foo>"},
      {"HTML again without </p> in svg is a fault", AfterSvgEndP(false), AfterSvgEndP(true),
       nullptr, "<svg><p><foo>"},
  };
  for (const RuleCase& c : cases) {
    const Outcome outcome = CompareSequences(c.input, c.ours, c.gumbo);
    if (c.explained_by == nullptr) {
      EXPECT_FALSE(outcome.unexplained.empty()) << c.what;
    } else {
      EXPECT_EQ(outcome.unexplained, "") << c.what;
      EXPECT_NE(std::find(outcome.explained_by.begin(), outcome.explained_by.end(),
                          std::string_view(c.explained_by)),
                outcome.explained_by.end())
          << c.what;
    }
  }
}

TEST(GumboDiffTest, DeepGumboTreeIsExplainedByTheDepthCap) {
  std::vector<ElementRecord> gumbo = Chain({"html", "body"});
  for (int i = 0; i < 600; ++i) {
    gumbo.push_back(Html("div"));
    gumbo.back().depth = gumbo.size();
    gumbo.back().parent = gumbo.size() - 2;
  }
  std::vector<ElementRecord> ours = Elements({"html", "body"});
  ours.resize(gumbo.size(), Html("div"));
  ours.push_back(Html("p"));
  gumbo.push_back(Html("span"));
  const Outcome outcome = CompareSequences("", ours, gumbo);
  EXPECT_EQ(outcome.unexplained, "");
  EXPECT_EQ(outcome.explained_by, std::vector<std::string_view>{"depth-cap"});
}

// --- The inputs ------------------------------------------------------------------------------

// The #data inputs of one tree-construction file (the final newline is not part of the input).
std::vector<std::string> DataInputs(const std::filesystem::path& file) {
  std::vector<std::string> inputs;
  std::istringstream in(test_files::ReadFile(file));
  std::string line;
  bool in_data = false;
  while (std::getline(in, line)) {
    if (line == "#data") {
      inputs.emplace_back();
      in_data = true;
    } else if (in_data && line.size() > 1 && line[0] == '#' &&
               (line == "#errors" || line == "#new-errors" || line == "#document" ||
                line == "#document-fragment" || line == "#script-on" || line == "#script-off")) {
      in_data = false;
      if (!inputs.back().empty()) inputs.back().pop_back();
    } else if (in_data) {
      inputs.back() += line + "\n";
    }
  }
  return inputs;
}

TEST(GumboDiffTest, Html5libTreeConstructionInputs) {
  const std::filesystem::path folder = std::filesystem::path(HTML5LIB_DATA) / "tree-construction";
  if (!std::filesystem::is_directory(folder)) {
    SKIP_FOR_MISSING_DATA("html5lib tree-construction data not found at " << folder);
  }
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".dat") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_FALSE(files.empty()) << "no .dat files in " << folder;
  RuleTally tally;
  int cases = 0;
  for (const auto& file : files) {
    const std::vector<std::string> inputs = DataInputs(file);
    for (std::size_t n = 0; n < inputs.size(); ++n) {
      ++cases;
      const Outcome outcome = CompareEngines(inputs[n]);
      tally.Add(outcome);
      EXPECT_EQ(outcome.unexplained, "")
          << file.filename().string() << "#" << n + 1 << ": " << AbbreviatedInput(inputs[n]);
    }
  }
  EXPECT_GT(cases, 1000);
}

TEST(GumboDiffTest, RealPages) {
  const std::vector<test_data::RealPage> pages = test_data::RealPages();
  if (pages.empty()) SKIP_FOR_MISSING_DATA(test_data::NoRealPages());
  RuleTally tally;
  for (const test_data::RealPage& page : pages) {
    const Outcome outcome = CompareEngines(page.Text());
    tally.Add(outcome);
    EXPECT_EQ(outcome.unexplained, "") << page.name;
  }
}

TEST(GumboDiffTest, AdversarialShapesAtSmallSizes) {
  RuleTally tally;
  // 700 passes our depth cap of 512 for the nesting shapes.
  for (const std::size_t n : {1, 5, 40, 700}) {
    for (const oracle::AdversarialShape& shape : oracle::AdversarialShapes()) {
      const Outcome outcome = CompareEngines(shape.build(n));
      tally.Add(outcome);
      EXPECT_EQ(outcome.unexplained, "") << shape.name << " n=" << n;
    }
  }
}

// A small page of the large benchmark page's kinds of blocks, with the same mistakes: unclosed
// <p>, <li>, <td> and <option>, misnested <b><i></b></i>, stray </div>, scripts holding markup.
std::string PortalPage(int blocks) {
  std::uint32_t state = 12345;
  auto next = [&state](std::uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % n;
  };
  std::string page =
      "<!DOCTYPE html><html lang=ja><head><meta charset=utf-8><title>ページ &amp; portal</title>"
      "<link rel=stylesheet href=/s.css><style>p:before{content:\"<p>\"}</style>"
      "<script>var s = '<div>' + (a < b) + '</di' + 'v>';</script></head><body>";
  for (int b = 0; b < blocks; ++b) {
    const std::string k = std::to_string(next(1000));
    switch (next(8)) {
      case 0:
        page += "<ul class=nav><li><a href=p" + k + ".html>日本語</a><li><a href=#s" + k +
                ">frag</a></li><li><a href=//cdn.example.net/" + k + ".js>cdn</a></ul>";
        break;
      case 1:
        page += "<div class=article><h2><a href=https://www.example.com/" + k +
                ">Ελληνικά</a></h2><p>text <b>bold <i>both</b> italic</i> &copy; &#x4e2d;<p>"
                "unclosed <a href=/cgi-bin/q.cgi?w=" +
                k + "&amp;p=1>cgi</a></div>";
        break;
      case 2:
        page += "<table border=0><thead><tr><th>a<th>b</thead><tbody><tr><td>" + k +
                "<td><a href=../d/x.htm>x</a></tr><tr><td><img src=/i/" + k + ".png alt=i><td>" +
                k + "</table>";
        break;
      case 3:
        page += "<form action=/search.cgi method=get><input name=q value=" + k +
                "><select name=s><option value=1>one<option value=2>two</select><textarea>"
                "<b>not markup</b></textarea><button type=submit>go</button></form>";
        break;
      case 4:
        page +=
            "<!-- comment <div> --><script>document.write('<a href=\"/w\">' + x + '<\\/a>');"
            "</script><style>.c > a { color: red }</style>";
        break;
      case 5:
        page +=
            "</div><ol><li>one <span class=s>" + k + "</span><li>two<br><dl><dt>t<dd>d</dl></ol>";
        break;
      case 6:
        page += "<ul class=cards><li class=c><div class=w><div class=m><a href=p" + k +
                ".html><img src=t" + k +
                ".webp></a></div><div class=b><span class=t><a href=#x>t</a></span><i "
                "class=s></i></div></div></li></ul>";
        break;
      default:
        page += "<iframe src=/frames/" + k + ".html></iframe><p>naïve café 😀 <em>em</em>";
        break;
    }
  }
  return page + "<div id=footer>&copy; 2026</div></body></html>";
}

TEST(GumboDiffTest, GeneratedPortalPages) {
  RuleTally tally;
  for (const int blocks : {1, 30, 400}) {
    const Outcome outcome = CompareEngines(PortalPage(blocks));
    tally.Add(outcome);
    EXPECT_EQ(outcome.unexplained, "") << blocks << " blocks";
  }
}

}  // namespace
}  // namespace htmldoc
