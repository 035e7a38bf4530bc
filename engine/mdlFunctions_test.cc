/*
 * Runs ReverseFind over a table of cases, each giving text, `find`, `start` and the expected
 * 1-based result. The cases cover path separators, case folding, empty inputs, rounding of
 * half-way starts to even, and starts outside the text.
 */
#include "engine/mdlFunctions.h"

#include <gtest/gtest.h>

namespace skarvel {
namespace {

struct ReverseFindCase {
  const char* text;
  const char* find;
  float start;
  std::int64_t expected;
};

TEST(ReverseFindTest, FollowsItsContract) {
  const ReverseFindCase cases[] = {
      {"C:\\web\\index.htm", "\\", -1, 7},
      {"index.htm", "\\", -1, 0},
      {"C:\\web\\", "\\", -1, 3},  // the last character is never looked at
      {"", "\\", -1, 0},
      {"abc", "", -1, -1},
      {"abc", "", 2.5f, 2},  // ties to even
      {"abc", "", 3.5f, 4},
      {"a.HTM", "htm", -1, 0},
      {"a.HTMx", "htm", -1, 3},
      {"\\", "\\", -1, 0},
      {"abcabc", "abc", 2, 1},
      {"abcabc", "ABC", 4, 4},
      {"abcabc", "abc", 7, 0},
      {"abcabc", "abc", 0, 0},
      {"/home/u/page.html", "/", -1, 8},
  };
  for (const auto& c : cases) {
    // On failure, names all three inputs of the failing row.
    EXPECT_EQ(ReverseFind(c.text, c.find, c.start), c.expected)
        << "text=\"" << c.text << "\" find=\"" << c.find << "\" start=" << c.start;
  }
}

}  // namespace
}  // namespace skarvel
