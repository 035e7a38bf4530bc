/*
 * Tests the tokenizer three ways: splits checked against cases from the standard, NameOf's
 * resolving of escapes, and random bytes that must be covered exactly by tokens that are never
 * empty. Tokens writes each token as "type:text", so an expected list reads as the split itself.
 */
#include "engine/css/tokenizer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace skarvel::css {
namespace {

// Tokens written as "type:text", comments and whitespace included.
std::vector<std::string> Tokens(std::string_view css) {
  // Indexed by the value of TokenType, so the order must follow the enum; kEof needs no name,
  // since the loop stops before it.
  static constexpr const char* kNames[] = {
      "ident",  "function", "at",  "hash", "string", "bad-string", "url",    "bad-url", "delim",
      "number", "pct",      "dim", "ws",   "cdo",    "cdc",        "colon",  ";",       ",",
      "[",      "]",        "(",   ")",    "{",      "}",          "comment"};
  std::vector<std::string> out;
  Tokenizer tokenizer(css);
  for (Token token = tokenizer.Next(); token.type != TokenType::kEof; token = tokenizer.Next()) {
    out.push_back(std::string(kNames[static_cast<int>(token.type)]) + ":" +
                  std::string(token.text));
  }
  return out;
}

using List = std::vector<std::string>;

// Cases from the CSS Syntax standard's tokenizer, section 4.3.
TEST(CssTokenizerTest, SplitsAsTheStandardSays) {
  const struct {
    std::string_view css;
    List tokens;
  } cases[] = {
      {"a{b:c}", {"ident:a", "{:{", "ident:b", "colon::", "ident:c", "}:}"}},
      {"  \t\n", {"ws:  \t\n"}},
      {"/* x */a/**/b", {"comment:/* x */", "ident:a", "comment:/**/", "ident:b"}},
      {"/* open", {"comment:/* open"}},
      {"1px/**/2px", {"dim:1px", "comment:/**/", "dim:2px"}},
      {"12 +.5 -3e2 4E+1 50% 7.em",
       {"number:12", "ws: ", "number:+.5", "ws: ", "number:-3e2", "ws: ", "number:4E+1",
        "ws: ", "pct:50%", "ws: ", "number:7", "delim:.", "ident:em"}},
      {"1e 1e- 1ex", {"dim:1e", "ws: ", "dim:1e-", "ws: ", "dim:1ex"}},
      {"-x --y -1 -", {"ident:-x", "ws: ", "ident:--y", "ws: ", "number:-1", "ws: ", "delim:-"}},
      {"<!-- -->", {"cdo:<!--", "ws: ", "cdc:-->"}},
      {"#a #1 # #-", {"hash:#a", "ws: ", "hash:#1", "ws: ", "delim:#", "ws: ", "hash:#-"}},
      {"@media @ @-x", {"at:@media", "ws: ", "delim:@", "ws: ", "at:@-x"}},
      {"'a\\'b' \"c", {"string:'a\\'b'", "ws: ", "string:\"c"}},
      {"'a\nb'", {"bad-string:'a", "ws:\n", "ident:b", "string:'"}},
      {"'a\\\nb'", {"string:'a\\\nb'"}},
      {"url(a.png) url( b ) URL(c",
       {"url:url(a.png)", "ws: ", "url:url( b )", "ws: ", "url:URL(c"}},
      {"url(a b) x", {"bad-url:url(a b)", "ws: ", "ident:x"}},
      {"url(a\"b)", {"bad-url:url(a\"b)"}},
      {"url(\"a\")", {"function:url(", "string:\"a\"", "):)"}},
      {"url(  'a')", {"function:url( ", "ws: ", "string:'a'", "):)"}},
      {"u\\72l(x)", {"url:u\\72l(x)"}},
      {"calc(1px+2px)", {"function:calc(", "dim:1px", "dim:+2px", "):)"}},
      {"\\31 a \\", {"ident:\\31 a", "ws: ", "ident:\\"}},
      {"a\\\nb", {"ident:a", "delim:\\", "ws:\n", "ident:b"}},
      {"[x=y],;", {"[:[", "ident:x", "delim:=", "ident:y", "]:]", ",:,", ";:;"}},
      {"\xD0\xB6-1", {"ident:\xD0\xB6-1"}},
  };
  // Each failing case prints its input.
  for (const auto& c : cases) EXPECT_EQ(Tokens(c.css), c.tokens) << c.css;
  // NUL is read as U+FFFD, part of a name.
  EXPECT_EQ(Tokens(std::string_view("a\0b", 3)), List{std::string("ident:a\0b", 9)});
}

TEST(CssTokenizerTest, NamesResolveEscapes) {
  const struct {
    std::string_view css;
    bool lower;
    std::string name;
  } cases[] = {
      {"Display", true, "display"},
      {"\\64isplay", false, "display"},
      {"#Menu\\ Item", true, "menu item"},
      {"@MEDIA", true, "media"},
      {"Calc(", true, "calc"},
      {"a\\:b", false, "a:b"},
      {"\\e9 t\\E9", false, "\xC3\xA9t\xC3\xA9"},
      {"\\0 x", false, "\xEF\xBF\xBDx"},
  };
  for (const auto& c : cases) {
    // Each case is one token, the first the tokenizer gives.
    Tokenizer tokenizer(c.css);
    EXPECT_EQ(NameOf(tokenizer.Next(), c.lower), c.name) << c.css;
  }
}

// Any bytes: every token moves on, the tokens cover the text exactly, and
// nothing is read past its end.
TEST(CssTokenizerTest, AnyBytesAreCoveredExactly) {
  // A fixed seed, so every run tries the same texts.
  std::mt19937 random(11);
  // Bytes that reach the harder paths: escapes, quotes, comments, "url(", "<!--", numbers with "e"
  // and "%", and bytes beyond ASCII.
  const std::string alphabet = "ab-_\\'\"()/*{}[]<!->@#.+%e01 \n\r\f\t;:,url(\x80\xff";
  for (int round = 0; round < 3000; ++round) {
    // Lengths from 0 to 39, the empty text among them.
    std::string css(random() % 40, ' ');
    for (char& c : css) c = alphabet[random() % alphabet.size()];
    Tokenizer tokenizer(css);
    std::string joined;
    for (Token token = tokenizer.Next(); token.type != TokenType::kEof; token = tokenizer.Next()) {
      // An empty token would mean the tokenizer did not move on; ASSERT ends the test at the first
      // such token.
      ASSERT_FALSE(token.text.empty()) << css;
      joined += token.text;
    }
    // Equal only if the tokens leave no byte out and take none twice.
    EXPECT_EQ(joined, css);
  }
}

}  // namespace
}  // namespace skarvel::css
