// The tokenizer part of the conformance runner: html5lib-tests' tokenizer/*.test files (JSON, read
// with simdjson; see the README.md beside them). Tokens are compared as text, one token per line;
// parse errors are not compared.
#include <simdjson.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "htmldoc/tokenizer/tokenizer.h"
#include "runner_common.h"
#include "textutil/utf8.h"

namespace runner {
namespace {

using htmldoc::Token;
using htmldoc::TokenizerState;
using htmldoc::TokenType;
using Value = simdjson::dom::element;

// The member's value; nullopt when there is none or the value is no object.
std::optional<Value> Member(Value object, std::string_view key) {
  Value member;
  if (object.at_key(key).get(member) != simdjson::SUCCESS) return std::nullopt;
  return member;
}

// The items; empty when the value is no array.
std::vector<Value> Items(Value value) {
  std::vector<Value> items;
  simdjson::dom::array array;
  if (value.get_array().get(array) != simdjson::SUCCESS) return items;
  for (Value item : array) items.push_back(item);
  return items;
}

std::optional<std::string_view> StringOf(Value value) {
  std::string_view text;
  if (value.get_string().get(text) != simdjson::SUCCESS) return std::nullopt;
  return text;
}

// Whether the value is true; false for any other value.
bool IsTrue(Value value) {
  bool flag = false;
  return value.get_bool().get(flag) == simdjson::SUCCESS && flag;
}

// The code unit of "\uHHHH" at text[at], or -1.
long EscapedUnit(std::string_view text, std::size_t at) {
  if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
  const char* end = text.data() + at + 6;
  unsigned unit = 0;
  const auto [stop, error] = std::from_chars(text.data() + at + 2, end, unit, 16);
  return error == std::errc() && stop == end ? static_cast<long>(unit) : -1;
}

// The text of a "doubleEscaped" case: each "\uHHHH" replaced by its code point (a surrogate pair
// by one code point), a lone surrogate kept in the WTF-8 form, which valid UTF-8 never holds.
std::string UnescapeUnicode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    long unit = EscapedUnit(text, i);
    if (unit < 0) {
      out.push_back(text[i++]);
      continue;
    }
    i += 6;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const long low = EscapedUnit(text, i);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        i += 6;
      }
    }
    textutil::AppendCodePoint(out, static_cast<char32_t>(unit));
  }
  return out;
}

// Whether the text holds a surrogate in the WTF-8 form.
bool HasSurrogate(std::string_view text) {
  // U+D800-U+DFFF would be ED A0 80 - ED BF BF.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) == 0xED &&
        static_cast<unsigned char>(text[i + 1]) >= 0xA0) {
      return true;
    }
  }
  return false;
}

// A string of the case, unescaped when the case is double-escaped.
std::string CaseText(std::string_view text, bool double_escaped) {
  return double_escaped ? UnescapeUnicode(text) : std::string(text);
}

// Whether the case is "doubleEscaped".
bool IsDoubleEscaped(Value test) {
  const std::optional<Value> flag = Member(test, "doubleEscaped");
  return flag && IsTrue(*flag);
}

struct NamedState {
  std::string_view name;
  TokenizerState state;
};

constexpr NamedState kInitialStates[] = {
    {"Data state", TokenizerState::data},
    {"PLAINTEXT state", TokenizerState::plaintext},
    {"RCDATA state", TokenizerState::rcdata},
    {"RAWTEXT state", TokenizerState::rawtext},
    {"Script data state", TokenizerState::script_data},
    {"CDATA section state", TokenizerState::cdata_section},
};

std::optional<TokenizerState> StateNamed(std::string_view name) {
  for (const NamedState& entry : kInitialStates) {
    if (entry.name == name) return entry.state;
  }
  return std::nullopt;
}

// The text in quotes, with quotes, backslashes and control characters escaped so that every token
// stays on one line.
std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      static constexpr char kHex[] = "0123456789ABCDEF";
      out += "\\x";
      out.push_back(kHex[static_cast<unsigned char>(c) >> 4]);
      out.push_back(kHex[c & 0xF]);
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
  return out;
}

// Token lines are built through this, which merges adjacent character tokens as the data does.
class TokenLines {
 public:
  void Characters(std::string_view data) { pending_chars_.append(data); }
  void Line(std::string line) {
    FlushCharacters();
    lines_ += line;
    lines_ += '\n';
  }
  std::string Text() {
    FlushCharacters();
    return std::move(lines_);
  }

