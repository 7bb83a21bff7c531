/*
 * Parses a string into a Url, on its own or against a base, and writes a Url back as a string. Run
 * feeds the cleaned input to Step byte by byte and then the end; Step chooses the next state and
 * may move pointer_ back so that the next state reads the same byte again. Text gathers in buffer_
 * until a delimiter shows which component it is, and the buffer is emptied once that is stored.
 * Percent-encoding happens during parsing, so Serialize only joins the stored parts.
 */
#include "weburl/url.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "textutil/ascii.h"
#include "weburl/host.h"

namespace weburl {
namespace {

// Outside 0 to 255, so the end is never mistaken for a byte of the input, not even for a NUL.
constexpr int kEnd = -1;

// https://url.spec.whatwg.org/#percent-encoded-bytes: the sets a byte is encoded in.
enum class EncodeSet { c0_control, fragment, query, special_query, path, userinfo };

// The sets build on each other: special_query and path extend query, and userinfo extends path, so
// a byte added to query enters all of them. UTF-8 bytes beyond ASCII are encoded in every set. '%'
// is in none, which lets escapes already in the input through unchanged.
bool InSet(unsigned char c, EncodeSet set) {
  if (c < 0x20 || c > 0x7E) return true;
  switch (set) {
    case EncodeSet::c0_control:
      return false;
    case EncodeSet::fragment:
      return c == ' ' || c == '"' || c == '<' || c == '>' || c == '`';
    case EncodeSet::query:
      return c == ' ' || c == '"' || c == '#' || c == '<' || c == '>';
    case EncodeSet::special_query:
      return InSet(c, EncodeSet::query) || c == '\'';
    case EncodeSet::path:
      return InSet(c, EncodeSet::query) || c == '?' || c == '^' || c == '`' || c == '{' || c == '}';
    case EncodeSet::userinfo:
      return InSet(c, EncodeSet::path) || c == '/' || c == ':' || c == ';' || c == '=' ||
             c == '@' || (c >= '[' && c <= ']') || c == '|';
  }
  return false;
}

void AppendEncoded(std::string& out, unsigned char c, EncodeSet set) {
  if (InSet(c, set)) {
    AppendPercentEncoded(out, c);
  } else {
    out += static_cast<char>(c);
  }
}

// -1 stands for no default port and equals no port that can be parsed. "file" has no default port
// though it is special, hence the separate test in IsSpecial.
int SpecialPort(std::string_view scheme) {
  if (scheme == "http" || scheme == "ws") return 80;
  if (scheme == "https" || scheme == "wss") return 443;
  if (scheme == "ftp") return 21;
  return -1;
}

bool IsSpecial(std::string_view scheme) { return SpecialPort(scheme) >= 0 || scheme == "file"; }

// https://url.spec.whatwg.org/#windows-drive-letter
bool IsWindowsDriveLetter(std::string_view s, bool normalized_only = false) {
  // The path state stores "C|" as "C:" when it opens a file path, so stored segments are tested
  // with normalized_only and raw input without it.
  return s.size() == 2 && textutil::IsAsciiAlpha(s[0]) &&
         (s[1] == ':' || (!normalized_only && s[1] == '|'));
}

// https://url.spec.whatwg.org/#start-with-a-windows-drive-letter
bool StartsWithWindowsDriveLetter(std::string_view s) {
  if (s.size() < 2 || !IsWindowsDriveLetter(s.substr(0, 2))) return false;
  // The letter has to fill a whole segment: "C|" and "C:/x" count, "C:x" does not.
  if (s.size() == 2) return true;
  const char c = s[2];
  return c == '/' || c == '\\' || c == '?' || c == '#';
}

bool IsSingleDot(std::string_view s) {
  // Since '%' is not encoded on the way into the buffer, an escaped dot arrives here as it was
  // written, with its hex digit in either case.
  return s == "." || textutil::EqualsIgnoringAsciiCase(s, "%2e");
}

bool IsDoubleDot(std::string_view s) {
  return s == ".." || textutil::EqualsIgnoringAsciiCase(s, ".%2e") ||
         textutil::EqualsIgnoringAsciiCase(s, "%2e.") ||
         textutil::EqualsIgnoringAsciiCase(s, "%2e%2e");
}

// https://url.spec.whatwg.org/#shorten-a-urls-path
void ShortenPath(Url& url) {
  if (url.scheme == "file" && url.path.size() == 1 && IsWindowsDriveLetter(url.path[0], true)) {
    return;
  }
  if (!url.path.empty()) url.path.pop_back();
}

// The input without leading and trailing C0 controls and spaces, and without tabs and newlines.
std::string Clean(std::string_view input) {
  // Without the cast a UTF-8 byte would be negative where char is signed, and would be stripped as
  // if it were a control.
  while (!input.empty() && static_cast<unsigned char>(input.front()) <= 0x20) {
    input.remove_prefix(1);
  }
  while (!input.empty() && static_cast<unsigned char>(input.back()) <= 0x20) {
    input.remove_suffix(1);
  }
  std::string cleaned;
  cleaned.reserve(input.size());
  for (const char c : input) {
    if (c != '\t' && c != '\n' && c != '\r') cleaned += c;
  }
  return cleaned;
}

enum class State {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

class Parser {
 public:
  // base and encoding are held as pointers, so what they point to must live until Run returns.
  // Either may be null.
  Parser(std::string input, const Url* base, const QueryEncoding* encoding)
      : input_(std::move(input)), base_(base), encoding_(encoding) {}

