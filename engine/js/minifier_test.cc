#include "engine/js/minifier.h"

#include <gtest/gtest.h>

#include <string>

namespace skarvel::js {
namespace {

TEST(JsMinifierTest, WhitespaceAndCommentsGoWhereTheTokensStayApart) {
  const struct {
    std::string_view source;
    std::string_view expected;
  } cases[] = {
      {"  var  a  =  b  +  c ;  // note\n", "var a=b+c;"},
      {"a + +b; a - -b; a++ + b; a - --b", "a+ +b;a- -b;a++ +b;a- --b"},
      {"1 .toString(); x in y; return /re/g in z", "1 .toString();x in y;return /re/g in z"},
      {"a < !--b", "a< !--b"},
      {"s = ' a  b ' + ` c  ${ d }  e `", "s=' a  b '+` c  ${d}  e `"},
      // Line breaks stay where a semicolon could be inserted.
      {"return\nx", "return\nx"},
      {"a\n++b", "a\n++b"},
      {"x\n(y)", "x\n(y)"},
      {"let x = 1\n[1].f()", "let x=1\n[1].f()"},
      {"a /* one\nline */ b", "a\nb"},
      // And go where none could be: after "{", ";" and ",", and before "}".
      {"if (a) {\n  b();\n  c(1,\n    2)\n}\n", "if(a){b();c(1,2)}"},
      // Kept comments, with what stands around them.
      {"/*! licence */\na();\n//# sourceMappingURL=a.map\n",
       "/*! licence */\na();\n//# sourceMappingURL=a.map\n"},
      {"a /*@cc_on b @*/ c", "a /*@cc_on b @*/ c"},
      // Kept whole: what the tokens do not decide.
      {"} /a/ ", "} /a/ "},
      {"x = 'unclosed", "x = 'unclosed"},
  };
  for (const auto& c : cases) {
    const std::string once = MinifyScript(c.source, Goal::kScript);
    EXPECT_EQ(once, c.expected) << c.source;
    EXPECT_EQ(MinifyScript(once, Goal::kScript), once) << c.source;
  }
}

TEST(JsMinifierTest, HtmlLikeCommentsAreCommentsInClassicScriptsOnly) {
  EXPECT_EQ(MinifyScript("<!-- hide\na()\n-->\n", Goal::kScript), "a()");
  EXPECT_EQ(MinifyScript("x = a <!-- b\n", Goal::kModule), "x=a<!--b");
}

}  // namespace
}  // namespace skarvel::js
