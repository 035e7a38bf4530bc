// CSS split into tokens as the CSS Syntax standard (level 3, section 4)
// splits it: one reader of stylesheets for every use the engine has of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace skarvel::css {

// The standard's token types, by its names.
enum class TokenType : std::uint8_t {
  kIdent,
  kFunction,   // its name and "("
  kAtKeyword,  // "@" and its name
  kHash,
  kString,
  kBadString,  // a string a newline ended
  kUrl,        // url( and an address without quotes )
  kBadUrl,
  kDelim,
  kNumber,
  kPercentage,
  kDimension,
  kWhitespace,
  kCdo,  // <!--
  kCdc,  // -->
  kColon,
  kSemicolon,
  kComma,
  kOpenSquare,
  kCloseSquare,
  kOpenParen,
  kCloseParen,
  kOpenCurly,
  kCloseCurly,
  // Not a token to the standard, which drops comments: reported so that a
  // printer can keep one, and skipped by readers that need no such thing.
  kComment,
  kEof,
};

// The text comes first: a token is built and copied for every few bytes, and
// its two whole words move without a stall on the byte of its type.
struct Token {
  std::string_view text;  // the bytes it was read from, as they stand
  TokenType type = TokenType::kEof;
  // A hash whose name would start an identifier: "id" to the standard, the
  // only kind that can be an ID selector.
  bool id_hash = false;
};

// Whether the token opens a simple block or a function, which the standard
// reads to the matching closer.
constexpr bool Opens(TokenType type) {
  return type == TokenType::kOpenCurly || type == TokenType::kOpenSquare ||
         type == TokenType::kOpenParen || type == TokenType::kFunction;
}

// The token that closes what `opener` opens; a function closes with ")".
constexpr TokenType Closer(TokenType opener) {
  switch (opener) {
    case TokenType::kOpenCurly:
      return TokenType::kCloseCurly;
    case TokenType::kOpenSquare:
      return TokenType::kCloseSquare;
    default:
      return TokenType::kCloseParen;
  }
}

namespace internal {
// The token that a byte is on its own (kEof for one that may begin more),
// whitespace, and the bytes that begin and continue a name (NUL and UTF-8
// beyond ASCII among them).
struct ByteTokens {
  TokenType single[256] = {};
  bool space[256] = {};
  bool name_start[256] = {};
  bool name[256] = {};
  constexpr ByteTokens() {
    for (auto& type : single) type = TokenType::kEof;
    const auto set = [this](char c, TokenType type) {
      single[static_cast<std::uint8_t>(c)] = type;
    };
    set('(', TokenType::kOpenParen);
    set(')', TokenType::kCloseParen);
    set('[', TokenType::kOpenSquare);
    set(']', TokenType::kCloseSquare);
    set('{', TokenType::kOpenCurly);
    set('}', TokenType::kCloseCurly);
    set(',', TokenType::kComma);
    set(':', TokenType::kColon);
    set(';', TokenType::kSemicolon);
    for (const char c : {' ', '\t', '\n', '\r', '\f'}) space[static_cast<std::uint8_t>(c)] = true;
    for (int c = 0; c < 256; ++c) {
      name_start[c] =
          (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c >= 0x80 || c == 0;
      name[c] = name_start[c] || (c >= '0' && c <= '9') || c == '-';
    }
  }
};
inline constexpr ByteTokens kByteTokens{};

}  // namespace internal

// Reads tokens one after the other from text that stays in place. Any bytes
// may be given: nothing is read past the end, and every call moves on.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view css) : css_(css) {}

  Token Next() {
    // The most common tokens, inline: punctuation of one byte, a run of
    // whitespace and a plain ident, which are most of a sheet's tokens.
    if (at_ < css_.size()) {
      const auto c = static_cast<std::uint8_t>(css_[at_]);
      const TokenType single = internal::kByteTokens.single[c];
      if (single != TokenType::kEof) {
        return {css_.substr(at_++, 1), single};
      }
      if (internal::kByteTokens.space[c]) {
        const std::size_t begin = at_;
        do {
          ++at_;
        } while (at_ < css_.size() &&
                 internal::kByteTokens.space[static_cast<std::uint8_t>(css_[at_])]);
        return {css_.substr(begin, at_ - begin), TokenType::kWhitespace};
      }
      if (internal::kByteTokens.name_start[c]) {
        // A name without escapes that no "(" follows: an ident.
        const std::size_t begin = at_;
        do {
          ++at_;
        } while (at_ < css_.size() &&
                 internal::kByteTokens.name[static_cast<std::uint8_t>(css_[at_])]);
        if (at_ == css_.size() || (css_[at_] != '(' && css_[at_] != '\\')) {
          return {css_.substr(begin, at_ - begin), TokenType::kIdent};
        }
        at_ = begin;
      }
    }
    return NextOther();
  }
  std::size_t Position() const { return at_; }
  // Goes on from `offset`, which must be where a token begins.
  void MoveTo(std::size_t offset) { at_ = offset; }

 private:
  Token NextOther();
  int At(std::size_t offset) const {
    return at_ + offset < css_.size() ? static_cast<std::uint8_t>(css_[at_ + offset]) : -1;
  }
  bool ValidEscapeAt(std::size_t offset) const;
  bool StartsIdentifierAt(std::size_t offset) const;
  bool StartsNumberAt(std::size_t offset) const;
  void ConsumeEscape();
  void ConsumeName();
  void ConsumeNumber();
  TokenType ConsumeNumeric();
  TokenType ConsumeIdentLike();
  TokenType ConsumeUrl();
  void ConsumeBadUrlRemnants();
  TokenType ConsumeString(int ending);

  std::string_view css_;
  std::size_t at_ = 0;
};

// The name or value a token's text stands for: escapes resolved, and for a
// hash, at-keyword or function the "#", "@" or "(" left out. ASCII letters
// are made lower case where `lower` asks for it.
std::string NameOf(const Token& token, bool lower);

}  // namespace skarvel::css
