/*
 * Turns CSS bytes into tokens by the CSS Syntax tokenizer's consume steps, for every case that
 * Tokenizer::Next does not finish inline. NextOther picks a branch by the first byte, and the
 * Consume helpers move at_ over the token's bytes and return its type. The token's text is then
 * cut from css_ between where it began and the new at_. At(offset) reads relative to at_ and gives
 * -1 past the end, so lookahead never reads beyond the text. NameOf works apart from the reader,
 * on a token's text alone: it resolves escapes to UTF-8 and can lower-case ASCII letters.
 */
#include "engine/css/tokenizer.h"

namespace skarvel::css {
namespace {

constexpr bool IsNewline(int c) {
  return c == '\n' || c == '\r' || c == '\f';
}
constexpr bool IsWhitespace(int c) {
  return IsNewline(c) || c == '\t' || c == ' ';
}
constexpr bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}
constexpr bool IsHexDigit(int c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr bool IsLetter(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
// Bytes of UTF-8 beyond ASCII, and NUL (which the standard reads as U+FFFD),
// start identifiers.
constexpr bool IsIdentStart(int c) {
  return IsLetter(c) || c >= 0x80 || c == '_' || c == 0;
}
constexpr bool IsIdentCodePoint(int c) {
  return IsIdentStart(c) || IsDigit(c) || c == '-';
}
constexpr bool IsNonPrintable(int c) {
  return (c >= 0 && c <= 0x08) || c == 0x0B || (c >= 0x0E && c <= 0x1F) || c == 0x7F;
}

// The ident code points by table, for the loop over a name, which most of a
// sheet's bytes are in.
struct ByteTables {
  bool ident[256] = {};
  constexpr ByteTables() {
    // Built at compile time, so the lookup in ConsumeName needs no setup at run time.
    for (int c = 0; c < 256; ++c) ident[c] = IsIdentCodePoint(c);
  }
};
constexpr ByteTables kTables;

}  // namespace

bool Tokenizer::ValidEscapeAt(std::size_t offset) const {
  // A backslash at the very end counts as an escape, since At gives -1 there and -1 is no newline;
  // "\" alone so reads as an ident.
  return At(offset) == '\\' && !IsNewline(At(offset + 1));
}

bool Tokenizer::StartsIdentifierAt(std::size_t offset) const {
  const int c = At(offset);
  if (c == '-') {
    const int next = At(offset + 1);
    // "-x", "--y" and "-\31" start identifiers, while "-1" and a lone "-" do not.
    return IsIdentStart(next) || next == '-' || ValidEscapeAt(offset + 1);
  }
  if (IsIdentStart(c)) return true;
  return ValidEscapeAt(offset);
}

bool Tokenizer::StartsNumberAt(std::size_t offset) const {
  int c = At(offset);
  // The sign moves only the local offset, never at_: "+.5" starts a number, "+." does not.
  if (c == '+' || c == '-') c = At(++offset);
  if (IsDigit(c)) return true;
  return c == '.' && IsDigit(At(offset + 1));
}

// After the "\": hex digits and one whitespace after them, or one byte.
void Tokenizer::ConsumeEscape() {
  ++at_;
  if (IsHexDigit(At(0))) {
    // At most six hex digits, then one whitespace byte, with CR LF taken as one: in "\31 a" the
    // escape is "\31 ", and "a" goes on the name.
    for (int digits = 0; digits < 6 && IsHexDigit(At(0)); ++digits) ++at_;
    if (At(0) == '\r' && At(1) == '\n') {
      at_ += 2;
    } else if (IsWhitespace(At(0))) {
      ++at_;
    }
  } else if (At(0) != -1) {
    ++at_;
  }
}

void Tokenizer::ConsumeName() {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(css_.data());
  for (;;) {
    while (at_ < css_.size() && kTables.ident[bytes[at_]]) ++at_;
    if (ValidEscapeAt(0)) {
      ConsumeEscape();
    } else {
      return;
    }
  }
}

void Tokenizer::ConsumeNumber() {
  if (At(0) == '+' || At(0) == '-') ++at_;
  while (IsDigit(At(0))) ++at_;
  // The point is taken only before a digit: "7.em" is the number 7, a delim "." and the ident
  // "em".
  if (At(0) == '.' && IsDigit(At(1))) {
    ++at_;
    while (IsDigit(At(0))) ++at_;
  }
  if (At(0) == 'e' || At(0) == 'E') {
    const std::size_t sign = (At(1) == '+' || At(1) == '-') ? 1 : 0;
    // An "e" is an exponent only when digits follow, after an optional sign; in "1e", "1e-" and
    // "1ex" it begins the unit of a dimension.
    if (IsDigit(At(1 + sign))) {
      at_ += 1 + sign;
      while (IsDigit(At(0))) ++at_;
    }
  }
}

TokenType Tokenizer::ConsumeNumeric() {
  ConsumeNumber();
  if (StartsIdentifierAt(0)) {
    ConsumeName();
    return TokenType::kDimension;
  }
  if (At(0) == '%') {
    ++at_;
    return TokenType::kPercentage;
  }
  return TokenType::kNumber;
}

TokenType Tokenizer::ConsumeIdentLike() {
  const std::size_t begin = at_;
  ConsumeName();
  if (At(0) != '(') return TokenType::kIdent;
  const std::string_view name = css_.substr(begin, at_ - begin);
  bool url = false;
  if (name.size() == 3) {
    // OR-ing 0x20 lower-cases the ASCII letters, so "URL(" is found as well.
    url = (name[0] | 0x20) == 'u' && (name[1] | 0x20) == 'r' && (name[2] | 0x20) == 'l';
  } else if (name.find('\\') != std::string_view::npos) {
    // An escaped name such as "u\72l" can still spell url.
    url = NameOf({name, TokenType::kIdent}, true) == "url";
  }
  ++at_;
  if (!url) return TokenType::kFunction;
  // "url(" and a quote, whitespace before it or not, is a function whose
  // argument is a string.
  std::size_t ahead = 0;
  while (IsWhitespace(At(ahead)) && IsWhitespace(At(ahead + 1))) ++ahead;
  const int next = IsWhitespace(At(ahead)) ? At(ahead + 1) : At(ahead);
  if (next == '"' || next == '\'') {
    // Only the whitespace before the last byte of it joins the function token; the last is read
    // next as its own token.
    at_ += ahead;
    return TokenType::kFunction;
  }
  return ConsumeUrl();
}

TokenType Tokenizer::ConsumeUrl() {
  while (IsWhitespace(At(0))) ++at_;
  for (;;) {
    const int c = At(0);
    if (c == ')') {
      ++at_;
      return TokenType::kUrl;
    }
    // An address the text ends before its ")" is still a url: "URL(c".
    if (c == -1) return TokenType::kUrl;
    // Whitespace inside the address is allowed only just before ")"; "url(a b)" is a bad url.
    if (IsWhitespace(c)) {
      while (IsWhitespace(At(0))) ++at_;
      if (At(0) == ')') {
        ++at_;
        return TokenType::kUrl;
      }
      if (At(0) == -1) return TokenType::kUrl;
      ConsumeBadUrlRemnants();
      return TokenType::kBadUrl;
    }
    if (c == '"' || c == '\'' || c == '(' || IsNonPrintable(c)) {
      ConsumeBadUrlRemnants();
      return TokenType::kBadUrl;
    }
    if (c == '\\') {
      // A backslash before a newline is no escape, and inside an address it makes a bad url.
      if (!ValidEscapeAt(0)) {
        ConsumeBadUrlRemnants();
        return TokenType::kBadUrl;
      }
      ConsumeEscape();
      continue;
    }
    ++at_;
  }
}

// Goes to just past ")" or to the end; escapes are taken whole, so "\)" does not close it.
void Tokenizer::ConsumeBadUrlRemnants() {
  for (;;) {
    const int c = At(0);
    if (c == -1) return;
    if (c == ')') {
      ++at_;
      return;
    }
    if (ValidEscapeAt(0)) {
      ConsumeEscape();
    } else {
      ++at_;
    }
  }
}

TokenType Tokenizer::ConsumeString(int ending) {
  // The opening quote, which `ending` repeats.
  ++at_;
  for (;;) {
    const int c = At(0);
    if (c == ending) {
      ++at_;
      return TokenType::kString;
    }
    // A string the text ends is still a string.
    if (c == -1) return TokenType::kString;
    // at_ stays on the newline, which the next call reads as whitespace: "'a\nb'" gives bad-string
    // "'a", then "\n".
    if (IsNewline(c)) return TokenType::kBadString;  // the newline is not its
    if (c == '\\') {
      const int next = At(1);
      // A backslash at the very end is taken alone.
      if (next == -1) {
        ++at_;
      } else if (IsNewline(next)) {
        // A backslash and a newline go on the string, with CR LF as one newline.
        at_ += (next == '\r' && At(2) == '\n') ? 3 : 2;
      } else {
        ConsumeEscape();
      }
      continue;
    }
    ++at_;
  }
}

Token Tokenizer::NextOther() {
  const std::size_t begin = at_;
  Token token;
  const int c = At(0);
  // Next hands over such names only when "(" or "\" follows them.
  if (IsLetter(c) || c == '_') {
    token.type = ConsumeIdentLike();
    token.text = css_.substr(begin, at_ - begin);
    return token;
  }
  if (c == -1) {
    token.type = TokenType::kEof;
  } else if (c == '/' && At(1) == '*') {
    const std::size_t close = css_.find("*/", at_ + 2);
    at_ = close == std::string_view::npos ? css_.size() : close + 2;
    token.type = TokenType::kComment;
  } else if (c == '"' || c == '\'') {
    token.type = ConsumeString(c);
  } else if (c == '#') {
    if (IsIdentCodePoint(At(1)) || ValidEscapeAt(1)) {
      // "#1" and "#-" are hashes but not of the id kind, since neither would start an identifier.
      token.id_hash = StartsIdentifierAt(1);
      ++at_;
      ConsumeName();
      token.type = TokenType::kHash;
    } else {
      ++at_;
      token.type = TokenType::kDelim;
    }
  } else if (c == '+' || c == '.') {
    if (StartsNumberAt(0)) {
      token.type = ConsumeNumeric();
    } else {
      ++at_;
      token.type = TokenType::kDelim;
    }
  } else if (c == '-') {
    // The order matters: "-1" is a number, "-->" a CDC, "-x" an ident, and anything else a delim
    // "-".
    if (StartsNumberAt(0)) {
      token.type = ConsumeNumeric();
    } else if (At(1) == '-' && At(2) == '>') {
      at_ += 3;
      token.type = TokenType::kCdc;
    } else if (StartsIdentifierAt(0)) {
      token.type = ConsumeIdentLike();
    } else {
      ++at_;
      token.type = TokenType::kDelim;
    }
  } else if (c == '<' && At(1) == '!' && At(2) == '-' && At(3) == '-') {
    at_ += 4;
    token.type = TokenType::kCdo;
  } else if (c == '@') {
    ++at_;
    // at_ is already past "@", so a lone "@" is a delim of that one byte.
    if (StartsIdentifierAt(0)) {
      ConsumeName();
      token.type = TokenType::kAtKeyword;
    } else {
      token.type = TokenType::kDelim;
    }
  } else if (c == '\\') {
    // A backslash before a newline is a delim of its own: "a\\\nb" gives ident, delim, whitespace,
    // ident.
    if (ValidEscapeAt(0)) {
      token.type = ConsumeIdentLike();
    } else {
      ++at_;
      token.type = TokenType::kDelim;
    }
  } else if (IsDigit(c)) {
    token.type = ConsumeNumeric();
  } else if (IsIdentStart(c)) {
    token.type = ConsumeIdentLike();
  } else {
    // Every other byte is a delim of one byte, so each call moves on at least one byte.
    ++at_;
    token.type = TokenType::kDelim;
  }
  token.text = css_.substr(begin, at_ - begin);
  return token;
}

std::string NameOf(const Token& token, bool lower) {
  std::string_view text = token.text;
  if (token.type == TokenType::kHash || token.type == TokenType::kAtKeyword) {
    text.remove_prefix(1);
  } else if (token.type == TokenType::kFunction) {
    // A function's name ends before its "(".
    text = text.substr(0, text.find('('));
  }
  if (text.find('\\') == std::string_view::npos) {
    // Most names hold no escape: their bytes as they stand.
    std::string name(text);
    if (lower) {
      for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
    }
    return name;
  }
  std::string name;
  name.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A backslash at the end of the text stays as it stands.
    if (c == '\\' && i + 1 < text.size()) {
      // An escape: a code point by its hex digits, or the byte after it.
      std::size_t digits = 0;
      std::uint32_t code = 0;
      while (digits < 6 && i + 1 + digits < text.size() &&
             IsHexDigit(static_cast<std::uint8_t>(text[i + 1 + digits]))) {
        const char h = text[i + 1 + digits];
        code = code * 16 + static_cast<std::uint32_t>(IsDigit(h) ? h - '0' : (h | 0x20) - 'a' + 10);
        ++digits;
      }
      if (digits == 0) {
        // A non-hex escape stands for the byte after it: "a\:b" gives "a:b".
        c = text[++i];
      } else {
        i += digits;
        // One whitespace after the hex digits belongs to the escape: "\e9 t" gives é, then t.
        if (i + 1 < text.size() && IsWhitespace(static_cast<std::uint8_t>(text[i + 1]))) ++i;
        // Zero, surrogates and code points beyond U+10FFFF become U+FFFD: "\0 x" gives EF BF BD,
        // then x.
        if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = 0xFFFD;
        if (code >= 0x80) {
          // As UTF-8: names compared with a page's bytes are compared as such.
          if (code < 0x800) {
            // Two bytes below 0x800: 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 = 0xA9.
            name += static_cast<char>(0xC0 | (code >> 6));
          } else {
            if (code < 0x10000) {
              name += static_cast<char>(0xE0 | (code >> 12));
            } else {
              name += static_cast<char>(0xF0 | (code >> 18));
              name += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            }
            name += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
          }
          name += static_cast<char>(0x80 | (code & 0x3F));
          continue;
        }
        // An escaped ASCII code point is then lower-cased like any other: "\64isplay" gives
        // "display".
        c = static_cast<char>(code);
      }
    }
    if (lower && c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
    name += c;
  }
  return name;
}

}  // namespace skarvel::css
