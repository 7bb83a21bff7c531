// The list of active formatting elements against a plain vector of elements and markers on which
// the HTML Standard's steps run as written. Each row is a script of pushes (with the Noah's Ark
// clause), markers, clears, removals, replacements and the adoption agency's insertions at a
// bookmark; after every step the list, the lookups after the last marker and the elements' flags
// must match the model. Rows with more than eight entries of one name reach the keyed chains.
#include "htmldoc/treebuilder/formatting_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "htmldoc/dom/tree.h"
#include "script_rows.h"

namespace {

using htmldoc::kNoNode;
using htmldoc::NodeId;
using htmldoc::Tree;
using htmldoc::detail::FormattingList;

constexpr std::uint32_t kNone = FormattingList::kNone;

constexpr std::string_view kFormattingNames[] = {"a",      "b",      "big",  "code", "em",
                                                 "font",   "i",      "nobr", "s",    "small",
                                                 "strike", "strong", "tt",   "u"};

// The steps of a script (see script_rows.h):
//   b, a[href=u,id=v]  push an element with those attributes, in that order
//   |                  push a marker
//   clear              clear the list up to the last marker
//   rm:2               remove the entry at position 2 (0 is the first)
//   replace:2          put a clone of the element at position 2 in its place
//   ins:2:b[x=1]       a bookmark after position 2 turned into a new element
//   aa:0:2             the adoption agency's step: a bookmark after position 0, moved after
//                      position 2, the element at 0 removed, a clone of it put at the bookmark
class FormattingListTest : public testing::TestWithParam<script_rows::Row> {
 protected:
  void Step(std::string_view step);
  NodeId Make(std::string_view token);
  // https://html.spec.whatwg.org/multipage/parsing.html#push-onto-the-list-of-active-formatting-elements
  void Push(NodeId element);
  void Check();
  // The list's entries, first to last.
  std::vector<std::uint32_t> Entries() const;
  // Same tag name, namespace and attributes, in any order.
  bool Equal(NodeId a, NodeId b) const;
  NodeId Clone(NodeId original) {
    made_.push_back(tree_.CloneElement(original));
    return made_.back();
  }
  std::string Dump() const;

