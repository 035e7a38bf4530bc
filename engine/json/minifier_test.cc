/*
 * Checks MinifyJson against a table of inputs and expected outputs. A single valid JSON value
 * loses its whitespace outside strings. Anything else comes back unchanged, including trailing
 * commas, several values, single quotes, leading zeros, comments, raw tabs in strings, form feeds,
 * and empty or blank text. A second test checks deeply nested input.
 */
#include "engine/json/minifier.h"

#include <gtest/gtest.h>

#include <string>

namespace skarvel::json {
namespace {

TEST(JsonMinifierTest, WhitespaceBetweenTokensGoes) {
  const struct {
    std::string_view json;
    std::string_view expected;
  } cases[] = {
      {" { \"@context\" : \"https://schema.org\" ,\n\t\"a b\" : [ 1 , -0.5e+3 , true , null ] } "
       "\r\n",
       "{\"@context\":\"https://schema.org\",\"a b\":[1,-0.5e+3,true,null]}"},
      // Strings and numbers byte for byte: escapes, spaces, bytes beyond ASCII.
      {"[ \"\\u00e9 \\\" \\\\ \\/ x  y\" , \"\xc3\xa9\" , 0 , 10.00 , 1E9 ]",
       "[\"\\u00e9 \\\" \\\\ \\/ x  y\",\"\xc3\xa9\",0,10.00,1E9]"},
      {" [ ] ", "[]"},
      {" { } ", "{}"},
      {" \"alone\" ", "\"alone\""},
      {"[[[[ 1 ]]]]", "[[[[1]]]]"},
      // Anything else stays as it is.
      {"{\"a\": 1,}", "{\"a\": 1,}"},
      {"[1, 2] [3]", "[1, 2] [3]"},
      {"{'a': 1}", "{'a': 1}"},
      {"[01, 2]", "[01, 2]"},
      {"[1., 2]", "[1., 2]"},
      {"[NaN ]", "[NaN ]"},
      {"// x\n[1]", "// x\n[1]"},
      {"[\"tab\there\"]", "[\"tab\there\"]"},
      {"[\"\\x41\"]", "[\"\\x41\"]"},
      {"{\"a\" 1}", "{\"a\" 1}"},
      {"[1 2]", "[1 2]"},
      {"[1, ", "[1, "},
      {" ", " "},
      {"", ""},
      {"\f[1]", "\f[1]"},
  };
  for (const auto& c : cases) {
    const std::string once = MinifyJson(c.json);
    EXPECT_EQ(once, c.expected) << c.json;
    // Minifying the output again must change nothing, both for minified values and for inputs
    // returned as they were.
    EXPECT_EQ(MinifyJson(once), once) << c.json;
  }
}

TEST(JsonMinifierTest, DeepNestingNeedsNoStack) {
  // 200000 opening brackets and as many closing ones make one valid value. The leading space must
  // go, so the expected output proves the input was accepted as JSON rather than returned
  // unchanged.
  const std::string deep = std::string(200000, '[') + std::string(200000, ']');
  EXPECT_EQ(MinifyJson(" " + deep), deep);
}

}  // namespace
}  // namespace skarvel::json
