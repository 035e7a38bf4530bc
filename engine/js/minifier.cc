#include "engine/js/minifier.h"

#include <vector>

namespace skarvel::js {
namespace {

bool IsSignificant(TokenType type) {
  return type != TokenType::kWhiteSpace && type != TokenType::kLineTerminator &&
         type != TokenType::kSingleLineComment && type != TokenType::kMultiLineComment &&
         type != TokenType::kHtmlComment;
}

// Comments that programs other than the script's own engine read.
bool IsKeptComment(const Token& token) {
  const std::string_view text = token.text;
  if (token.type == TokenType::kMultiLineComment) {
    return text.starts_with("/*!") || text.starts_with("/*@");
  }
  if (token.type == TokenType::kSingleLineComment) {
    return text.starts_with("//#") || text.starts_with("//@");
  }
  return false;
}

// A token that words run into: names, reserved words, numbers, private
// names, and regular expressions (whose flags are a name).
bool IsWordLike(TokenType type) {
  return type == TokenType::kIdentifierName || type == TokenType::kNumericLiteral ||
         type == TokenType::kPrivateIdentifier || type == TokenType::kRegularExpressionLiteral;
}

// Whether `a` then `b` need whitespace between them to stay the same two
// tokens: "a in", "a + +b", "a - -b", "1 .x", "a / /b/". A join this misses
// is found by reading the result again.
bool NeedsSpace(const Token& a, const Token& b) {
  if (IsWordLike(a.type) && (IsWordLike(b.type) || b.text.front() == '\\')) return true;
  const char last = a.text.back();
  const char first = b.text.front();
  if ((last == '+' || last == '-') && first == last) return true;
  if (a.type == TokenType::kNumericLiteral && first == '.') return true;
  if (last == '/' && (first == '/' || first == '*')) return true;
  if (last == '<' && first == '!') return true;  // "<!--" begins a comment
  return false;
}

// Where no semicolon could be inserted: after these a line break means
// nothing.
bool EndsWithoutInsertion(const Token& token) {
  return token.type == TokenType::kPunctuator &&
         (token.text == "{" || token.text == ";" || token.text == ",");
}

}  // namespace

std::string MinifyScript(std::string_view source, Goal goal) {
  std::vector<Token> tokens;
  tokens.reserve(source.size() / 3 + 1);  // about a token in three bytes, with whitespace
  Tokenizer tokenizer(source, goal);
  for (Token token = tokenizer.Next(); token.type != TokenType::kEof; token = tokenizer.Next()) {
    if (token.type == TokenType::kUnsure) return std::string(source);
    tokens.push_back(token);
  }
  std::string out;
  out.reserve(source.size());
  const Token* last = nullptr;
  std::size_t gap_begin = 0;  // where the whitespace and comments before the next token begin
  bool space = false, line = false, kept = false;
  for (std::size_t i = 0; i <= tokens.size(); ++i) {
    if (i < tokens.size() && !IsSignificant(tokens[i].type)) {
      const Token& token = tokens[i];
      space = true;
      line = line || token.type == TokenType::kLineTerminator ||
             token.type == TokenType::kSingleLineComment || token.type == TokenType::kHtmlComment ||
             (token.type == TokenType::kMultiLineComment && HoldsLineTerminator(token.text));
      kept = kept || IsKeptComment(token);
      continue;
    }
    const std::size_t gap_end =
        i < tokens.size() ? static_cast<std::size_t>(tokens[i].text.data() - source.data())
                          : source.size();
    if (kept) {
      // Kept comments, with all that stands around them.
      out.append(source.substr(gap_begin, gap_end - gap_begin));
    } else if (last != nullptr && i < tokens.size()) {
      const Token& next = tokens[i];
      if (line && !EndsWithoutInsertion(*last) && next.text != "}") {
        out += '\n';  // automatic semicolon insertion may see it
      } else if (space && NeedsSpace(*last, next)) {
        out += ' ';
      }
    }
    if (i == tokens.size()) break;
    out.append(tokens[i].text);
    last = &tokens[i];
    gap_begin = gap_end + tokens[i].text.size();
    space = line = kept = false;
  }
  if (out.size() >= source.size()) return std::string(source);
  // The result must read as the same tokens, and no others.
  Tokenizer again(out, goal);
  std::size_t n = 0;
  for (Token token = again.Next(); token.type != TokenType::kEof; token = again.Next()) {
    if (!IsSignificant(token.type)) continue;
    while (n < tokens.size() && !IsSignificant(tokens[n].type)) ++n;
    if (n == tokens.size() || token.type != tokens[n].type || token.text != tokens[n].text) {
      return std::string(source);
    }
    ++n;
  }
  while (n < tokens.size() && !IsSignificant(tokens[n].type)) ++n;
  return n == tokens.size() ? out : std::string(source);
}

}  // namespace skarvel::js
