// JavaScript split into tokens as ECMAScript's lexical grammar (section 12)
// splits it, with the web's HTML-like comments (Annex B.1.1) in classic
// scripts: one reader of scripts for every use the engine has of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace skarvel::js {

// The standard's input elements, by its names.
enum class TokenType : std::uint8_t {
  kWhiteSpace,      // a run of it, without line terminators
  kLineTerminator,  // a run of whitespace that holds at least one
  kSingleLineComment,
  kMultiLineComment,  // whether it holds a line terminator is asked of its text
  kHtmlComment,       // "<!--" or "-->" to the end of the line, in classic scripts
  kIdentifierName,    // identifiers and reserved words alike
  kPrivateIdentifier,
  kPunctuator,
  kNumericLiteral,
  kStringLiteral,
  kNoSubstitutionTemplate,
  kTemplateHead,
  kTemplateMiddle,
  kTemplateTail,
  kRegularExpressionLiteral,
  // Not the standard's: what this cannot read with certainty. A "/" whose
  // goal (division or a regular expression) the tokens before it do not
  // decide, bytes beyond ASCII outside literals and comments, and what the
  // grammar does not allow (an unclosed string, a stray backslash...). A
  // reader that changes scripts leaves one that holds such a token as it is.
  kUnsure,
  kEof,
};

struct Token {
  std::string_view text;
  TokenType type = TokenType::kEof;
};

enum class Goal : std::uint8_t { kScript, kModule };

// Reads tokens one after the other from text that stays in place. Any bytes
// may be given: nothing is read past the end, and every call moves on.
class Tokenizer {
 public:
  Tokenizer(std::string_view source, Goal goal) : source_(source), goal_(goal) {}

  Token Next();

 private:
  // What a "(", "[" or "{" was opened by, for the goal of a "/" after its
  // closer and for where a template's substitution ends.
  enum class Opener : std::uint8_t {
    kParen,
    kConditionParen,  // of if, while, for, with: a "/" after ")" begins a RegExp
    kBracket,
    kBrace,
    kSubstitution,  // "${" of a template
  };

  int At(std::size_t offset) const {
    return at_ + offset < source_.size() ? static_cast<std::uint8_t>(source_[at_ + offset]) : -1;
  }
  bool LineTerminatorAt(std::size_t offset, std::size_t& length) const;
  TokenType ReadWhitespace();
  TokenType ReadString(int quote);
  TokenType ReadTemplate(bool head);
  TokenType ReadNumber();
  TokenType ReadIdentifierName();
  TokenType ReadRegularExpression();
  TokenType ReadPunctuator();
  TokenType SlashGoal() const;  // kRegularExpressionLiteral, kPunctuator or kUnsure
  void Remember(const Token& token);

  std::string_view source_;
  Goal goal_;
  std::size_t at_ = 0;
  bool line_start_ = true;  // only whitespace and comments since a line terminator
  // What the last token other than whitespace and comments was.
  TokenType last_type_ = TokenType::kEof;
  std::string_view last_text_;
  bool last_closes_condition_ = false;  // a ")" of if, while, for, with
  bool last_keyword_before_paren_ = false;
  std::vector<Opener> open_;
};

// Whether the text of a MultiLineComment holds a line terminator, which
// counts as one for automatic semicolon insertion.
bool HoldsLineTerminator(std::string_view text);

}  // namespace skarvel::js