  std::optional<Url> Run() {
    State state = State::scheme_start;
    // The end is handled like a code point; a step that moves the pointer back from it has the
    // end handled again, in the next state.
    for (pointer_ = 0;; ++pointer_) {
      const int c = At(pointer_);
      if (!Step(state, c)) return std::nullopt;
      // Tested after the step, so the end is handled even for empty input. A step that moved
      // pointer_ back from the end leaves it below the size, and the loop goes round again.
      if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) break;
    }
    // The result is moved out, so a Parser is good for one Run.
    return std::move(url_);
  }

 private:
  int At(std::ptrdiff_t i) const {
    return i >= 0 && i < static_cast<std::ptrdiff_t>(input_.size())
               ? static_cast<unsigned char>(input_[static_cast<std::size_t>(i)])
               : kEnd;
  }
  // i must not be negative, as substr would throw on the huge offset it turns into. The callers
  // pass the position of the byte in hand.
  std::string_view From(std::ptrdiff_t i) const {
    return i < static_cast<std::ptrdiff_t>(input_.size())
               ? std::string_view(input_).substr(static_cast<std::size_t>(i))
               : std::string_view();
  }
  // Reads the scheme stored so far, so a state has to set url_.scheme before it asks; relative
  // copies the base's scheme first for this reason.
  bool Special() const { return IsSpecial(url_.scheme); }
  void TakeBaseAuthority() {
    url_.username = base_->username;
    url_.password = base_->password;
    url_.host = base_->host;
    url_.port = base_->port;
  }
  bool IsSlash(int c) const { return c == '/' || (Special() && c == '\\'); }

