// The customizable select's selectedcontent element: which option of a select is selected, and
// copies of its children in the select's selectedcontent.
#include <optional>
#include <vector>

#include "htmldoc/treebuilder/characters.h"
#include "htmldoc/treebuilder/tree_builder.h"
#include "textutil/ascii.h"

namespace htmldoc {
namespace {

// Visits first, the nodes after it and their descendants in tree order: visit(node, payload)
// gives the payload for the node's children, or nothing to leave them out. The walk ends early
// once go_on() is false.
template <typename Payload, typename Visit, typename GoOn = bool (*)()>
void VisitInTreeOrder(
    const Tree& tree, NodeId first, Payload payload, const Visit& visit,
    const GoOn& go_on = [] { return true; }) {
  struct Level {
    NodeId next;
    Payload payload;
  };
  std::vector<Level> levels{{first, payload}};
  while (!levels.empty() && go_on()) {
    const NodeId n = levels.back().next;
    if (n == kNoNode) {
      levels.pop_back();
      continue;
    }
    levels.back().next = tree.next_sibling(n);
    const std::optional<Payload> inner = visit(n, levels.back().payload);
    if (inner && tree.first_child(n) != kNoNode) levels.push_back({tree.first_child(n), *inner});
  }
}

// https://html.spec.whatwg.org/multipage/form-elements.html#concept-select-size: whether a size
// attribute makes the display size more than 1 (rules for parsing non-negative integers).
bool DisplaySizeAboveOne(const Element& select) {
  const std::optional<std::string_view> size = select.FindAttribute("size");
  if (!size) return false;
  std::string_view rest = size->substr(detail::LeadingWhitespace(*size));
  bool negative = false;
  if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
    negative = rest.front() == '-';
    rest.remove_prefix(1);
  }
  bool above_one = false;
  bool digits = false;
  std::uint32_t value = 0;
  for (const char c : rest) {
    if (!textutil::IsAsciiDigit(c)) break;
    digits = true;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
    if (value > 1) above_one = true;  // and stays so, however many digits follow
    if (value > 1000) value = 1000;
  }
  return digits && !negative && above_one;
}

}  // namespace

void TreeBuilder::OnOptionLeftStack(void* builder, NodeId option) {
  // https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inbody: whenever an option
  // is popped off the stack of open elements, "maybe clone an option into selectedcontent"
  // (https://html.spec.whatwg.org/multipage/form-elements.html#maybe-clone-an-option-into-selectedcontent).
  TreeBuilder& self = *static_cast<TreeBuilder*>(builder);
  if (self.selects_.empty()) return;  // no selectedcontent anywhere yet
  const NodeId select = self.NearestAncestorSelect(option);
  if (select == kNoNode) return;
  const auto it = self.selects_.find(select);
  if (it == self.selects_.end() || it->second.selected_option != option) return;
  self.UpdateSelectedcontent(it->second);
}

void TreeBuilder::OptionInserted(NodeId option) {
  if (selects_.empty()) return;
  const NodeId select = NearestAncestorSelect(option);
  if (select == kNoNode) return;
  const auto it = selects_.find(select);
  if (it != selects_.end()) AddToListOfOptions(it->second, option);
}

NodeId TreeBuilder::NearestAncestorSelect(NodeId option) const {
  bool in_optgroup = false;
  for (NodeId n = element(option).parent(); n != kNoNode; n = element(n).parent()) {
    const Element& e = element(n);
    if (e.kind() != NodeKind::element || e.ns() != Namespace::html) continue;
    switch (e.name_id()) {
      case names::kDatalist:
      case names::kHr:
      case names::kOption:
        return kNoNode;
      case names::kOptgroup:
        if (in_optgroup) return kNoNode;
        in_optgroup = true;
        break;
      case names::kSelect:
        return n;
      default:
        break;
    }
  }
  return kNoNode;
}

