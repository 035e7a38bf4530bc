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

struct Token {
  TokenType type = TokenType::kEof;
  std::string_view text;  // the bytes it was read from, as they stand
  // A hash whose name would start an identifier: "id" to the standard, the
  // only kind that can be an ID selector.
  bool id_hash = false;
};

// Reads tokens one after the other from text that stays in place. Any bytes
// may be given: nothing is read past the end, and every call moves on.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view css) : css_(css) {}

  Token Next();
  std::size_t Position() const { return at_; }

 private:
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
