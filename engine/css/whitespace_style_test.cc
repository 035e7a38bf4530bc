#include "engine/css/whitespace_style.h"

#include <gtest/gtest.h>

#include <string>

namespace skarvel::css {
namespace {

// "li .item #top", or "*" for every element.
std::string Describe(const Subjects& subjects) {
  if (subjects.all) return "*";
  std::string text;
  const auto add = [&](const std::string& name) { text += (text.empty() ? "" : " ") + name; };
  for (const auto& type : subjects.types) add(type);
  for (const auto& name : subjects.classes) add("." + name);
  for (const auto& id : subjects.ids) add("#" + id);
  return text;
}

// Skimmed by its bytes and read token by token, a sheet must say the same.
std::string Describe(std::string_view css) {
  WhitespaceStyle style;
  ReadStyleSheet(css, style, Reading::kSkimming);
  WhitespaceStyle taken;
  ReadStyleSheet(css, taken, Reading::kTokenByToken);
  EXPECT_TRUE(style == taken) << css;
  return "inline[" + Describe(style.inline_level) + "] keep[" + Describe(style.keeping) + "]";
}

TEST(WhitespaceStyleTest, FindsWhatMakesWhitespaceShowAndWhom) {
  const struct {
    std::string_view css;
    std::string_view expected;
  } cases[] = {
      // Subjects: the last compound of each selector, by name, class or ID.
      {"nav li { display: inline-block }", "inline[li] keep[]"},
      {"UL > LI.Item:hover, a + b ~ DIV{display:inline}", "inline[div li] keep[]"},
      {".menu .item{display:inline-flex}#top{display:contents}", "inline[.item #top] keep[]"},
      {"svg|rect, *|p {display:inline}", "inline[p rect] keep[]"},
      // What it cannot follow counts for every element.
      {"* {display:inline}", "inline[*] keep[]"},
      {"[data-x] {display:inline}", "inline[*] keep[]"},
      {":is(li, dt) {display:inline}", "inline[*] keep[]"},
      {"li:nth-child(2n) {display:inline}", "inline[li] keep[]"},
      {"%$ {display:inline}", "inline[*] keep[]"},
      // Values: inline-level, out of the flow, not drawn, or unknown.
      {"a{display:block}b{display:flex}c{display:grid}d{display:table-cell}e{display:list-item}",
       "inline[] keep[]"},
      {"a{display:ruby}b{display:none}c{display:var(--d)}d{display:block ruby}e{display:inherit}",
       "inline[a b c d e] keep[]"},
      {"a{float:left}b{float:none}c{position:absolute}d{position:relative}e{list-style:inside}",
       "inline[a c e] keep[]"},
      {"a{white-space:pre-wrap}b{white-space:nowrap}c{white-space-collapse:preserve-breaks}"
       "d{white-space:normal !important}",
       "inline[] keep[a c]"},
      // Custom properties mean nothing until used, and hold any block.
      {":root{--d: inline; --b: { display: inline }}", "inline[] keep[]"},
      // Grouping rules, nesting and its "&".
      {"@media screen { @supports (display:grid) { @layer x { dt { display:inline } } } }",
       "inline[dt] keep[]"},
      {".nav { display:inline; li { display:inline-block } &.open { white-space:pre } }",
       "inline[li .nav] keep[.open]"},
      {"main { & { display:inline } @media print { white-space: pre } }",
       "inline[main] keep[main]"},
      // Generated content is content before or after the element's whitespace.
      {"li::before { content: '-' } p:after { content: none } q::after { color: red }",
       "inline[li] keep[]"},
      // Rules that lay out no element's box, and keyframes that might.
      {"@font-face { font-family: x; display: inline } @page { display: inline }",
       "inline[] keep[]"},
      {"@keyframes k { to { display: inline } }", "inline[*] keep[]"},
      // Escapes, comments and broken rules.
      {".a\\:b { display: inline } /* p { display: inline } */", "inline[.a:b] keep[]"},
      {"p { display: inline", "inline[p] keep[]"},
      {"p { color: red; } } q { display: inline }", "inline[q] keep[]"},
      {"a::{display:inline}", "inline[a] keep[]"},
      // What a skim over the bytes must pass over as the tokens do.
      {"p{font-family:\"a;}\";display:inline}", "inline[p] keep[]"},
      {"p{color:red/*}*/;display:inline}q{x:'a\n}r{display:inline}", "inline[p r] keep[]"},
      {"p{background:url(a;b}c);display:inline}", "inline[p] keep[]"},
      {"p{--x:{;};display:inline}q{color:red;a:hover{display:inline}}", "inline[a p] keep[]"},
      {"p{dis\\play:inline}q{*display:inline}r{x:(;}display:inline)}", "inline[p] keep[]"},
      {"a:is(b{display:inline}", "inline[] keep[]"},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(c.css), c.expected) << c.css;
}

TEST(WhitespaceStyleTest, CollectsImports) {
  WhitespaceStyle style;
  ReadStyleSheet("@import url(a.css); @import 'b c.css' screen; @import url(\"d.css\");", style);
  EXPECT_EQ(style.imports, (std::vector<std::string>{"a.css", "b c.css", "d.css"}));
}

TEST(WhitespaceStyleTest, StyleAttributes) {
  const struct {
    std::string_view declarations;
    bool inline_level;
    bool keeps;
  } cases[] = {
      {"color: red; display: block", false, false},
      {"display:inline-block", true, false},
      {"DISPLAY : None", true, false},
      {"white-space: pre", false, true},
      {"float: right; white-space: break-spaces", true, true},
      {"display", false, false},
  };
  for (const auto& c : cases) {
    const DeclarationEffect effect = ReadStyleAttribute(c.declarations);
    EXPECT_EQ(effect.inline_level, c.inline_level) << c.declarations;
    EXPECT_EQ(effect.keeps_whitespace, c.keeps) << c.declarations;
  }
}

// Rules nested past any sensible depth are not followed, and count for all.
TEST(WhitespaceStyleTest, DeepNestingIsBounded) {
  std::string css;
  for (int i = 0; i < 100000; ++i) css += "a{";
  EXPECT_EQ(Describe(css), "inline[*] keep[*]");
}

}  // namespace
}  // namespace skarvel::css