// https://html.spec.whatwg.org/multipage/form-elements.html#selectedness-setting-algorithm, as
// options join the list one by one in tree order: a selected attribute makes its option the
// selected one; without, the first option that is not disabled is, in a select of display size 1
// (https://html.spec.whatwg.org/multipage/form-elements.html#concept-option-disabled).
void TreeBuilder::AddToListOfOptions(SelectState& state, NodeId option) const {
  if (state.multiple) return;  // such a select has no enabled selectedcontent
  if (tree_.HasAttribute(option, names::kSelected)) {
    state.selected_option = option;
    return;
  }
  if (state.selected_option != kNoNode || !state.display_size_one) return;
  if (tree_.HasAttribute(option, names::kDisabled)) return;
  const NodeId parent = element(option).parent();
  if (element(parent).IsHtml(names::kOptgroup) && tree_.HasAttribute(parent, names::kDisabled)) {
    return;
  }
  state.selected_option = option;
}

TreeBuilder::SelectState& TreeBuilder::StateOf(NodeId select) {
  const auto [it, made] = selects_.try_emplace(select);
  SelectState& state = it->second;
  if (!made) return state;
  state.multiple = tree_.HasAttribute(select, names::kMultiple);
  state.display_size_one = !DisplaySizeAboveOne(element(select));
  if (state.multiple) return state;
  // The options so far, in tree order: the select's descendants, past those that belong to no
  // list or to a nested select (see NearestAncestorSelect). The walk carries "in an optgroup".
  VisitInTreeOrder(tree_, tree_.first_child(select), false,
                   [&](NodeId n, bool in_optgroup) -> std::optional<bool> {
                     if (tree_.kind(n) != NodeKind::element) return std::nullopt;
                     const Element& e = element(n);
                     if (e.ns() != Namespace::html) return in_optgroup;
                     switch (e.name_id()) {
                       case names::kOption:
                         AddToListOfOptions(state, n);
                         return std::nullopt;
                       case names::kDatalist:
                       case names::kHr:
                       case names::kSelect:
                         return std::nullopt;
                       case names::kOptgroup:
                         if (in_optgroup) return std::nullopt;
                         return true;
                       default:
                         return in_optgroup;
                     }
                   });
  return state;
}

// https://html.spec.whatwg.org/multipage/form-elements.html#select-enabled-selectedcontent
NodeId TreeBuilder::EnabledSelectedcontent(const SelectState& state) const {
  if (state.multiple || state.first_selectedcontent_disabled) return kNoNode;
  return state.first_selectedcontent;
}

// The selectedcontent's post-connection steps
// (https://html.spec.whatwg.org/multipage/form-elements.html#the-selectedcontent-element): it is
// disabled inside an option, another selectedcontent or a second select; then its nearest select's
// selectedcontent takes the selected option's children. Template contents are not connected: there
// a selectedcontent is never disabled and nothing is copied at its insertion.
void TreeBuilder::SelectedcontentInserted(NodeId selectedcontent) {
  NodeId nearest_select = kNoNode;
  std::vector<NodeId> outer_selects;
  bool disabled = false;
  NodeId n = element(selectedcontent).parent();
  NodeId root = selectedcontent;
  for (; n != kNoNode; root = n, n = element(n).parent()) {
    const Element& e = element(n);
    if (e.kind() != NodeKind::element || e.ns() != Namespace::html) continue;
    if (e.name_id() == names::kSelect) {
      if (nearest_select == kNoNode) {
        nearest_select = n;
      } else {
        disabled = true;
        outer_selects.push_back(n);
      }
    } else if (e.name_id() == names::kOption || e.name_id() == names::kSelectedcontent) {
      disabled = true;
    }
  }
  if (nearest_select == kNoNode) return;
  const bool connected = root == Tree::kDocument;
  if (!connected) disabled = false;
  // It is the first selectedcontent descendant of each select around it that has none yet.
  outer_selects.insert(outer_selects.begin(), nearest_select);
  for (const NodeId select : outer_selects) {
    SelectState& state = StateOf(select);
    if (state.first_selectedcontent == kNoNode) {
      state.first_selectedcontent = selectedcontent;
      state.first_selectedcontent_disabled = disabled;
    }
  }
  if (!connected) return;
  UpdateSelectedcontent(selects_.find(nearest_select)->second);
}

