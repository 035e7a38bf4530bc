/*
 * JSON text made smaller by dropping whitespace outside its strings. Reader walks the text once,
 * keeping a stack of open brackets and what each one expects next, and appends each accepted piece
 * to out_ as it goes. Strings, numbers and literals are copied byte for byte, never rewritten.
 * MinifyJson returns the input unchanged when the text is not one well-formed value, so the result
 * is never longer than the input.
 */
#include "engine/json/minifier.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace skarvel::json {
namespace {

// Only these four bytes count as JSON whitespace, so a form feed or a byte beyond ASCII between
// tokens fails the read.
bool IsWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHexDigit(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Reads one JSON text (RFC 8259) and writes it without whitespace outside
// its strings. Iterative: nesting is bounded by memory, not by the stack.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) { out_.reserve(text.size()); }

  bool Read() {
    // What each open array or object expects next.
    enum class Expect : std::uint8_t { kValueOrEnd, kValue, kCommaOrEnd, kKeyOrEnd, kKey, kColon };
    std::vector<char> open;  // '[' or '{'
    // The empty stack with kValue stands for the top-level value; done is set once the stack
    // empties after a value.
    Expect expect = Expect::kValue;
    bool done = false;
    for (;;) {
      SkipWhitespace();
      // Empty or all-whitespace input returns false, because done never becomes true.
      if (at_ == text_.size()) return done && open.empty();
      // A second value after a complete one fails, as in "1 2".
      if (done) return false;  // something after the value
      const char c = text_[at_];
      const bool in_object = !open.empty() && open.back() == '{';
      switch (expect) {
        case Expect::kColon:
          if (c != ':') return false;
          Take();
          expect = Expect::kValue;
          continue;
        case Expect::kCommaOrEnd:
          if (c == ',') {
            Take();
            // A trailing comma fails: in "[1,]" the "]" meets kValue, is not a closer there, and
            // fails as a literal.
            expect = in_object ? Expect::kKey : Expect::kValue;
            continue;
          }
          // The closer must match the innermost opener, so "[1}" fails.
          if (c != (in_object ? '}' : ']')) return false;
          Take();
          open.pop_back();
          if (open.empty()) done = true;
          expect = Expect::kCommaOrEnd;
          continue;
        case Expect::kKeyOrEnd:
        case Expect::kKey:
          if (expect == Expect::kKeyOrEnd && c == '}') {
            Take();
            open.pop_back();
            if (open.empty()) done = true;
            expect = Expect::kCommaOrEnd;
            continue;
          }
          // Keys must be strings; "{a:1}" fails here.
          if (c != '"' || !String()) return false;
          expect = Expect::kColon;
          continue;
        case Expect::kValueOrEnd:
        case Expect::kValue:
          if (expect == Expect::kValueOrEnd && c == ']') {
            Take();
            open.pop_back();
            if (open.empty()) done = true;
            expect = Expect::kCommaOrEnd;
            continue;
          }
          // Falls through to the value readers below.
          break;
      }
      // A value.
      if (c == '[' || c == '{') {
        Take();
        open.push_back(c);
        expect = c == '[' ? Expect::kValueOrEnd : Expect::kKeyOrEnd;
        continue;
      }
      bool read = false;
      if (c == '"') {
        read = String();
      } else if (c == '-' || IsDigit(c)) {
        read = Number();
      } else {
        // Literal matches a prefix only, so "trueX" reads "true" and then fails when "X" meets
        // kCommaOrEnd.
        read = Literal("true") || Literal("false") || Literal("null");
      }
      if (!read) return false;
      if (open.empty()) done = true;
      expect = Expect::kCommaOrEnd;
    }
  }

  // Moves out_ away, so it can be taken only once, after Read succeeds.
  std::string Output() && { return std::move(out_); }

 private:
  void SkipWhitespace() {
    while (at_ < text_.size() && IsWhitespace(text_[at_])) ++at_;
  }
  void Take() { out_ += text_[at_++]; }

  // A string from its opening quote; its bytes as they are.
  bool String() {
    const std::size_t begin = at_++;
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '"') {
        ++at_;
        out_.append(text_.substr(begin, at_ - begin));
        return true;
      }
      // Raw bytes below 0x20, such as a newline, must be escaped; bytes from 0x80 up pass
      // unchecked.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c == '\\') {
        if (at_ + 1 >= text_.size()) return false;
        const char escaped = text_[at_ + 1];
        if (escaped == 'u') {
          for (std::size_t i = 2; i < 6; ++i) {
            if (at_ + i >= text_.size() || !IsHexDigit(text_[at_ + i])) return false;
          }
          at_ += 6;
          continue;
        }
        if (std::string_view("\"\\/bfnrt").find(escaped) == std::string_view::npos) return false;
        at_ += 2;
        continue;
      }
      ++at_;
    }
    return false;
  }

  // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
  bool Number() {
    const std::size_t begin = at_;
    if (text_[at_] == '-') ++at_;
    if (at_ >= text_.size() || !IsDigit(text_[at_])) return false;
    // A leading zero stops the integer part, so "012" reads "0", and the "1" then fails as the
    // token after it.
    if (text_[at_] == '0') {
      ++at_;
    } else {
      while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
    }
    if (at_ < text_.size() && text_[at_] == '.') {
      ++at_;
      // A dot needs a digit after it; "1." and "1.e5" fail.
      if (at_ >= text_.size() || !IsDigit(text_[at_])) return false;
      while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
      ++at_;
      if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
      if (at_ >= text_.size() || !IsDigit(text_[at_])) return false;
      while (at_ < text_.size() && IsDigit(text_[at_])) ++at_;
    }
    out_.append(text_.substr(begin, at_ - begin));
    return true;
  }

  bool Literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    out_.append(word);
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  std::string out_;
};

}  // namespace

std::string MinifyJson(std::string_view text) {
  Reader reader(text);
  // On any failure the whole input is returned as it is.
  if (!reader.Read()) return std::string(text);
  return std::move(reader).Output();
}

}  // namespace skarvel::json
