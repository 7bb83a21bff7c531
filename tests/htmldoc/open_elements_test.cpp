// The stack of open elements against a plain vector of elements on which the HTML Standard's
// questions are answered by walking down from the current node, as the Standard words them. Each
// row is a script of pushes, pops, removals and the adoption agency's rewrites; after every step
// each question the tree builder asks must get the model's answer. The rows aim at the
// tombstones: removals at slots 0, 1 and 2, adjacent ones, pops through them, compaction.
#include "htmldoc/treebuilder/open_elements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "htmldoc/dom/tree.h"
#include "htmldoc/treebuilder/element_tables.h"
#include "script_rows.h"
#include "textutil/ascii.h"

namespace {

using htmldoc::Namespace;
using htmldoc::NodeId;
using htmldoc::Tree;
using htmldoc::detail::OpenElements;

// Check turns the model's -1 into this value, so a search that finds nothing compares equal on
// both sides.
constexpr std::uint32_t kNone = OpenElements::kNone;

// One element of the model. Entries that share a name are told apart by `node`, which Push fills
// in once the element exists and Rewrite replaces for a clone.
struct Item {
  NodeId node;
  Namespace ns;
  std::string name;  // the local name ("foreignObject")
};

bool In(std::initializer_list<std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The namespace has to match as well as the name: an SVG title is not an HTML title, though both
// are called "title".
bool IsHtml(const Item& e, std::initializer_list<std::string_view> names) {
  return e.ns == Namespace::html && In(names, e.name);
}

// https://html.spec.whatwg.org/multipage/parsing.html#has-an-element-in-scope
bool IsScopeBoundary(const Item& e) {
  switch (e.ns) {
    case Namespace::html:
      return In({"applet", "caption", "html", "table", "td", "th", "marquee", "object", "template",
                 "select"},
                e.name);
    case Namespace::mathml:
      return In({"mi", "mo", "mn", "ms", "mtext", "annotation-xml"}, e.name);
    case Namespace::svg:
      return In({"foreignObject", "desc", "title"}, e.name);
  }
  // Each case above returns, so only a namespace outside the three gets here.
  return false;
}

// https://html.spec.whatwg.org/multipage/parsing.html#special, for the names the rows use.
bool IsSpecial(const Item& e) {
  // Scope boundaries are special too, which is how foreign elements such as mi or desc get in; the
  // list itself adds HTML names only.
  return IsScopeBoundary(e) || IsHtml(e, {"address", "body", "button", "div", "form", "head", "li",
                                          "ol", "p", "select", "tbody", "title", "tr", "ul"});
}

// The names the two functions above classify; a row using another one would test the model.
bool IsClassified(const Item& e) {
  // An unlisted name would silently pass for an ordinary element in the model, so names known to
  // be ordinary are listed below and Push refuses the rest.
  if (IsSpecial(e)) return true;
  if (e.ns == Namespace::html) return In({"a", "b", "i", "span"}, e.name);
  return In({"svg", "math", "g"}, e.name);
}

// list_item and button add names to the boundaries of plain; table has a shorter set of its own.
enum class Scope { plain, list_item, button, table };

// https://html.spec.whatwg.org/multipage/parsing.html#has-an-element-in-the-specific-scope
bool ModelHasInScope(const std::vector<Item>& stack, std::string_view target, Scope scope) {
  for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
    // The target is tested before the boundary, so an element that is itself a boundary can be
    // found: with a table as the current node, "table" is in scope.
    if (IsHtml(*it, {target})) return true;
    bool boundary = false;
    switch (scope) {
      case Scope::plain:
        boundary = IsScopeBoundary(*it);
        break;
      case Scope::list_item:
        boundary = IsScopeBoundary(*it) || IsHtml(*it, {"ol", "ul"});
        break;
      case Scope::button:
        // With html body p button, p is in plain scope, but the button hides it from button scope.
        boundary = IsScopeBoundary(*it) || IsHtml(*it, {"button"});
        break;
      case Scope::table:
        // Cells do not stop this search. With html table tbody tr td, the td hides the table from
        // plain scope, while table scope walks past it and finds the table.
        boundary = IsHtml(*it, {"html", "table", "template"});
        break;
    }
    if (boundary) return false;
  }
  // Reached when the stack is empty or its html element was removed; otherwise html ends the walk
  // in each scope.
  return false;
}

// The steps of a script (see script_rows.h):
//   div, svg:svg, math:mi    push an element (foreign ones are keyed by their lower-case name)
//   pop                      pop the current node
//   popto:p                  pop up to and including the topmost HTML p
//   rm:2                     remove the element at position 2 (0 is the bottom)
//   slots:9                  expect 9 slots, tombstones included (none left after compaction)
//   rw:2-4:3,4,2'            the adoption agency's rewrite of positions 2 to 4 into the
//                            elements at 3, 4 and a clone of 2 (a new element, same entry)
// The names each step asks about.
constexpr std::string_view kTargets[] = {
    "html", "head", "body", "template", "table", "tbody", "tr",   "td",    "p",     "li",
    "ol",   "ul",   "div",  "button",   "b",     "a",     "form", "title", "select"};

// Each step changes open_ and model_ alike, and Check compares them. An index into model_ is a
// position, which counts elements only; an index into open_ is a slot, which counts tombstones
// too. LiveSlots maps the first to the second.
class OpenElementsTest : public testing::TestWithParam<script_rows::Row> {
 protected:
  void Step(std::string_view step);
  void Push(std::string_view token);
  void Rewrite(std::string_view spec);
  void Check();
  // The slots that hold an element, from the bottom.
  std::vector<std::uint32_t> LiveSlots() const;
  std::string Dump() const;

