// The rules for parsing tokens in foreign content (SVG and MathML).
#include <string>

#include "htmldoc/treebuilder/characters.h"
#include "htmldoc/treebuilder/foreign_tables.h"
#include "htmldoc/treebuilder/tree_builder.h"
#include "textutil/ascii.h"
#include "textutil/utf8.h"

namespace htmldoc {
namespace {

// Start tags that end foreign content and go back to HTML.
bool BreaksOutOfForeignContent(const Token& token, NameId name) {
  switch (name) {
    case names::kB:
    case names::kBig:
    case names::kBlockquote:
    case names::kBody:
    case names::kBr:
    case names::kCenter:
    case names::kCode:
    case names::kDd:
    case names::kDiv:
    case names::kDl:
    case names::kDt:
    case names::kEm:
    case names::kEmbed:
    case names::kH1:
    case names::kH2:
    case names::kH3:
    case names::kH4:
    case names::kH5:
    case names::kH6:
    case names::kHead:
    case names::kHr:
    case names::kI:
    case names::kImg:
    case names::kLi:
    case names::kListing:
    case names::kMenu:
    case names::kMeta:
    case names::kNobr:
    case names::kOl:
    case names::kP:
    case names::kPre:
    case names::kRuby:
    case names::kS:
    case names::kSmall:
    case names::kSpan:
    case names::kStrong:
    case names::kStrike:
    case names::kSub:
    case names::kSup:
    case names::kTable:
    case names::kTt:
    case names::kU:
    case names::kUl:
    case names::kVar:
      return true;
    case names::kFont:
      for (const Attribute& a : token.attributes) {
        if (a.name == "color" || a.name == "face" || a.name == "size") return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace

// https://html.spec.whatwg.org/multipage/parsing.html#parsing-main-inforeign
void TreeBuilder::ForeignContent(const TokenView& token) {
  switch (token.type) {
    case TokenType::character: {
      if (token.data.find('\0') == std::string_view::npos) {
        InsertCharacters(token.data);
      } else {
        std::string text;
        for (char c : token.data) {
          if (c == '\0') {
            ParseError();
            text.append(textutil::kReplacementCharacter);
          } else {
            text.push_back(c);
          }
        }
        InsertCharacters(text);
      }
      if (frameset_ok_) {
        for (char c : token.data) {
          if (c != '\0' && !textutil::IsAsciiWhitespace(c)) {
            frameset_ok_ = false;
            break;
          }
        }
      }
      return;
    }
    case TokenType::comment:
      return InsertComment(token.data);
    case TokenType::doctype:
      return ParseError();
    case TokenType::start_tag:
      if (BreaksOutOfForeignContent(*token.token, token.name)) break;
      return ForeignContentAnyOtherStartTag(token);
    case TokenType::end_tag:
      if (token.name == names::kBr || token.name == names::kP) break;
      return ForeignContentAnyOtherEndTag(token);
    case TokenType::end_of_file:
      return ProcessUsingRulesFor(mode_, token);
  }
  // Back to HTML: pop to an HTML element or an integration point, then use the rules of the
  // current insertion mode.
  ParseError();
  while (!CurrentIsHtmlElement() && !IsMathmlTextIntegrationPoint(CurrentElement()) &&
         !IsHtmlIntegrationPoint(CurrentElement())) {
    open_.Pop();
  }
  ProcessUsingRulesFor(mode_, token);
}

void TreeBuilder::ForeignContentAnyOtherStartTag(const TokenView& token) {
  const Namespace ns = CurrentElement().ns();  // the adjusted current node's
  NameId name = token.name;
  if (ns == Namespace::svg) {
    const std::string_view adjusted = detail::AdjustSvgTagName(token.token->name);
    if (adjusted.data() != token.token->name.data()) name = tree_.InternName(adjusted);
  }
  InsertForeignElement(token, ns, name);
  // A self-closing tag closes at once; for an SVG script that is also where its end tag's
  // steps would run, and scripts are not run.
  if (token.token->self_closing) open_.Pop();
}

void TreeBuilder::ForeignContentAnyOtherEndTag(const TokenView& token) {
  // The walk down from the current node looks for an element whose lower-cased name is the
  // token's, among foreign elements; at the first HTML element the insertion mode takes over.
  const std::uint32_t position = open_.TopmostForeign(token.name);
  const std::uint32_t html = open_.Topmost(detail::kHtmlElement);
  if (position != open_.size() - 1) ParseError();
  if (position != kNowhere && (html == kNowhere || position > html)) {
    open_.PopTo(position);
    return;
  }
  ProcessUsingRulesFor(mode_, token);
}

}  // namespace htmldoc
