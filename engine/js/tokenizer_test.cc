#include "engine/js/tokenizer.h"

#include <gtest/gtest.h>

#include <string>

namespace skarvel::js {
namespace {

// The tokens of `source`, each as a letter for its type and its text:
// I name, # private name, P punctuator, N number, S string, T template
// (whole or a part), R regular expression, C comment, H HTML-like comment,
// _ whitespace, L whitespace with a line terminator, ? unsure.
std::string Describe(std::string_view source, Goal goal = Goal::kScript) {
  std::string text;
  Tokenizer tokenizer(source, goal);
  std::size_t covered = 0;
  for (Token token = tokenizer.Next(); token.type != TokenType::kEof; token = tokenizer.Next()) {
    EXPECT_EQ(token.text.data(), source.data() + covered) << source;
    covered += token.text.size();
    char kind = '?';
    switch (token.type) {
      case TokenType::kIdentifierName:
        kind = 'I';
        break;
      case TokenType::kPrivateIdentifier:
        kind = '#';
        break;
      case TokenType::kPunctuator:
        kind = 'P';
        break;
      case TokenType::kNumericLiteral:
        kind = 'N';
        break;
      case TokenType::kStringLiteral:
        kind = 'S';
        break;
      case TokenType::kNoSubstitutionTemplate:
      case TokenType::kTemplateHead:
      case TokenType::kTemplateMiddle:
      case TokenType::kTemplateTail:
        kind = 'T';
        break;
      case TokenType::kRegularExpressionLiteral:
        kind = 'R';
        break;
      case TokenType::kSingleLineComment:
      case TokenType::kMultiLineComment:
        kind = 'C';
        break;
      case TokenType::kHtmlComment:
        kind = 'H';
        break;
      case TokenType::kWhiteSpace:
        kind = '_';
        break;
      case TokenType::kLineTerminator:
        kind = 'L';
        break;
      default:
        break;
    }
    if (!text.empty()) text += ' ';
    text += kind;
    if (kind != '_' && kind != 'L') text.append(":").append(token.text);
  }
  EXPECT_EQ(covered, source.size()) << source;
  return text;
}

TEST(JsTokenizerTest, SlashIsDivisionOrARegularExpressionByTheTokenBefore) {
  const struct {
    std::string_view source;
    std::string_view expected;
  } cases[] = {
      {"a / b / c", "I:a _ P:/ _ I:b _ P:/ _ I:c"},
      {"x = /a[/]b/gi.test(y)", "I:x _ P:= _ R:/a[/]b/gi P:. I:test P:( I:y P:)"},
      {"(a) / 2; f(a)/2", "P:( I:a P:) _ P:/ _ N:2 P:; _ I:f P:( I:a P:) P:/ N:2"},
      {"if (a) /b/.test(c)", "I:if _ P:( I:a P:) _ R:/b/ P:. I:test P:( I:c P:)"},
      {"return /x/; typeof /x/", "I:return _ R:/x/ P:; _ I:typeof _ R:/x/"},
      {"a[0] /= 2", "I:a P:[ N:0 P:] _ P:/= _ N:2"},
      {"'s' / 2 + `t` / 3", "S:'s' _ P:/ _ N:2 _ P:+ _ T:`t` _ P:/ _ N:3"},
      // Where the tokens do not decide it.
      {"} /a/", "P:} _ ?:/ I:a P:/"},
      {"yield /a/", "I:yield _ ?:/ I:a P:/"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(c.source), c.expected) << c.source;
}

TEST(JsTokenizerTest, ReadsTheLexicalGrammar) {
  const struct {
    std::string_view source;
    std::string_view expected;
  } cases[] = {
      // Templates with substitutions, nested, and braces inside them.
      {"`a${b + `c${d}`}e${{f}.f}`",
       "T:`a${ I:b _ P:+ _ T:`c${ I:d T:}` T:}e${ P:{ I:f P:} P:. I:f T:}`"},
      // Numbers: separators, other bases, BigInt, exponents, a dot after one.
      {"1_000 .5 0x1F 0b10n 1e-7 1..toString",
       "N:1_000 _ N:.5 _ N:0x1F _ N:0b10n _ N:1e-7 _ N:1. P:. I:toString"},
      {"3in", "?:3 I:in"},
      // Punctuators, longest first; optional chaining is not before a digit.
      {"a>>>=b?.c??d?.5:e", "I:a P:>>>= I:b P:?. I:c P:?? I:d P:? N:.5 P:: I:e"},
      {"#x in o; \\u0061b", "#:#x _ I:in _ I:o P:; _ I:\\u0061b"},
      {"a\\u00", "?:a ?:\\ I:u00"},
      // Strings, with a line continuation; a newline ends none.
      {"'a\\\nb' \"c\\\"d\"", "S:'a\\\nb' _ S:\"c\\\"d\""},
      {"'a\nb'", "?:'a L I:b ?:'"},
      // Comments and line terminators.
      {"a // b\r\nc /* d\n */ e", "I:a _ C:// b L I:c _ C:/* d\n */ _ I:e"},
      // HTML-like comments, in classic scripts only.
      {"<!-- a\nx -->y\n--> z", "H:<!-- a L I:x _ P:-- P:> I:y L H:--> z"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(c.source), c.expected) << c.source;
  EXPECT_EQ(Describe("a <!-- b", Goal::kModule), "I:a _ P:< P:! P:-- _ I:b");
}

TEST(JsTokenizerTest, BytesBeyondAsciiOutsideLiteralsAreUnsure) {
  // U+2028 ends a comment in a UTF-8 page only.
  EXPECT_EQ(Describe("// a\xe2\x80\xa8"
                     "b"),
            "?:// a\xe2\x80\xa8"
            "b");
  EXPECT_EQ(Describe("'\xc3\xa9' /* \xc3\xa9 */"), "S:'\xc3\xa9' _ C:/* \xc3\xa9 */");
  EXPECT_EQ(Describe("a\xc2\xa0"
                     "b"),
            "I:a ?:\xc2 ?:\xa0 I:b");
}

TEST(JsTokenizerTest, AnyBytesAreCoveredAndEnd) {
  std::string bytes;
  for (int i = 0; i < 4096; ++i) bytes += static_cast<char>((i * 7919) % 256);
  Describe(bytes);
  Describe(bytes, Goal::kModule);
}

TEST(JsTokenizerTest, MultiLineCommentsWithALineTerminator) {
  EXPECT_TRUE(HoldsLineTerminator("/*\n*/"));
  EXPECT_TRUE(HoldsLineTerminator("/*\xE2\x80\xA8*/"));
  EXPECT_FALSE(HoldsLineTerminator("/* */"));
}

}  // namespace
}  // namespace skarvel::js