  Tree tree_;
  // Initialised from tree_, which must therefore stay declared before it.
  OpenElements open_{tree_};
  std::vector<Item> model_;
  // Every element created, clones included. Those that leave the stack stay listed, so Check can
  // see that their flag was cleared.
  std::vector<NodeId> made_;
  // The lower-case keys of the foreign elements pushed so far, each once. They outlive their
  // elements, so a search for one that is gone is tested as well.
  std::vector<std::string> foreign_keys_;
};

std::vector<std::uint32_t> OpenElementsTest::LiveSlots() const {
  // The index in this list is the position. If html body div p has a tombstone in slot 2 between
  // body and the next element, the list is 0, 1, 3 and so on, and position 2 is slot 3.
  std::vector<std::uint32_t> live;
  for (std::uint32_t s = 0; s < open_.size(); ++s) {
    if (open_.entry(s).node != htmldoc::kNoNode) live.push_back(s);
  }
  return live;
}

std::string OpenElementsTest::Dump() const {
  std::string text = "model:";
  for (const Item& e : model_) text += " " + e.name;
  text += "\nslots:";
  // Tombstones print as "_", so a stack that has drifted from the model can be read off by
  // comparing the two lines.
  for (std::uint32_t s = 0; s < open_.size(); ++s) {
    const NodeId node = open_.entry(s).node;
    text += node == htmldoc::kNoNode ? std::string(" _")
                                     : " " + std::string(tree_.element(node).local_name());
  }
  return text;
}

void OpenElementsTest::Push(std::string_view token) {
  Item item{htmldoc::kNoNode, Namespace::html, std::string(token)};
  if (const auto colon = token.find(':'); colon != std::string_view::npos) {
    // Any prefix other than svg means MathML.
    item.ns = token.substr(0, colon) == "svg" ? Namespace::svg : Namespace::mathml;
    item.name = std::string(token.substr(colon + 1));
  }
  // Checked before anything is created or pushed, so a refused token leaves both stacks as they
  // were.
  ASSERT_TRUE(IsClassified(item)) << "the model does not classify " << token;
  const htmldoc::NameId name = tree_.InternName(item.name);
  item.node = tree_.CreateElement(item.ns, name, 0);
  // For svg:foreignObject the element keeps the name foreignObject, while its stack entry is keyed
  // by foreignobject.
  const std::string key =
      item.ns == Namespace::html ? item.name : textutil::AsciiLowercase(item.name);
  if (item.ns != Namespace::html &&
      std::find(foreign_keys_.begin(), foreign_keys_.end(), key) == foreign_keys_.end()) {
    foreign_keys_.push_back(key);
  }
  // The key is the lower-case name, but the kinds are worked out from the name as spelled. model_
  // has not grown yet, so the first element pushed is numbered 1.
  open_.Push({item.node, tree_.InternName(key), 0, 0, htmldoc::detail::StackKindsOf(item.ns, name),
              static_cast<std::uint16_t>(model_.size() + 1), 0});
  made_.push_back(item.node);
  model_.push_back(item);
}

void OpenElementsTest::Rewrite(std::string_view spec) {
  const auto dash = spec.find('-');
  const auto colon = spec.find(':');
  const int first = script_rows::ToInt(spec.substr(0, dash));
  // In "2-43:43,2'" the dash is at 1 and the colon at 4, so two characters are taken: "43".
  const int last = script_rows::ToInt(spec.substr(dash + 1, colon - dash - 1));
  const std::vector<std::uint32_t> live = LiveSlots();
  std::vector<OpenElements::Entry> entries;
  std::vector<Item> items;
  std::string_view list = spec.substr(colon + 1);
  while (!list.empty()) {
    // The last item has no comma after it; npos is then cut down to the length, and the whole rest
    // is taken.
    const auto comma = std::min(list.find(','), list.size());
    std::string_view position = list.substr(0, comma);
    const bool clone = position.back() == '\'';
    if (clone) position.remove_suffix(1);
    const int from = script_rows::ToInt(position);
    // Only elements of the range may be listed, since one from outside it would end up on the
    // stack twice. Those left out are dropped.
    ASSERT_TRUE(from >= first && from <= last) << spec;
    // Entries and items are copied from the old stacks, which stay unchanged until the list is
    // read, so each position keeps its meaning throughout.
    OpenElements::Entry entry = open_.entry(live[from]);
    Item item = model_[from];
    if (clone) {
      // The clone is a new node in both stacks; everything else in the entry and the item carries
      // over.
      item.node = entry.node = tree_.CloneElement(entry.node);
      made_.push_back(item.node);
    }
    entries.push_back(entry);
    items.push_back(item);
    // After the last item comma equals the length, and skipping one character more would run past
    // the end.
    list.remove_prefix(std::min(comma + 1, list.size()));
  }
  open_.Rewrite(live[first], live[last], entries);
  // The range includes `last`, whereas erase stops before its end, hence the + 1. From html body b
  // i div, "2-4:3,4,2'" gives html body i div and the clone of b.
  model_.erase(model_.begin() + first, model_.begin() + last + 1);
  model_.insert(model_.begin() + first, items.begin(), items.end());
}

void OpenElementsTest::Step(std::string_view step) {
  if (step == "pop") {
    open_.Pop();
    model_.pop_back();
  } else if (step.starts_with("popto:")) {
    const std::string_view name = step.substr(6);
    const std::uint32_t slot = open_.TopmostHtml(tree_.InternName(name));
    // Stops before either stack is popped if the name is not there; the model's loop below relies
    // on finding it.
    ASSERT_NE(slot, kNone) << step;
    open_.PopTo(slot);
    while (!IsHtml(model_.back(), {name})) model_.pop_back();
    model_.pop_back();
  } else if (step.starts_with("rm:")) {
    const int position = script_rows::ToInt(step.substr(3));
    // The slots are looked up afresh for each removal, because earlier steps may have left
    // tombstones or compacted the stack.
    open_.Remove(LiveSlots()[position]);
    model_.erase(model_.begin() + position);
  } else if (step.starts_with("slots:")) {
    EXPECT_EQ(open_.size(), static_cast<std::uint32_t>(script_rows::ToInt(step.substr(6))));
  } else if (step.starts_with("rw:")) {
    Rewrite(step.substr(3));
  } else {
    // A misspelt step also lands here and fails as a name the model does not classify.
    Push(step);
  }
}

void OpenElementsTest::Check() {
  const std::vector<std::uint32_t> live = LiveSlots();
  // These assertions come first and end the check on failure: the code below uses model positions
  // as indexes into `live`.
  ASSERT_EQ(live.size(), model_.size());
  ASSERT_EQ(open_.empty(), model_.empty());
  for (std::size_t i = 0; i < live.size(); ++i) {
    ASSERT_EQ(open_.at(live[i]), model_[i].node) << "position " << i;
  }
  const auto slot_of = [&](std::ptrdiff_t position) {
    return position < 0 ? kNone : live[position];
  };
  // The topmost position whose element matches, or -1.
  const auto topmost = [&](auto matches) {
    // The index is signed so that the loop can end below 0.
    for (std::ptrdiff_t i = std::ssize(model_) - 1; i >= 0; --i) {
      if (matches(model_[i])) return i;
    }
    return std::ptrdiff_t{-1};
  };
  const auto size = static_cast<std::ptrdiff_t>(model_.size());
  if (!model_.empty()) {
    EXPECT_EQ(open_.current(), model_.back().node);
    EXPECT_EQ(open_.top().node, model_.back().node);
    // Slot 0 is asked for by number, not through `live`. The loop above would accept a tombstone
    // there; this does not, and neither does the test of slot 1 below.
    EXPECT_EQ(open_.at(0), model_[0].node) << "the first element";
  }
  if (model_.size() >= 2) {
    EXPECT_EQ(open_.at(1), model_[1].node) << "the second element";
  }
  // Below has to step over tombstones: with one in slot 3, the element below slot 4 is in slot 2.
  for (std::size_t i = 1; i < live.size(); ++i) EXPECT_EQ(open_.Below(live[i]), live[i - 1]);

  for (const std::string_view target : kTargets) {
    const htmldoc::NameId name = tree_.InternName(target);
    EXPECT_EQ(open_.HasInScope(name), ModelHasInScope(model_, target, Scope::plain)) << target;
    EXPECT_EQ(open_.HasInListItemScope(name), ModelHasInScope(model_, target, Scope::list_item))
        << target;
    EXPECT_EQ(open_.HasInButtonScope(name), ModelHasInScope(model_, target, Scope::button))
        << target;
    EXPECT_EQ(open_.HasInTableScope(name), ModelHasInScope(model_, target, Scope::table)) << target;
    // A foreign element of the same name must not answer: once the HTML title is popped, an
    // svg:title on the stack still leaves this at kNone.
    EXPECT_EQ(open_.TopmostHtml(name),
              slot_of(topmost([&](const Item& e) { return IsHtml(e, {target}); })))
        << target;
  }
  for (const std::string& key : foreign_keys_) {
    // The namespace test only excludes HTML, so SVG and MathML elements share their keys.
    EXPECT_EQ(open_.TopmostForeign(tree_.InternName(key)), slot_of(topmost([&](const Item& e) {
                return e.ns != Namespace::html && textutil::AsciiLowercase(e.name) == key;
              })))
        << key;
  }
  // With html body li div the topmost special element is the div, but this search passes over it
  // and gives the li.
  const auto special_but_address_div_p = [](const Item& e) {
    return IsSpecial(e) && !IsHtml(e, {"address", "div", "p"});
  };
  const auto html = [](const Item& e) { return e.ns == Namespace::html; };
  EXPECT_EQ(open_.Topmost(htmldoc::detail::kSpecial), slot_of(topmost(IsSpecial)));
  EXPECT_EQ(open_.Topmost(htmldoc::detail::kSpecialButAddressDivP),
            slot_of(topmost(special_but_address_div_p)));
  EXPECT_EQ(open_.Topmost(htmldoc::detail::kHtmlElement), slot_of(topmost(html)));

  for (std::ptrdiff_t i = 0; i < size; ++i) {
    const Item& e = model_[i];
    // In scope: no boundary above it (it may be one itself).
    const bool in_scope = topmost(IsScopeBoundary) <= i;
    // With html table td p the topmost boundary is the td at position 2, so positions 2 and 3 are
    // in scope and 0 and 1 are not. With no boundary left, topmost gives -1 and every position is
    // in scope.
    EXPECT_EQ(open_.IsSlotInScope(live[i]), in_scope) << "position " << i;
    // The furthest block's search: the lowest special element above.
    std::ptrdiff_t above = -1;
    for (std::ptrdiff_t j = i + 1; j < size && above < 0; ++j) {
      if (IsSpecial(model_[j])) above = j;
    }
    // The search goes upwards and takes the nearest match: from the b in b i div p it gives the
    // div, not the p.
    EXPECT_EQ(open_.NextAbove(htmldoc::detail::kSpecial, live[i]), slot_of(above))
        << "position " << i;
    if (e.ns == Namespace::html) {
      // The name alone is not enough here: in a chain of divs each node must lead to its own slot.
      EXPECT_EQ(open_.SlotOfHtml(e.node, tree_.InternName(e.name)), live[i]) << "position " << i;
    }
  }
  for (const NodeId node : made_) {
    const bool on_model =
        std::any_of(model_.begin(), model_.end(), [node](const Item& e) { return e.node == node; });
    // The flag must follow each way on and off the stack: pops, removals, and rewrites, where a
    // cloned original loses it and the clone gains it.
    EXPECT_EQ(tree_.HasFlag(node, htmldoc::kInOpenElements), on_model) << "node " << node;
  }
}

// googletest builds a new fixture for each row, so each script starts with an empty tree and an
// empty stack.
TEST_P(OpenElementsTest, MatchesModel) {
  script_rows::RunScript(
      GetParam().script, [this](std::string_view step) { Step(step); }, [this] { Check(); },
      [this] { return Dump(); });
}

// Positions are those at the time of the step: in html body div p b i, "rm:3 rm:3" removes the p
// and then the b, which has moved down to 3. In many_tombstones_compact, 43 elements keep 43 slots
// after 31 removals, and the 32nd brings them down to the 11 still live.
constexpr script_rows::Row kRows[] = {
    {"document_outline", "html head pop body div p b pop pop pop pop pop"},
    // The head leaving slot 1 from below a template (the fuzz find): slot 1 is read as the
    // second element.
    {"remove_slot_1_then_push", "html head template rm:1 div p"},
    {"remove_slot_1_then_pop_all", "html head template div rm:1 pop pop pop"},
    {"remove_slot_0_then_push", "html body div rm:0 p"},
    {"remove_slot_2_then_push", "html body div p rm:2 span"},
    {"remove_slots_1_and_2", "html head template div p rm:2 rm:1 b"},
    {"remove_adjacent_then_push", "html body div p b i rm:3 rm:3 span"},
    {"remove_several_then_pop_through_them", "html body div p b i span rm:2 rm:3 pop pop pop p"},
    {"remove_top", "html body p rm:2 div"},
    {"remove_below_top_then_remove_top", "html body div p b rm:3 rm:3 i"},
    {"remove_from_a_chain_of_one_name", "html body div div div rm:3 pop div rm:2"},
    {"remove_target_leaves_scope", "html body p div rm:2 p"},
    {"remove_boundary_opens_scope", "html body p object div rm:3 table span rm:4 pop"},
    {"remove_list_boundary", "html body li ol li rm:3 ul li rm:2"},
    {"remove_button", "html body p button span rm:3 button pop"},
    {"many_tombstones_compact",
     "html body div*40 p rm:2*31 slots:43 rm:2 slots:11 rm:2*2 span pop"},
    {"compact_then_remove_slot_1", "html body div*40 rm:3*32 rm:1 p"},
    {"button_scope", "html body p button p pop pop"},
    {"list_item_scope", "html body ul li div li ol li popto:ol li"},
    {"table_scope", "html body p table tbody tr td p popto:table"},
    {"template_in_table", "html body table tbody tr template tr td template rm:6 pop"},
    {"select_in_table", "html body table tbody tr td select popto:td"},
    {"foreign_boundaries", "html body p svg:svg svg:foreignObject p svg:title rm:5 rm:3 pop"},
    {"foreign_title_is_not_html_title", "html head title pop body svg:svg svg:title svg:g"},
    {"math_boundaries", "html body li math:math math:mi math:annotation-xml p rm:4 rm:3"},
    {"html_scope_boundaries", "html body p marquee applet b rm:3 rm:3"},
    {"popto_through_tombstones", "html body div p b div i rm:3 rm:4 popto:div"},
    {"rewrite_reorders_and_clones", "html body b i div rw:2-4:3,4,2' span"},
    {"rewrite_drops", "html body div b p i div rw:3-6:6,3' pop pop b"},
    {"rewrite_over_a_tombstone", "html body b div i p rm:4 rw:2-4:3,4,2' pop"},
    {"rewrite_then_remove_its_tombstone_neighbour", "html body div b p i div rw:3-6:6,3' rm:2"},
    {"rewrite_drops_many_compact", "html body b div*40 p rw:2-43:43,2' slots:4 div"},
};

INSTANTIATE_TEST_SUITE_P(Rows, OpenElementsTest, testing::ValuesIn(kRows), script_rows::RowName);

}  // namespace