  // One code point (or the end) in the state; false for failure. Changes state and pointer_ as
  // the standard's steps do (a "decrease pointer" is a pointer_ -= 1 before the loop's + 1).
  bool Step(State& state, int c) {
    switch (state) {
      case State::scheme_start:
        if (c != kEnd && textutil::IsAsciiAlpha(c)) {
          buffer_ += textutil::ToAsciiLower(c);
          state = State::scheme;
        } else {
          state = State::no_scheme;
          --pointer_;
        }
        return true;

      case State::scheme:
        if (c != kEnd && (textutil::IsAsciiAlphanumeric(c) || c == '+' || c == '-' || c == '.')) {
          buffer_ += textutil::ToAsciiLower(c);
          return true;
        }
        if (c == ':') {
          url_.scheme = std::move(buffer_);
          buffer_.clear();
          if (url_.scheme == "file") {
            state = State::file;
          } else if (Special() && base_ != nullptr && base_->scheme == url_.scheme) {
            // Against an http base, "http:foo" is a relative path. With no base, or one of another
            // scheme, the branch below reads foo as the host.
            state = State::special_relative_or_authority;
          } else if (Special()) {
            state = State::special_authority_slashes;
          } else if (At(pointer_ + 1) == '/') {
            state = State::path_or_authority;
            // Takes the slash that the lookahead saw, so path_or_authority begins with the byte
            // after it.
            ++pointer_;
          } else {
            // The optional must hold a string before the state is entered, because opaque_path
            // appends through it. The same goes for query and fragment wherever their states are
            // chosen.
            url_.opaque_path = "";
            state = State::opaque_path;
          }
          return true;
        }
        // What looked like a scheme was none, as in "a/b". The letters are dropped here because
        // they are about to be read again.
        buffer_.clear();
        state = State::no_scheme;
        pointer_ = -1;  // start over
        return true;

      case State::no_scheme:
        // An opaque path has no segments to resolve against, so such a base accepts nothing but a
        // fragment; even empty input fails.
        if (base_ == nullptr || (base_->opaque_path && c != '#')) return false;
        if (base_->opaque_path && c == '#') {
          url_.scheme = base_->scheme;
          url_.opaque_path = base_->opaque_path;
          url_.query = base_->query;
          url_.fragment = "";
          state = State::fragment;
        } else if (base_->scheme != "file") {
          state = State::relative;
          --pointer_;
        } else {
          state = State::file;
          --pointer_;
        }
        return true;

      case State::special_relative_or_authority:
        // Only a full "//" starts a new authority. "http:/x" against an http base goes on to
        // relative and becomes /x on the base's host.
        if (c == '/' && At(pointer_ + 1) == '/') {
          state = State::special_authority_ignore_slashes;
          ++pointer_;
        } else {
          state = State::relative;
          --pointer_;
        }
        return true;

      case State::path_or_authority:
        if (c == '/') {
          state = State::authority;
        } else {
          state = State::path;
          --pointer_;
        }
        return true;

      case State::relative:
        url_.scheme = base_->scheme;
        if (c == '/') {
          state = State::relative_slash;
        } else if (Special() && c == '\\') {
          state = State::relative_slash;
        } else {
          // At the end of the input nothing is added to these copies, so an empty reference gives
          // the base without its fragment.
          TakeBaseAuthority();
          url_.path = base_->path;
          url_.query = base_->query;
          if (c == '?') {
            url_.query = "";
            state = State::query;
          } else if (c == '#') {
            url_.fragment = "";
            state = State::fragment;
          } else if (c != kEnd) {
            // Any other byte begins a path: the base's query goes and its last segment is dropped,
            // so "d" against /a/b?q gives /a/d.
            url_.query.reset();
            ShortenPath(url_);
            state = State::path;
            --pointer_;
          }
        }
        return true;

      case State::relative_slash:
        if (Special() && (c == '/' || c == '\\')) {
          state = State::special_authority_ignore_slashes;
        } else if (c == '/') {
          state = State::authority;
        } else {
          // After a single slash the authority is the base's, but its path has not been copied, so
          // the new path replaces it whole.
          TakeBaseAuthority();
          state = State::path;
          --pointer_;
        }
        return true;

      case State::special_authority_slashes:
        state = State::special_authority_ignore_slashes;
        if (c == '/' && At(pointer_ + 1) == '/') {
          ++pointer_;
        } else {
          --pointer_;
        }
        return true;

      case State::special_authority_ignore_slashes:
        if (c != '/' && c != '\\') {
          state = State::authority;
          --pointer_;
        }
        return true;

      case State::authority:
        if (c == '@') {
          // The previous '@' was part of the credentials after all. In "a@b@h" the username is
          // first "a", then "%40b" is added to make "a%40b"; the '%' is not encoded again.
          if (at_sign_seen_) buffer_.insert(0, "%40");
          at_sign_seen_ = true;
          for (const char b : buffer_) {
            // The flag outlasts this loop, so in "u:p@q@h" the second round still goes to the
            // password, making it "p%40q". Later colons are encoded as ordinary text.
            if (b == ':' && !password_token_seen_) {
              password_token_seen_ = true;
              continue;
            }
            AppendEncoded(password_token_seen_ ? url_.password : url_.username,
                          static_cast<unsigned char>(b), EncodeSet::userinfo);
          }
          buffer_.clear();
        } else if (c == kEnd || c == '/' || c == '?' || c == '#' || (Special() && c == '\\')) {
          if (at_sign_seen_ && buffer_.empty()) return false;
          // The text since the last '@' is host and port, so it is read again: with the loop's + 1
          // the pointer lands on the buffer's first byte. This relies on each byte read having
          // added exactly one to the buffer; a "%40" put in above is cleared in the same step.
          pointer_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
          buffer_.clear();
          state = State::host;
        } else {
          buffer_ += static_cast<char>(c);
        }
        return true;

      case State::host:
        // Colons within brackets belong to an IPv6 address: in "[::1]:80" only the last one begins
        // the port.
        if (c == ':' && !inside_brackets_) {
          if (buffer_.empty()) return false;
          auto host = ParseHost(buffer_, !Special());
          if (!host) return false;
          url_.host = std::move(*host);
          buffer_.clear();
          state = State::port;
        } else if (c == kEnd || c == '/' || c == '?' || c == '#' || (Special() && c == '\\')) {
          --pointer_;
          if (Special() && buffer_.empty()) return false;
          auto host = ParseHost(buffer_, !Special());
          if (!host) return false;
          url_.host = std::move(*host);
          buffer_.clear();
          state = State::path_start;
        } else {
          if (c == '[') inside_brackets_ = true;
          if (c == ']') inside_brackets_ = false;
          buffer_ += static_cast<char>(c);
        }
        return true;

      case State::port:
        if (c != kEnd && textutil::IsAsciiDigit(c)) {
          buffer_ += static_cast<char>(c);
          return true;
        }
        if (c == kEnd || c == '/' || c == '?' || c == '#' || (Special() && c == '\\')) {
          if (!buffer_.empty()) {
            unsigned long port = 0;
            for (const char d : buffer_) {
              port = port * 10 + static_cast<unsigned long>(d - '0');
              // Tested after each digit, so the number never exceeds 655359 and cannot overflow
              // however many digits follow.
              if (port > 65535) return false;
            }
            if (static_cast<int>(port) == SpecialPort(url_.scheme)) {
              url_.port.reset();
            } else {
              url_.port = static_cast<std::uint16_t>(port);
            }
            buffer_.clear();
          }
          state = State::path_start;
          --pointer_;
          return true;
        }
        return false;

      case State::file:
        url_.scheme = "file";
        url_.host = "";
        if (c == '/' || c == '\\') {
          state = State::file_slash;
        } else if (base_ != nullptr && base_->scheme == "file") {
          url_.host = base_->host;
          url_.path = base_->path;
          url_.query = base_->query;
          if (c == '?') {
            url_.query = "";
            state = State::query;
          } else if (c == '#') {
            url_.fragment = "";
            state = State::fragment;
          } else if (c != kEnd) {
            url_.query.reset();
            if (!StartsWithWindowsDriveLetter(From(pointer_))) {
              ShortenPath(url_);
            } else {
              url_.path.clear();
            }
            state = State::path;
            --pointer_;
          }
        } else {
          state = State::path;
          --pointer_;
        }
        return true;

      case State::file_slash:
        if (c == '/' || c == '\\') {
          state = State::file_host;
        } else {
          if (base_ != nullptr && base_->scheme == "file") {
            url_.host = base_->host;
            if (!StartsWithWindowsDriveLetter(From(pointer_)) && !base_->path.empty() &&
                IsWindowsDriveLetter(base_->path[0], true)) {
              url_.path.push_back(base_->path[0]);
            }
          }
          state = State::path;
          --pointer_;
        }
        return true;

      case State::file_host:
        if (c == kEnd || c == '/' || c == '\\' || c == '?' || c == '#') {
          --pointer_;
          if (IsWindowsDriveLetter(buffer_)) {
            state = State::path;  // the buffer is not reset: it is the path's first segment
          } else if (buffer_.empty()) {
            url_.host = "";
            state = State::path_start;
          } else {
            auto host = ParseHost(buffer_, false);
            if (!host) return false;
            url_.host = *host == "localhost" ? "" : std::move(*host);
            buffer_.clear();
            state = State::path_start;
          }
        } else {
          buffer_ += static_cast<char>(c);
        }
        return true;

      case State::path_start:
        if (Special()) {
          state = State::path;
          if (c != '/' && c != '\\') --pointer_;
        } else if (c == '?') {
          url_.query = "";
          state = State::query;
        } else if (c == '#') {
          url_.fragment = "";
          state = State::fragment;
        } else if (c != kEnd) {
          state = State::path;
          if (c != '/') --pointer_;
        }
        return true;

      case State::path:
        if (c == kEnd || c == '/' || (Special() && c == '\\') || c == '?' || c == '#') {
          if (IsDoubleDot(buffer_)) {
            ShortenPath(url_);
            // A dot segment in last place leaves an empty one behind for the trailing slash:
            // "/a/b/.." becomes "/a/". When a slash follows, the next segment takes its place and
            // none is added.
            if (c != '/' && !(Special() && c == '\\')) url_.path.emplace_back();
          } else if (IsSingleDot(buffer_) && c != '/' && !(Special() && c == '\\')) {
            url_.path.emplace_back();
          } else if (!IsSingleDot(buffer_)) {
            // Only the first segment of a file path can be a drive. It is stored with a colon, the
            // form that ShortenPath and the tests on a base's path look for.
            if (url_.scheme == "file" && url_.path.empty() && IsWindowsDriveLetter(buffer_)) {
              buffer_[1] = ':';
            }
            // Empty segments are kept, so "/a//b" has three.
            url_.path.push_back(std::move(buffer_));
          }
          buffer_.clear();
          if (c == '?') {
            url_.query = "";
            state = State::query;
          } else if (c == '#') {
            url_.fragment = "";
            state = State::fragment;
          }
        } else {
          AppendEncoded(buffer_, static_cast<unsigned char>(c), EncodeSet::path);
        }
        return true;

      // https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
      case State::opaque_path:
        if (c == '?') {
          url_.query = "";
          state = State::query;
        } else if (c == '#') {
          url_.fragment = "";
          state = State::fragment;
        } else if (c == ' ') {
          // A space before the query or fragment is encoded, so that the path does not end in
          // one.
          const int next = At(pointer_ + 1);
          *url_.opaque_path += next == '?' || next == '#' ? "%20" : " ";
        } else if (c != kEnd) {
          AppendEncoded(*url_.opaque_path, static_cast<unsigned char>(c), EncodeSet::c0_control);
        }
        return true;

      case State::query:
        if (c == '#' || c == kEnd) {
          // The query is gathered whole before it is encoded, because the states see single bytes
          // and an encoder needs complete characters.
          AppendQuery();
          buffer_.clear();
          if (c == '#') {
            url_.fragment = "";
            state = State::fragment;
          }
        } else {
          buffer_ += static_cast<char>(c);
        }
        return true;

      case State::fragment:
        if (c != kEnd) {
          AppendEncoded(*url_.fragment, static_cast<unsigned char>(c), EncodeSet::fragment);
        }
        return true;
    }
    return false;
  }

