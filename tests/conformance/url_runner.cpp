// Runs the URL Standard's test data (web-platform-tests) against weburl:
//   url_runner urltestdata|toascii|idna FILE [SKIP_FILE]
// urltestdata: each input parsed (against its base when it has one) as `new URL(input, base)`,
// to failure or to the href and the parts the file gives. toascii and idna (toascii.json,
// IdnaTestV2.json): each input as the host of `new URL("https://" + input + "/x")`, to failure
// or to the host. Skips are "url/<file>#<case> <reason>", <case> counting the file's cases
// (its objects) from 1. Exit codes: 0 all passed, 1 a case failed or the file holds none, 2 bad
// usage.
#include <simdjson.h>

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "runner_common.h"
#include "weburl/url.h"

namespace {

using Object = simdjson::dom::object;

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The \uXXXX escape at json[at] (the backslash), or -1.
int EscapeAt(std::string_view json, std::size_t at) {
  if (at + 6 > json.size() || json[at] != '\\' || json[at + 1] != 'u') return -1;
  int value = 0;
  for (std::size_t i = at + 2; i < at + 6; ++i) {
    const int digit = HexValue(json[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

// The JSON text with each lone surrogate escape written as U+FFFD, which is what the URL API
// takes such a string as (a USVString) and which simdjson refuses to read.
std::string WithoutLoneSurrogates(std::string_view json) {
  std::string out;
  out.reserve(json.size());
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (json[i] != '\\') {
      out += json[i];
      continue;
    }
    const int unit = EscapeAt(json, i);
    if (unit < 0) {
      out.append(json.substr(i, 2));  // another escape, the backslash's own among them
      ++i;
      continue;
    }
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    const int next = high ? EscapeAt(json, i + 6) : -1;
    if (high && next >= 0xDC00 && next <= 0xDFFF) {
      out.append(json.substr(i, 12));
      i += 11;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      out += "\\ufffd";
      i += 5;
    } else {
      out.append(json.substr(i, 6));
      i += 5;
    }
  }
  return out;
}

std::optional<std::string> Text(Object object, std::string_view key) {
  std::string_view text;
  if (object.at_key(key).get_string().get(text) != simdjson::SUCCESS) return std::nullopt;
  return std::string(text);
}

// The parts as the URL API's getters give them (https://url.spec.whatwg.org/#api).
std::string Pathname(const weburl::Url& url) {
  if (url.opaque_path) return *url.opaque_path;
  std::string out;
  for (const std::string& segment : url.path) out += "/" + segment;
  return out;
}

std::string Part(const weburl::Url& url, std::string_view name) {
  if (name == "href") return weburl::Serialize(url);
  if (name == "protocol") return url.scheme + ":";
  if (name == "username") return url.username;
  if (name == "password") return url.password;
  const std::string port = url.port ? std::to_string(*url.port) : "";
  if (name == "host") return url.host ? *url.host + (port.empty() ? "" : ":" + port) : "";
  if (name == "hostname") return url.host.value_or("");
  if (name == "port") return port;
  if (name == "pathname") return Pathname(url);
  if (name == "search") return url.query && !url.query->empty() ? "?" + *url.query : "";
  if (name == "hash") return url.fragment && !url.fragment->empty() ? "#" + *url.fragment : "";
  return "";
}

constexpr std::string_view kParts[] = {"href",     "protocol", "username", "password", "host",
                                       "hostname", "port",     "pathname", "search",   "hash"};

// One urltestdata case: empty when it passes, else what differs.
std::string RunParseCase(Object test) {
  const std::optional<std::string> input = Text(test, "input");
  if (!input) return "no input";
  const std::optional<std::string> base_text = Text(test, "base");
  bool failure = false;
  if (test.at_key("failure").get_bool().get(failure) != simdjson::SUCCESS) failure = false;
  std::optional<weburl::Url> base;
  if (base_text) {
    base = weburl::Parse(*base_text);
    if (!base) return failure ? "" : "the base does not parse";
  }
  const std::optional<weburl::Url> url = weburl::Parse(*input, base ? &*base : nullptr);
  if (failure) return url ? "parses to " + weburl::Serialize(*url) + ", expected failure" : "";
  if (!url) return "does not parse";
  std::string differences;
  for (const std::string_view name : kParts) {
    const std::optional<std::string> expected = Text(test, name);
    if (!expected) continue;
    const std::string actual = Part(*url, name);
    if (actual != *expected) {
      differences += std::string(name) + " expected: " + *expected + " | actual: " + actual + "; ";
    }
  }
  return differences;
}

// One toascii or IdnaTestV2 case, as the host of "https://INPUT/x".
std::string RunHostCase(Object test) {
  const std::optional<std::string> input = Text(test, "input");
  if (!input) return "no input";
  const std::optional<std::string> output = Text(test, "output");
  const std::optional<weburl::Url> url = weburl::Parse("https://" + *input + "/x");
  if (!output) return url ? "parses to " + weburl::Serialize(*url) + ", expected failure" : "";
  if (!url) return "does not parse, expected " + *output;
  const std::string href = weburl::Serialize(*url);
  if (Part(*url, "host") != *output || Part(*url, "hostname") != *output ||
      Pathname(*url) != "/x" || href != "https://" + *output + "/x") {
    return "expected https://" + *output + "/x | actual: " + href;
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: url_runner urltestdata|toascii|idna FILE [SKIP_FILE]\n";
    return 2;
  }
  const std::string_view kind = argv[1];
  if (kind != "urltestdata" && kind != "toascii" && kind != "idna") {
    std::cerr << "unknown kind: " << kind << "\n";
    return 2;
  }
  const std::filesystem::path file = argv[2];
  runner::Tally tally("url", argc == 4 ? runner::SkipList::Load(argv[3]) : runner::SkipList(),
                      "inputs a URL cannot carry");
  simdjson::padded_string raw;
  if (simdjson::padded_string::load(file.string()).get(raw) != simdjson::SUCCESS) {
    std::cout << "FAIL: cannot read " << file << "\n";
    return 1;
  }
  const simdjson::padded_string json(WithoutLoneSurrogates(std::string_view(raw)));
  simdjson::dom::parser parser;
  simdjson::dom::array cases;
  if (parser.parse(json).get_array().get(cases) != simdjson::SUCCESS) {
    std::cout << "FAIL: cannot read " << file << "\n";
    return 1;
  }
  const std::string name = file.filename().string();
  int number = 0;
  for (simdjson::dom::element item : cases) {
    Object test;
    if (item.get_object().get(test) != simdjson::SUCCESS) continue;  // a comment
    ++number;
    if (!tally.ShouldRun(name, number)) continue;
    // An empty host cannot be written into "https://" + input + "/x".
    if (kind != "urltestdata" && Text(test, "input").value_or("x").empty()) {
      tally.SkipByRule();
      continue;
    }
    const std::string difference = kind == "urltestdata" ? RunParseCase(test) : RunHostCase(test);
    if (difference.empty()) {
      tally.Pass();
    } else {
      tally.Fail(name, number, Text(test, "input").value_or("") + ": " + difference);
    }
  }
  return tally.Finish(file);
}
