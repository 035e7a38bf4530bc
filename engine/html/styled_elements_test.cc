#include "engine/html/styled_elements.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace skarvel::html {
namespace {

// Tags as a string: "S" a styled start tag of element 1, "s" a plain one,
// "e" an end tag of element 1, "o" a start tag of element 2; and, for each
// "e", whether it may close a styled element.
TEST(StyledElementsTest, AnEndTagClosesAStyledElementOnlyAtItsDepth) {
  const struct {
    std::string tags;
    std::vector<bool> closes_styled;
  } cases[] = {
      {"Se", {true}},
      {"se", {false}},
      {"Ssee", {false, true}},     // a plain one inside: its end tag is not the styled one's
      {"sSee", {true, false}},     // a styled one inside a plain one
      {"SsSeee", {true, false, true}},
      {"Soee", {true, false}},     // other elements do not count
      {"eSe", {false, true}},      // a stray end tag first
      {"SSe", {true}},
      {"Sse", {false}},            // the plain one's end tag left out...
      {"Ssse", {false}},
      {"Sssee", {false, false}},   // ...until the styled one's depth is reached
  };
  for (const auto& c : cases) {
    StyledElements styled;
    std::vector<bool> closes;
    for (const char tag : c.tags) {
      if (tag == 'S' || tag == 's') styled.Start(1, tag == 'S');
      if (tag == 'o') styled.Start(2, true);
      if (tag == 'e') {
        closes.push_back(styled.EndClosesStyled(1));
        styled.End(1);
      }
    }
    EXPECT_EQ(closes, c.closes_styled) << c.tags;
  }
}

}  // namespace
}  // namespace skarvel::html