 private:
  void FlushCharacters() {
    if (pending_chars_.empty()) return;
    lines_ += "Character " + Quote(pending_chars_) + "\n";
    pending_chars_.clear();
  }

  std::string lines_;
  std::string pending_chars_;
};

std::string StartTagLine(std::string_view name,
                         std::vector<std::pair<std::string, std::string>> attributes,
                         bool self_closing) {
  // JSON objects have no order, so the attributes are compared sorted by name.
  std::sort(attributes.begin(), attributes.end());
  std::string line = "StartTag " + Quote(name);
  for (const auto& [key, value] : attributes) line += " " + Quote(key) + "=" + Quote(value);
  if (self_closing) line += " self-closing";
  return line;
}

std::string DoctypeLine(const std::optional<std::string>& name,
                        const std::optional<std::string>& public_id,
                        const std::optional<std::string>& system_id, bool correct) {
  const auto text = [](const std::optional<std::string>& s) { return s ? Quote(*s) : "null"; };
  return "DOCTYPE " + text(name) + " " + text(public_id) + " " + text(system_id) +
         (correct ? " correct" : " force-quirks");
}

// Reads the expected tokens into lines; false when the data holds something unknown.
class ExpectedReader {
 public:
  explicit ExpectedReader(bool double_escaped) : double_escaped_(double_escaped) {}

  bool Read(Value output, std::string& text) {
    if (!output.is_array()) return false;
    TokenLines lines;
    for (const Value token : Items(output)) {
      if (!ReadToken(token, lines)) return false;
    }
    text = lines.Text();
    return true;
  }

  // Whether a string of the data holds a lone surrogate.
  bool has_surrogate() const { return has_surrogate_; }

 private:
  std::optional<std::string> String(Value value) {
    const std::optional<std::string_view> text = StringOf(value);
    if (!text) return std::nullopt;
    return Checked(CaseText(*text, double_escaped_));
  }
  std::string Checked(std::string text) {
    if (HasSurrogate(text)) has_surrogate_ = true;
    return text;
  }

  bool ReadToken(Value token, TokenLines& lines) {
    const std::vector<Value> parts = Items(token);
    if (parts.size() < 2) return false;
    const std::optional<std::string> kind = String(parts[0]);
    if (!kind) return false;
    if (*kind == "Character") {
      const auto data = String(parts[1]);
      if (!data) return false;
      lines.Characters(*data);
    } else if (*kind == "Comment") {
      const auto data = String(parts[1]);
      if (!data) return false;
      lines.Line("Comment " + Quote(*data));
    } else if (*kind == "EndTag") {
      const auto name = String(parts[1]);
      if (!name) return false;
      lines.Line("EndTag " + Quote(*name));
    } else if (*kind == "StartTag") {
      const auto name = String(parts[1]);
      simdjson::dom::object object;
      if (!name || parts.size() < 3 || parts[2].get_object().get(object) != simdjson::SUCCESS) {
        return false;
      }
      std::vector<std::pair<std::string, std::string>> attributes;
      for (const simdjson::dom::key_value_pair member : object) {
        const auto value = String(member.value);
        if (!value) return false;
        attributes.emplace_back(Checked(CaseText(member.key, double_escaped_)), *value);
      }
      const bool self_closing = parts.size() > 3 && IsTrue(parts[3]);
      lines.Line(StartTagLine(*name, std::move(attributes), self_closing));
    } else if (*kind == "DOCTYPE") {
      if (parts.size() < 5) return false;
      lines.Line(
          DoctypeLine(String(parts[1]), String(parts[2]), String(parts[3]), IsTrue(parts[4])));
    } else {
      return false;
    }
    return true;
  }

  bool double_escaped_;
  bool has_surrogate_ = false;
};