  // https://url.spec.whatwg.org/#string-percent-encode-after-encoding of the buffer, in the
  // document's encoding where the URL takes one. ASCII is the same in nearly every encoding a
  // document can be in (UTF-16 and replacement encode as UTF-8), so mostly only text beyond it is
  // given to the encoder.
  void AppendQuery() {
    const EncodeSet set = Special() ? EncodeSet::special_query : EncodeSet::query;
    const bool own_encoding =
        encoding_ != nullptr && Special() && url_.scheme != "ws" && url_.scheme != "wss" &&
        (!encoding_->KeepsAscii() || std::any_of(buffer_.begin(), buffer_.end(), [](char b) {
          return static_cast<unsigned char>(b) >= 0x80;
        }));
    if (!own_encoding) {
      // Here the bytes of the input are percent-encoded as they stand.
      for (const char b : buffer_) AppendEncoded(*url_.query, static_cast<unsigned char>(b), set);
      return;
    }
    const EncodedText encoded = encoding_->Encode(buffer_);
    std::size_t next_error = 0;
    // Goes one past the last byte so that an error recorded at the very end is written as well.
    // The inner loop relies on the errors being in order of offset and allows several at one
    // offset. With bytes "ab" and an entry of 1 and 8364, the query gets "a%26%238364%3Bb"; these
    // escapes are added directly, since they are already encoded.
    for (std::size_t i = 0; i <= encoded.bytes.size(); ++i) {
      for (; next_error < encoded.unencodable.size() && encoded.unencodable[next_error].first == i;
           ++next_error) {
        *url_.query += "%26%23" + std::to_string(encoded.unencodable[next_error].second) + "%3B";
      }
      if (i < encoded.bytes.size()) {
        AppendEncoded(*url_.query, static_cast<unsigned char>(encoded.bytes[i]), set);
      }
    }
  }

