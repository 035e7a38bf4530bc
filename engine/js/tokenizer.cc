#include "engine/js/tokenizer.h"

#include <algorithm>
#include <array>

namespace skarvel::js {
namespace {

bool IsAsciiLetter(int c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(int c) {
  return c >= '0' && c <= '9';
}
bool IsIdentifierStart(int c) {
  return IsAsciiLetter(c) || c == '$' || c == '_';
}
bool IsIdentifierPart(int c) {
  return IsIdentifierStart(c) || IsDigit(c);
}
// Whitespace of ASCII (section 12.2); others are bytes beyond ASCII, whose
// meaning depends on the page's encoding.
bool IsWhiteSpace(int c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// Reserved words and others after which an expression begins: a "/" after
// them begins a regular expression.
constexpr std::array<std::string_view, 13> kBeforeExpression = {
    "return", "typeof", "instanceof", "in",   "new",     "delete", "void",
    "throw",  "case",   "do",         "else", "extends", "of"};
// Words after which the goal of "/" depends on more than the tokens: where
// they are keywords or plain names.
constexpr std::array<std::string_view, 3> kUndecided = {"yield", "await", "let"};

}  // namespace

bool HoldsLineTerminator(std::string_view text) {
  return text.find_first_of("\n\r") != std::string_view::npos ||
         text.find("\xE2\x80\xA8") != std::string_view::npos ||
         text.find("\xE2\x80\xA9") != std::string_view::npos;
}

// LF, CR, CR LF; U+2028 and U+2029 as UTF-8 are left to kUnsure by the
// callers, since their bytes mean them only in a UTF-8 page.
bool Tokenizer::LineTerminatorAt(std::size_t offset, std::size_t& length) const {
  const int c = At(offset);
  if (c == '\n') {
    length = 1;
    return true;
  }
  if (c == '\r') {
    length = At(offset + 1) == '\n' ? 2 : 1;
    return true;
  }
  return false;
}

TokenType Tokenizer::ReadWhitespace() {
  bool line = false;
  for (;;) {
    std::size_t length = 0;
    if (IsWhiteSpace(At(0))) {
      ++at_;
    } else if (LineTerminatorAt(0, length)) {
      at_ += length;
      line = true;
    } else {
      return line ? TokenType::kLineTerminator : TokenType::kWhiteSpace;
    }
  }
}

TokenType Tokenizer::ReadString(int quote) {
  ++at_;
  for (;;) {
    const int c = At(0);
    std::size_t length = 0;
    if (c == -1 || LineTerminatorAt(0, length)) return TokenType::kUnsure;
    ++at_;
    if (c == quote) return TokenType::kStringLiteral;
    if (c == '\\') {
      if (At(0) == -1) return TokenType::kUnsure;
      at_ += LineTerminatorAt(0, length) ? length : 1;  // a line continuation, or one byte
    }
  }
}

// From after "`" (a head) or "}" (a middle or tail) to "`" or "${".
TokenType Tokenizer::ReadTemplate(bool head) {
  for (;;) {
    const int c = At(0);
    if (c == -1) return TokenType::kUnsure;
    if (c == '`') {
      ++at_;
      return head ? TokenType::kNoSubstitutionTemplate : TokenType::kTemplateTail;
    }
    if (c == '$' && At(1) == '{') {
      at_ += 2;
      open_.push_back(Opener::kSubstitution);
      return head ? TokenType::kTemplateHead : TokenType::kTemplateMiddle;
    }
    at_ += c == '\\' && At(1) != -1 ? 2 : 1;
  }
}

TokenType Tokenizer::ReadNumber() {
  const auto digits = [&](auto is_digit) {
    while (is_digit(At(0)) || (At(0) == '_' && is_digit(At(1)))) ++at_;
  };
  const int prefix = At(1) | 0x20;
  if (At(0) == '0' && (prefix == 'x' || prefix == 'o' || prefix == 'b')) {
    at_ += 2;
    const std::size_t begin = at_;
    digits([&](int c) {
      if (prefix == 'x') return IsDigit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
      if (prefix == 'o') return c >= '0' && c <= '7';
      return c == '0' || c == '1';
    });
    if (at_ == begin) return TokenType::kUnsure;
    if (At(0) == 'n') ++at_;
  } else {
    digits(IsDigit);
    if (At(0) == '.') {
      ++at_;
      digits(IsDigit);
    }
    if ((At(0) | 0x20) == 'e') {
      const std::size_t sign = (At(1) == '+' || At(1) == '-') ? 1 : 0;
      if (!IsDigit(At(1 + sign))) return TokenType::kUnsure;
      at_ += 1 + sign;
      digits(IsDigit);
    } else if (At(0) == 'n') {
      ++at_;
    }
  }
  // The source character after a number may not begin a name or a number.
  if (IsIdentifierPart(At(0)) || At(0) == '\\' || At(0) >= 0x80) return TokenType::kUnsure;
  return TokenType::kNumericLiteral;
}

// A name of ASCII letters, digits, "$", "_" and \u escapes.
TokenType Tokenizer::ReadIdentifierName() {
  const std::size_t begin = at_;
  for (;;) {
    const int c = At(0);
    if (IsIdentifierPart(c)) {
      ++at_;
    } else if (c == '\\') {
      if (At(1) != 'u') return TokenType::kUnsure;
      if (At(2) == '{') {
        std::size_t end = 3;
        while (At(end) != '}' && At(end) != -1 && end < 12) ++end;
        if (At(end) != '}') return TokenType::kUnsure;
        at_ += end + 1;
      } else {
        if (at_ + 6 > source_.size()) return TokenType::kUnsure;
        at_ += 6;
      }
    } else if (c >= 0x80 && at_ == begin) {
      return TokenType::kUnsure;  // a name beyond ASCII, or a space that is not one
    } else {
      return TokenType::kIdentifierName;
    }
  }
}

// From "/" to the end of its flags; classes may hold "/".
TokenType Tokenizer::ReadRegularExpression() {
  ++at_;
  bool in_class = false;
  for (;;) {
    const int c = At(0);
    std::size_t length = 0;
    if (c == -1 || LineTerminatorAt(0, length) || c >= 0x80) return TokenType::kUnsure;
    ++at_;
    if (c == '\\') {
      if (At(0) == -1 || LineTerminatorAt(0, length)) return TokenType::kUnsure;
      ++at_;
    } else if (c == '[') {
      in_class = true;
    } else if (c == ']') {
      in_class = false;
    } else if (c == '/' && !in_class) {
      break;
    }
  }
  while (IsIdentifierPart(At(0))) ++at_;
  if (At(0) == '\\' || At(0) >= 0x80) return TokenType::kUnsure;
  return TokenType::kRegularExpressionLiteral;
}

TokenType Tokenizer::ReadPunctuator() {
  // Longest first: three, two, one byte of the first byte's forms.
  const auto repeat = [&](std::size_t n) {
    for (std::size_t i = 1; i < n; ++i) {
      if (At(i) != At(0)) return false;
    }
    return true;
  };
  const int c = At(0), next = At(1);
  std::size_t length = 1;
  switch (c) {
    case '{':
    case '(':
    case ')':
    case '[':
    case ']':
    case ';':
    case ',':
    case '~':
    case ':':
      break;
    case '.':
      length = repeat(3) ? 3 : 1;
      break;
    case '<':  // <<= << <= <
    case '>':  // >>>= >>> >>= >> >= >
      if (c == '>' && repeat(3)) {
        length = At(3) == '=' ? 4 : 3;
      } else if (next == c) {
        length = At(2) == '=' ? 3 : 2;
      } else {
        length = next == '=' ? 2 : 1;
      }
      break;
    case '=':  // === == => =
    case '!':  // !== != !
      if (next == '=') {
        length = At(2) == '=' ? 3 : 2;
      } else {
        length = c == '=' && next == '>' ? 2 : 1;
      }
      break;
    case '*':  // **= ** *= *
    case '&':  // &&= && &= &
    case '|':  // ||= || |= |
    case '?':  // ??= ?? ?. ?
      if (next == c) {
        length = At(2) == '=' ? 3 : 2;
      } else if (c == '?') {
        length = next == '.' && !IsDigit(At(2)) ? 2 : 1;
      } else {
        length = next == '=' ? 2 : 1;
      }
      break;
    case '+':  // ++ += +
    case '-':  // -- -= -
      length = next == c || next == '=' ? 2 : 1;
      break;
    case '%':
    case '^':
      length = next == '=' ? 2 : 1;
      break;
    default:
      ++at_;
      return TokenType::kUnsure;
  }
  at_ += length;
  return TokenType::kPunctuator;
}

TokenType Tokenizer::SlashGoal() const {
  const auto among = [&](const auto& words) {
    return std::find(words.begin(), words.end(), last_text_) != words.end();
  };
  switch (last_type_) {
    case TokenType::kEof:
    case TokenType::kTemplateHead:
    case TokenType::kTemplateMiddle:
      return TokenType::kRegularExpressionLiteral;
    case TokenType::kIdentifierName:
      if (among(kBeforeExpression)) return TokenType::kRegularExpressionLiteral;
      if (among(kUndecided)) return TokenType::kUnsure;
      return TokenType::kPunctuator;
    case TokenType::kPunctuator:
      if (last_text_ == ")") {
        return last_closes_condition_ ? TokenType::kRegularExpressionLiteral
                                      : TokenType::kPunctuator;
      }
      if (last_text_ == "]") return TokenType::kPunctuator;
      // A block's "}" or an object's, "++" after an operand or before one.
      if (last_text_ == "}" || last_text_ == "++" || last_text_ == "--") return TokenType::kUnsure;
      return TokenType::kRegularExpressionLiteral;
    case TokenType::kNumericLiteral:
    case TokenType::kStringLiteral:
    case TokenType::kNoSubstitutionTemplate:
    case TokenType::kTemplateTail:
    case TokenType::kRegularExpressionLiteral:
    case TokenType::kPrivateIdentifier:
      return TokenType::kPunctuator;
    default:
      return TokenType::kUnsure;
  }
}

void Tokenizer::Remember(const Token& token) {
  switch (token.type) {
    case TokenType::kWhiteSpace:
    case TokenType::kSingleLineComment:
    case TokenType::kHtmlComment:
      return;
    case TokenType::kLineTerminator:
      line_start_ = true;
      return;
    case TokenType::kMultiLineComment:
      line_start_ = line_start_ || HoldsLineTerminator(token.text);
      return;
    default:
      break;
  }
  line_start_ = false;
  const bool condition_keyword =
      token.type == TokenType::kIdentifierName &&
      (token.text == "if" || token.text == "while" || token.text == "for" || token.text == "with");
  last_closes_condition_ = false;
  if (token.type == TokenType::kPunctuator) {
    if (token.text == "(") {
      open_.push_back(last_keyword_before_paren_ ? Opener::kConditionParen : Opener::kParen);
    } else if (token.text == "[") {
      open_.push_back(Opener::kBracket);
    } else if (token.text == "{") {
      open_.push_back(Opener::kBrace);
    } else if (token.text == ")" || token.text == "]" || token.text == "}") {
      if (!open_.empty()) {
        last_closes_condition_ = open_.back() == Opener::kConditionParen;
        open_.pop_back();
      }
    }
  }
  last_keyword_before_paren_ = condition_keyword;
  last_type_ = token.type;
  last_text_ = token.text;
}

Token Tokenizer::Next() {
  const std::size_t begin = at_;
  Token token;
  const int c = At(0);
  std::size_t length = 0;
  if (c == -1) {
    token.type = TokenType::kEof;
  } else if (IsWhiteSpace(c) || LineTerminatorAt(0, length)) {
    token.type = ReadWhitespace();
  } else if (c == '/' && At(1) == '/') {
    while (At(0) != -1 && !LineTerminatorAt(0, length)) ++at_;
    token.type = TokenType::kSingleLineComment;
    // In a UTF-8 page U+2028 and U+2029 end it, and what follows is code.
    if (HoldsLineTerminator(source_.substr(begin, at_ - begin))) token.type = TokenType::kUnsure;
  } else if (c == '/' && At(1) == '*') {
    const std::size_t close = source_.find("*/", at_ + 2);
    if (close == std::string_view::npos) {
      at_ = source_.size();
      token.type = TokenType::kUnsure;
    } else {
      at_ = close + 2;
      token.type = TokenType::kMultiLineComment;
    }
  } else if (goal_ == Goal::kScript && ((c == '<' && source_.substr(at_).starts_with("<!--")) ||
                                        (line_start_ && source_.substr(at_).starts_with("-->")))) {
    while (At(0) != -1 && !LineTerminatorAt(0, length)) ++at_;
    token.type = TokenType::kHtmlComment;
    if (HoldsLineTerminator(source_.substr(begin, at_ - begin))) token.type = TokenType::kUnsure;
  } else if (c == '/') {
    token.type = SlashGoal();
    if (token.type == TokenType::kRegularExpressionLiteral) {
      token.type = ReadRegularExpression();
    } else if (token.type == TokenType::kPunctuator) {
      at_ += At(1) == '=' ? 2 : 1;
    } else {
      ++at_;
    }
  } else if (c == '"' || c == '\'') {
    token.type = ReadString(c);
  } else if (c == '`') {
    ++at_;
    token.type = ReadTemplate(true);
  } else if (c == '}' && !open_.empty() && open_.back() == Opener::kSubstitution) {
    open_.pop_back();
    ++at_;
    token.type = ReadTemplate(false);
  } else if (IsDigit(c) || (c == '.' && IsDigit(At(1)))) {
    token.type = ReadNumber();
  } else if (IsIdentifierStart(c) || c == '\\') {
    token.type = ReadIdentifierName();
  } else if (c == '#' && (IsIdentifierStart(At(1)) || At(1) == '\\')) {
    ++at_;
    token.type = ReadIdentifierName() == TokenType::kIdentifierName ? TokenType::kPrivateIdentifier
                                                                    : TokenType::kUnsure;
  } else if (c == '}') {
    ++at_;
    token.type = TokenType::kPunctuator;
  } else if (c >= 0x80) {
    ++at_;
    token.type = TokenType::kUnsure;
  } else {
    token.type = ReadPunctuator();
  }
  if (at_ == begin && token.type != TokenType::kEof) ++at_;  // every call moves on
  token.text = source_.substr(begin, at_ - begin);
  Remember(token);
  return token;
}

}  // namespace skarvel::js
