// The tokenizer part of the conformance runner: html5lib-tests' tokenizer/*.test files (JSON; see
// the README.md beside them). Tokens are compared as text, one token per line; parse errors are
// not compared.
#include <algorithm>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "htmldoc/tokenizer/tokenizer.h"
#include "json_reader.h"
#include "runner_common.h"

namespace runner {
namespace {

using htmldoc::Token;
using htmldoc::TokenizerState;
using htmldoc::TokenType;
using json::Value;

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

  bool Read(const Value& output, std::string& text) {
    if (output.kind != Value::Kind::array) return false;
    TokenLines lines;
    for (const Value& token : output.array) {
      if (!ReadToken(token, lines)) return false;
    }
    text = lines.Text();
    return true;
  }

  // Whether a string of the data holds a lone surrogate.
  bool has_surrogate() const { return has_surrogate_; }

 private:
  std::optional<std::string> String(const Value& value) {
    if (value.kind != Value::Kind::string) return std::nullopt;
    std::string s = double_escaped_ ? json::UnescapeUnicode(value.string) : value.string;
    if (json::HasSurrogate(s)) has_surrogate_ = true;
    return s;
  }

  bool ReadToken(const Value& token, TokenLines& lines) {
    const std::vector<Value>& parts = token.array;
    if (token.kind != Value::Kind::array || parts.size() < 2) return false;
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
      if (!name || parts.size() < 3 || parts[2].kind != Value::Kind::object) return false;
      std::vector<std::pair<std::string, std::string>> attributes;
      for (const json::Member& member : parts[2].object) {
        const auto value = String(member.value);
        if (!value) return false;
        std::string key = double_escaped_ ? json::UnescapeUnicode(member.key) : member.key;
        if (json::HasSurrogate(key)) has_surrogate_ = true;
        attributes.emplace_back(std::move(key), *value);
      }
      const bool self_closing = parts.size() > 3 && parts[3].boolean;
      lines.Line(StartTagLine(*name, std::move(attributes), self_closing));
    } else if (*kind == "DOCTYPE") {
      if (parts.size() < 5) return false;
      lines.Line(
          DoctypeLine(String(parts[1]), String(parts[2]), String(parts[3]), parts[4].boolean));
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
std::string RunCase(const Value& test) {
  const Value* input_value = test.Find("input");
  const Value* output = test.Find("output");
  if (input_value == nullptr || input_value->kind != Value::Kind::string || output == nullptr) {
    return "the case has no input or output";
  }
  const Value* double_escaped_value = test.Find("doubleEscaped");
  const bool double_escaped = double_escaped_value != nullptr && double_escaped_value->boolean;
  const std::string input =
      double_escaped ? json::UnescapeUnicode(input_value->string) : input_value->string;
  ExpectedReader reader(double_escaped);
  std::string expected;
  if (!reader.Read(*output, expected)) return "the case's output is not understood";

  std::optional<std::string> last_start_tag;
  if (const Value* tag = test.Find("lastStartTag"); tag && tag->kind == Value::Kind::string) {
    last_start_tag = tag->string;
  }
  std::vector<std::string> state_names;
  if (const Value* states = test.Find("initialStates")) {
    for (const Value& state : states->array) state_names.push_back(state.string);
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
bool HasLoneSurrogate(const Value& test) {
  const Value* input = test.Find("input");
  const Value* output = test.Find("output");
  const Value* double_escaped_value = test.Find("doubleEscaped");
  const bool double_escaped = double_escaped_value != nullptr && double_escaped_value->boolean;
  if (input != nullptr &&
      json::HasSurrogate(double_escaped ? json::UnescapeUnicode(input->string) : input->string)) {
    return true;
  }
  ExpectedReader reader(double_escaped);
  std::string ignored;
  return output != nullptr && reader.Read(*output, ignored) && reader.has_surrogate();
}

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

void RunTokenizerTests(const std::filesystem::path& folder, Tally& tally) {
  for (const std::filesystem::path& path : DataFiles(folder, ".test")) {
    const std::string file = path.filename().string();
    std::string error;
    const std::optional<Value> document = json::Parse(ReadFile(path), &error);
    if (!document) {
      tally.Fail(file, 0, error);
      continue;
    }
    // xmlViolation.test keeps its cases under "xmlViolationTests": they expect the tweaks for
    // coercing an HTML DOM into an XML infoset, which an HTML parser does not apply.
    if (const Value* xml_cases = document->Find("xmlViolationTests")) {
      for (std::size_t i = 0; i < xml_cases->array.size(); ++i) tally.SkipByRule();
    }
    const Value* tests = document->Find("tests");
    if (tests == nullptr) continue;
    for (std::size_t i = 0; i < tests->array.size(); ++i) {
      const int case_number = static_cast<int>(i) + 1;
      const Value& test = tests->array[i];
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