  std::string input_;
  const Url* base_;
  const QueryEncoding* encoding_;
  Url url_;
  // Signed, because starting over sets it to -1 and a step back from the first byte takes it there
  // too.
  std::ptrdiff_t pointer_ = 0;
  std::string buffer_;
  bool at_sign_seen_ = false;
  bool inside_brackets_ = false;
  bool password_token_seen_ = false;
};

}  // namespace

std::optional<Url> Parse(std::string_view input, const Url* base, const QueryEncoding* encoding) {
  // Clean runs first, so no state ever meets a tab or newline, and pointer_ counts in the cleaned
  // text.
  return Parser(Clean(input), base, encoding).Run();
}

std::string Serialize(const Url& url, bool exclude_fragment) {
  std::string out = url.scheme + ":";
  if (url.host) {
    out += "//";
    // A password without a username still needs the separators and gives ":p@".
    if (!url.username.empty() || !url.password.empty()) {
      out += url.username;
      if (!url.password.empty()) out += ":" + url.password;
      out += "@";
    }
    out += *url.host;
    if (url.port) out += ":" + std::to_string(*url.port);
  }
  if (url.opaque_path) {
    out += *url.opaque_path;
  } else {
    // A path that would read as a host starts with "/.".
    if (!url.host && url.path.size() > 1 && url.path[0].empty()) out += "/.";
    // Each segment brings its own slash, so the segments "a" and "" give "/a/", and an empty path
    // gives nothing.
    for (const std::string& segment : url.path) out += "/" + segment;
  }
  if (url.query) out += "?" + *url.query;
  if (!exclude_fragment && url.fragment) out += "#" + *url.fragment;
  return out;
}

std::optional<std::string> Resolve(std::string_view input, const Url* base,
                                   const QueryEncoding* encoding) {
  std::optional<Url> url = Parse(input, base, encoding);
  if (!url) return std::nullopt;
  return Serialize(*url);
}

}  // namespace weburl