// The tokens of the input from the initial state, as lines.
std::string TokenizeToLines(std::string_view input, TokenizerState state,
                            const std::optional<std::string>& last_start_tag) {
  htmldoc::Tokenizer tokenizer(input);
  tokenizer.SetState(state);
  if (last_start_tag) tokenizer.SetLastStartTag(*last_start_tag);
  TokenLines lines;
  for (const Token* token = &tokenizer.Next(); token->type != TokenType::end_of_file;
       token = &tokenizer.Next()) {
    switch (token->type) {
      case TokenType::character:
        lines.Characters(token->data);
        break;
      case TokenType::comment:
        lines.Line("Comment " + Quote(token->data));
        break;
      case TokenType::end_tag:
        lines.Line("EndTag " + Quote(token->name));
        break;
      case TokenType::start_tag: {
        std::vector<std::pair<std::string, std::string>> attributes;
        for (const htmldoc::Attribute& attribute : token->attributes) {
          attributes.emplace_back(attribute.name, attribute.value);
        }
        lines.Line(StartTagLine(token->name, std::move(attributes), token->self_closing));
        break;
      }
      case TokenType::doctype: {
        const auto optional = [](bool missing, std::string_view s) {
          return missing ? std::nullopt : std::optional<std::string>(s);
        };
        lines.Line(DoctypeLine(optional(token->name_missing, token->name),
                               optional(token->public_id_missing, token->public_id),
                               optional(token->system_id_missing, token->system_id),
                               !token->force_quirks));
        break;
      }
      case TokenType::end_of_file:
        break;
    }
  }
  return lines.Text();
}

// Runs one case from each of its initial states; the empty string when all agree, else the
// first difference.
std::string RunCase(Value test) {
  const std::optional<Value> input_value = Member(test, "input");
  const std::optional<std::string_view> input_text =
      input_value ? StringOf(*input_value) : std::nullopt;
  const std::optional<Value> output = Member(test, "output");
  if (!input_text || !output) return "the case has no input or output";
  const bool double_escaped = IsDoubleEscaped(test);
  const std::string input = CaseText(*input_text, double_escaped);
  ExpectedReader reader(double_escaped);
  std::string expected;
  if (!reader.Read(*output, expected)) return "the case's output is not understood";

  std::optional<std::string> last_start_tag;
  if (const std::optional<Value> tag = Member(test, "lastStartTag")) {
    if (const std::optional<std::string_view> text = StringOf(*tag)) last_start_tag = *text;
  }
  std::vector<std::string> state_names;
  if (const std::optional<Value> states = Member(test, "initialStates")) {
    for (const Value state : Items(*states)) {
      state_names.emplace_back(StringOf(state).value_or(""));
    }
  } else {
    state_names.push_back("Data state");
  }
  for (const std::string& name : state_names) {
    const std::optional<TokenizerState> state = StateNamed(name);
    if (!state) return "unknown initial state " + name;
    const std::string actual = TokenizeToLines(input, *state, last_start_tag);
    if (actual != expected) return name + ": " + FirstDifference(expected, actual);
  }
  return "";
}

// Whether the case holds a lone surrogate, in its input or its expected output.
bool HasLoneSurrogate(Value test) {
  const std::optional<Value> input = Member(test, "input");
  const std::optional<Value> output = Member(test, "output");
  const bool double_escaped = IsDoubleEscaped(test);
  if (input && HasSurrogate(CaseText(StringOf(*input).value_or(""), double_escaped))) return true;
  ExpectedReader reader(double_escaped);
  std::string ignored;
  return output && reader.Read(*output, ignored) && reader.has_surrogate();
}

}  // namespace

void RunTokenizerTests(const std::filesystem::path& folder, Tally& tally) {
  for (const std::filesystem::path& path : DataFiles(folder, ".test")) {
    const std::string file = path.filename().string();
    simdjson::dom::parser parser;
    Value document;
    if (const simdjson::error_code error = parser.load(path.string()).get(document)) {
      tally.Fail(file, 0, simdjson::error_message(error));
      continue;
    }
    // xmlViolation.test keeps its cases under "xmlViolationTests": they expect the tweaks for
    // coercing an HTML DOM into an XML infoset, which an HTML parser does not apply.
    if (const std::optional<Value> xml_cases = Member(document, "xmlViolationTests")) {
      for (const Value xml_case [[maybe_unused]] : Items(*xml_cases)) tally.SkipByRule();
    }
    const std::optional<Value> tests = Member(document, "tests");
    if (!tests) continue;
    const std::vector<Value> cases = Items(*tests);
    for (std::size_t i = 0; i < cases.size(); ++i) {
      const int case_number = static_cast<int>(i) + 1;
      const Value test = cases[i];
      if (!tally.ShouldRun(file, case_number)) continue;
      // The tokenizer reads valid UTF-8, which cannot hold a lone surrogate (the decoder turns any
      // such byte sequence into U+FFFD first), so cases about one cannot occur.
      if (HasLoneSurrogate(test)) {
        tally.SkipByRule();
        continue;
      }
      const std::string difference = RunCase(test);
      if (difference.empty()) {
        tally.Pass();
      } else {
        tally.Fail(file, case_number, difference);
      }
    }
  }
}

}  // namespace runner