  Tree tree_;
  FormattingList list_{tree_};
  std::vector<NodeId> model_;  // kNoNode for a marker
  std::vector<NodeId> made_;
};

std::vector<std::uint32_t> FormattingListTest::Entries() const {
  std::vector<std::uint32_t> entries;
  for (std::uint32_t e = list_.last(); e != kNone && entries.size() <= model_.size();
       e = list_.previous(e)) {
    entries.push_back(e);
  }
  std::reverse(entries.begin(), entries.end());
  return entries;
}

std::string FormattingListTest::Dump() const {
  std::string text = "model:";
  for (const NodeId node : model_) {
    if (node == kNoNode) {
      text += " |";
      continue;
    }
    const htmldoc::Element& e = tree_.element(node);
    text += " " + std::string(e.local_name());
    for (std::size_t i = 0; i < e.attribute_count(); ++i) {
      text += (i == 0 ? "[" : ",") + std::string(e.attribute(i).name) + "=" +
              std::string(e.attribute(i).value);
    }
    if (e.attribute_count() > 0) text += "]";
  }
  return text;
}

bool FormattingListTest::Equal(NodeId a, NodeId b) const {
  const auto describe = [this](NodeId node) {
    const htmldoc::Element& e = tree_.element(node);
    std::vector<std::pair<std::string, std::string>> attributes;
    for (std::size_t i = 0; i < e.attribute_count(); ++i) {
      attributes.emplace_back(e.attribute(i).name, e.attribute(i).value);
    }
    std::sort(attributes.begin(), attributes.end());
    return std::make_pair(std::string(e.local_name()), attributes);
  };
  return tree_.element(a).ns() == tree_.element(b).ns() && describe(a) == describe(b);
}

NodeId FormattingListTest::Make(std::string_view token) {
  const auto bracket = std::min(token.find('['), token.size());
  std::vector<std::pair<std::string, std::string>> attributes;
  if (bracket < token.size()) {
    std::istringstream list{std::string(token.substr(bracket + 1))};  // "x=1,y=2]"
    for (std::string pair; std::getline(list, pair, ',');) {
      if (pair.back() == ']') pair.pop_back();
      const auto equals = pair.find('=');
      attributes.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    }
  }
  const NodeId node =
      tree_.CreateElement(htmldoc::Namespace::html, tree_.InternName(token.substr(0, bracket)),
                          static_cast<std::uint32_t>(attributes.size()));
  for (std::size_t i = 0; i < attributes.size(); ++i) {
    tree_.SetAttribute(node, static_cast<std::uint32_t>(i), tree_.InternName(attributes[i].first),
                       htmldoc::AttributeNamespace::none, attributes[i].second);
  }
  made_.push_back(node);
  return node;
}

void FormattingListTest::Push(NodeId element) {
  const auto marker = std::find(model_.rbegin(), model_.rend(), kNoNode);
  std::vector<std::size_t> equal;
  for (auto it = marker.base(); it != model_.end(); ++it) {
    if (Equal(*it, element)) equal.push_back(static_cast<std::size_t>(it - model_.begin()));
  }
  // More than three would make "the earliest such element" read two ways; no row gets there.
  ASSERT_LE(equal.size(), 3u);
  if (equal.size() == 3) model_.erase(model_.begin() + static_cast<std::ptrdiff_t>(equal[0]));
  model_.push_back(element);
  list_.Push(element);
}

void FormattingListTest::Step(std::string_view step) {
  const std::vector<std::uint32_t> entries = Entries();
  const auto position = [&](std::string_view text) {
    return static_cast<std::size_t>(script_rows::ToInt(text.substr(0, text.find(':'))));
  };
  if (step == "|") {
    list_.PushMarker();
    model_.push_back(kNoNode);
  } else if (step == "clear") {
    list_.ClearToLastMarker();
    const auto marker = std::find(model_.rbegin(), model_.rend(), kNoNode);
    model_.erase(marker == model_.rend() ? model_.begin() : std::prev(marker.base()), model_.end());
  } else if (step.starts_with("rm:")) {
    const std::size_t at = position(step.substr(3));
    list_.Remove(entries[at]);
    model_.erase(model_.begin() + static_cast<std::ptrdiff_t>(at));
  } else if (step.starts_with("replace:")) {
    const std::size_t at = position(step.substr(8));
    model_[at] = Clone(model_[at]);
    list_.ReplaceElement(entries[at], model_[at]);
  } else if (step.starts_with("ins:")) {
    const std::string_view rest = step.substr(4);
    const std::size_t at = position(rest);
    const NodeId element = Make(rest.substr(rest.find(':') + 1));
    list_.ReplaceBookmark(list_.InsertBookmarkAfter(entries[at]), element);
    model_.insert(model_.begin() + static_cast<std::ptrdiff_t>(at + 1), element);
  } else if (step.starts_with("aa:")) {
    const std::string_view rest = step.substr(3);
    const std::size_t formatting = position(rest);
    const std::size_t node = position(rest.substr(rest.find(':') + 1));
    const NodeId formatting_element = model_[formatting];
    const std::uint32_t bookmark = list_.InsertBookmarkAfter(entries[formatting]);
    if (node != formatting) list_.MoveBookmarkAfter(bookmark, entries[node]);
    list_.Remove(entries[formatting]);
    const NodeId clone = Clone(formatting_element);
    list_.ReplaceBookmark(bookmark, clone);
    model_.insert(model_.begin() + static_cast<std::ptrdiff_t>(node + 1), clone);
    model_.erase(std::find(model_.begin(), model_.end(), formatting_element));
  } else {
    Push(Make(step));
  }
}

void FormattingListTest::Check() {
  const std::vector<std::uint32_t> entries = Entries();
  ASSERT_EQ(entries.size(), model_.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (model_[i] == kNoNode) {
      EXPECT_TRUE(list_.IsMarker(entries[i])) << "position " << i;
    } else {
      EXPECT_EQ(list_.element(entries[i]), model_[i]) << "position " << i;
      EXPECT_EQ(list_.EntryOf(model_[i]), entries[i]) << "position " << i;
    }
    const std::uint32_t next = i + 1 < entries.size() ? entries[i + 1] : kNone;
    EXPECT_EQ(list_.next(entries[i]), next) << "position " << i;
  }
  // After the last marker, the last element of each name.
  for (const std::string_view name : kFormattingNames) {
    std::uint32_t expected = kNone;
    for (std::size_t i = model_.size(); i-- > 0 && model_[i] != kNoNode;) {
      if (tree_.element(model_[i]).local_name() == name) {
        expected = entries[i];
        break;
      }
    }
    EXPECT_EQ(list_.LastNamed(tree_.InternName(name)), expected) << name;
  }
  for (const NodeId node : made_) {
    const bool in_model = std::find(model_.begin(), model_.end(), node) != model_.end();
    EXPECT_EQ(tree_.HasFlag(node, htmldoc::kInFormattingList), in_model) << "node " << node;
  }
}

TEST_P(FormattingListTest, MatchesModel) {
  script_rows::RunScript(
      GetParam().script, [this](std::string_view step) { Step(step); }, [this] { Check(); },
      [this] { return Dump(); });
}

// Eight entries of b, each with its own attribute n: the ninth b makes the list key b's entries.
#define EIGHT_B "b[n=1] b[n=2] b[n=3] b[n=4] b[n=5] b[n=6] b[n=7] b[n=8] "

constexpr script_rows::Row kRows[] = {
    {"fourth_equal_removes_the_first", "b*5"},
    {"attributes_in_other_order", "a[href=u,id=v] a[id=v,href=u] a[href=u,id=v] a[id=v,href=u]"},
    {"different_values", "b[x=1] b[x=2] b[x=1] b[x=1] b[x=2] b[x=1]"},
    {"different_attribute_counts", "a[href=u] a[href=u] a[href=u,id=v] a a[href=u] a[href=u]"},
    {"empty_value_is_an_attribute", "b[x=] b[x=] b[x=] b b[x=]"},
    {"same_attribute_other_name", "b[x=1] b[x=1] b[x=1] i[x=1] u[x=1] b[y=1] b[x=1]"},
    {"other_names_between", "b i b u b b"},
    {"marker_hides_earlier_equals", "b b b | b b b b"},
    {"clear_restores_the_stretch_before_the_marker", "b b | i i i b clear b b"},
    {"clear_without_a_marker", "b i clear b*4"},
    {"nested_markers", "a | b | i clear i clear b a"},
    {"remove_then_push", "b b b rm:1 b b"},
    {"remove_all_then_push", "b i b rm:0 rm:0 rm:0 b*4"},
    {"remove_before_a_marker", "b b b | i rm:0 clear b b"},
    {"remove_marker_stretch_then_clear", "b | i i rm:2 i clear i"},
    {"replace_then_push", "b b b replace:0 b replace:2 b"},
    {"replace_before_a_marker", "b b | i replace:1 clear b b"},
    {"insert_before_equal_elements", "i b b ins:0:b b"},
    {"insert_after_a_marker", "b | i i ins:2:b b b b"},
    {"adoption_step_moves_the_clone", "a b i aa:0:2 a a a"},
    {"adoption_step_in_place", "b b i aa:1:1 b b"},
    {"adoption_step_after_a_marker", "b | a i aa:2:3 clear b b"},
    {"keyed_fourth_equal", EIGHT_B "b[n=1] b[n=1] b[n=1]"},
    {"keyed_attributes_in_other_order", EIGHT_B "b[x=1,y=2] b[y=2,x=1] b[x=1,y=2] b[y=2,x=1]"},
    {"keyed_remove_then_push", EIGHT_B "b[n=1] b[n=1] rm:8 b[n=1] b[n=1]"},
    {"keyed_insert_in_the_middle", "i " EIGHT_B "b[n=9] ins:0:b[n=5] b[n=5] b[n=5]"},
    {"keyed_adoption_step", EIGHT_B "b[n=9] aa:0:8 b[n=1] b[n=1] b[n=1]"},
    {"keyed_replace_then_push", EIGHT_B "b[n=1] b[n=1] replace:0 b[n=1]"},
    {"keyed_behind_a_marker", EIGHT_B "b[n=9] | b*3 clear b[n=1] b[n=1] b[n=1]"},
    {"keyed_after_a_marker", "b | " EIGHT_B "b[n=9] b[n=1] b[n=1] clear b b b"},
};

#undef EIGHT_B

INSTANTIATE_TEST_SUITE_P(Rows, FormattingListTest, testing::ValuesIn(kRows), script_rows::RowName);

}  // namespace