// https://html.spec.whatwg.org/multipage/form-elements.html#update-a-select's-selectedcontent
void TreeBuilder::UpdateSelectedcontent(SelectState& state) {
  const NodeId target = EnabledSelectedcontent(state);
  if (target == kNoNode) return;
  const NodeId option = state.selected_option;
  // A copy that is still right is not made again, so that many selectedcontent elements after
  // a large option cost what one does.
  if (state.copy_current && state.copied_option == option && state.copied_at_move == nodes_moved_) {
    return;
  }
  CloneOptionInto(option, target);
  state.copied_option = option;
  state.copied_at_move = nodes_moved_;
  state.copy_current = !IsOnStack(target) && (option == kNoNode || !IsOnStack(option));
}

bool TreeBuilder::TakeCopyAllowance(std::uint64_t count) {
  const std::uint64_t made = tree_.record_count() + tree_.text_count();
  const std::uint64_t page_nodes = made - copied_nodes_;
  const std::uint64_t allowed = kCopiesPerPageNode * page_nodes + kCopyAllowance;
  if (copied_nodes_ + count > allowed) return false;
  copied_nodes_ += count;
  return true;
}

void TreeBuilder::CloneOptionInto(NodeId option, NodeId selectedcontent) {
  // "Replace all": the selectedcontent's children leave the tree, and open elements among them
  // with it.
  const auto empty_selectedcontent = [this, selectedcontent] {
    if (element(selectedcontent).first_child() == kNoNode) return;
    tree_.RemoveChildren(selectedcontent);
    elements_in_creation_order_ = false;
    // Those may sit anywhere above the bottom of the stack.
    open_.DepthsMayHaveChangedFrom(0);
  };
  // With the depth cap, a selectedcontent at the cap holds nothing, and copies that would sit
  // deeper than the cap go into their ancestor at kMaxDepth - 1, as the parser puts nodes.
  const std::uint32_t depth = DepthOf(selectedcontent);
  if (option == kNoNode || element(option).first_child() == kNoNode || depth >= kMaxDepth) {
    return empty_selectedcontent();
  }
  elements_in_creation_order_ = false;  // the copies are newer than elements after them
  // The copies are made in a holder of their own first (an option in template contents may hold
  // the selectedcontent), then replace the selectedcontent's children.
  const NodeId holder = tree_.CreateElement(Namespace::html, names::kNoName, 0);
  struct Place {
    NodeId parent;
    std::uint32_t parent_depth;
  };
  bool fits = TakeCopyAllowance(1);  // the holder
  const auto copy_nodes = [&](const auto& copy_nodes, NodeId first, Place place) -> void {
    if (!fits) return;
    VisitInTreeOrder(
        tree_, first, place,
        [&](NodeId n, Place at) -> std::optional<Place> {
          // A template's copy brings contents of its own: two records.
          const bool is_template =
              tree_.kind(n) == NodeKind::element && element(n).IsHtml(names::kTemplate);
          if (!(fits = TakeCopyAllowance(is_template ? 2 : 1))) return std::nullopt;
          switch (tree_.kind(n)) {
            case NodeKind::text:
              tree_.AppendTextCopy(at.parent, n);
              return std::nullopt;
            case NodeKind::comment:
              tree_.AppendChild(at.parent, tree_.CloneComment(n));
              return std::nullopt;
            case NodeKind::element: {
              const NodeId copy = tree_.CloneElement(n);
              tree_.AppendChild(at.parent, copy);
              const bool at_cap = at.parent_depth + 1 >= kMaxDepth;
              if (is_template) {
                // Template contents count as deep as their template.
                copy_nodes(copy_nodes, tree_.first_child(tree_.template_contents(n)),
                           at_cap ? at : Place{tree_.template_contents(copy), at.parent_depth + 1});
              }
              return at_cap ? at : Place{copy, at.parent_depth + 1};
            }
            default:
              return std::nullopt;
          }
        },
        [&fits] { return fits; });
  };
  copy_nodes(copy_nodes, tree_.first_child(option), Place{holder, depth});
  empty_selectedcontent();
  // A copy cut short by the allowance is not kept: the selectedcontent stays empty.
  if (fits) tree_.MoveChildren(holder, selectedcontent);
}

}  // namespace htmldoc
