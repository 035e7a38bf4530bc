#include "engine/references.h"

#include <gtest/gtest.h>

#include <string>

namespace skarvel {
namespace {

std::string Shortened(std::string text, char next = ' ') {
  const std::size_t length = ShortenReferences(reinterpret_cast<std::uint8_t*>(text.data()),
                                               text.size(), static_cast<std::uint8_t>(next));
  text.resize(length);
  return text;
}

TEST(ReferencesTest, ReferencesThatReadTheSameWrittenOutAreWrittenOut) {
  const struct {
    const char* text;
    const char* shortened;
  } kCases[] = {
      {"a &gt; b", "a > b"},
      {"&quot;q&quot; &apos;a&apos;", "\"q\" 'a'"},
      {"&#62;&#x3e;&#X3E;&#0062;&#39;&#37;&#64;", ">>>>'%@"},
      {"x &amp; y, &lt; 3", "x & y, < 3"},
      // "&" and "<" stay where what follows would make a reference or a tag.
      {"&amp;amp; &amp;#1; &amp;x", "&amp;amp; &amp;#1; &amp;x"},
      {"&lt;b&gt; &lt;/p&gt; &lt;!-- &lt;?x", "&lt;b> &lt;/p> &lt;!-- &lt;?x"},
      // Nothing that may end or begin a reference with what stands beside
      // it, or begin markup after a "<".
      {"&#59;&#35;&#38;x&#33;&#47;&#63;&#65;&#48;", "&#59;&#35;&#38;x&#33;&#47;&#63;&#65;&#48;"},
      // Nor characters beyond ASCII, whose bytes depend on the page's encoding.
      {"&nbsp;&#160;&#xA0;&eacute;", "&nbsp;&#160;&#xA0;&eacute;"},
      // Nor references without their ";", cut off, or too long.
      {"&gt &#62 &#x; &#; &#x000003E; &", "&gt &#62 &#x; &#; &#x000003E; &"},
  };
  for (const auto& c : kCases) EXPECT_EQ(Shortened(c.text), c.shortened) << c.text;
}

TEST(ReferencesTest, WhatFollowsTheTextCounts) {
  EXPECT_EQ(Shortened("a&amp;", 'b'), "a&amp;");
  EXPECT_EQ(Shortened("a&amp;", '<'), "a&");
  EXPECT_EQ(Shortened("&lt;", 'p'), "&lt;");
  EXPECT_EQ(Shortened("&lt;", '\n'), "<");
}

TEST(ReferencesTest, ACutReferenceIsFound) {
  const auto cut = [](std::string text) {
    return CutReference(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  };
  EXPECT_EQ(cut("a &am"), 2u);
  EXPECT_EQ(cut("a &#x3"), 2u);
  EXPECT_EQ(cut("a &"), 2u);
  EXPECT_EQ(cut("a &amp;"), 7u);
  EXPECT_EQ(cut("& b"), 3u);
  EXPECT_EQ(cut("&abcdefghijkl"), 13u);  // longer than any it rewrites
}

TEST(ReferencesTest, NumericReferencesBeyondAsciiAreKnown) {
  const struct {
    std::string text;
    bool beyond;
  } cases[] = {
      {"&#8203;", true},
      {"&#x200B;x", true},
      {"&#X80", true},
      {"&#128", true},
      {"&#000000065;", false},
      {"&#x7f;", false},
      {"&#127;", false},
      {"&#;", false},
      {"&#x;", false},
      {"&nbsp;", false},
      {"&#", false},
      {"#8203;", false},
      {"&#99999999999999999999;", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BeginsReferenceBeyondAscii(reinterpret_cast<const std::uint8_t*>(c.text.data()),
                                         c.text.size()),
              c.beyond)
        << c.text;
  }
}

}  // namespace
}  // namespace skarvel
