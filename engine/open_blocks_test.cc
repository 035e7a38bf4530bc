#include "engine/open_blocks.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace skarvel {
namespace {

// Feeds tags written as "<name", "<name hidden" or "</name" to the blocks,
// as the scan does, and says the effect of the last one before it moved
// the stack.
class Blocks {
 public:
  TagEffect Feed(const std::string& tags) {
    std::istringstream words(tags);
    std::vector<std::string> list;
    for (std::string word; words >> word;) {
      if (word == "hidden" && !list.empty()) {
        list.back() += " hidden";
      } else {
        list.push_back(word);
      }
    }
    TagEffect effect = TagEffect::kInline;
    for (const std::string& tag : list) {
      const bool end = tag.rfind("</", 0) == 0;
      const bool hidden = tag.find(" hidden") != std::string::npos;
      const std::string name = tag.substr(end ? 2 : 1, tag.find(' ') - (end ? 2 : 1));
      const ElementInfo element = ElementNamed(name);
      if (end) {
        effect = blocks.EndTagEffect(element, false);
        blocks.EndTag(element);
      } else {
        effect = blocks.StartTagEffect(element, hidden);
        blocks.StartTag(element, hidden, false);
      }
    }
    return effect;
  }

  OpenBlocks blocks;
};

TEST(OpenBlocksTest, ATagMakesABoxOnlyWhereABrowserActsOnIt) {
  struct Case {
    const char* tags;  // the effect asked of the last
    TagEffect effect;
  };
  const Case cases[] = {
      {"<div", TagEffect::kBreaks},
      {"<div </div", TagEffect::kBreaks},
      {"<p </div", TagEffect::kTransparent},           // no DIV open: dropped
      {"<ul <li </li </li", TagEffect::kTransparent},  // the LI is closed already
      {"<b", TagEffect::kInline},
      {"<td", TagEffect::kTransparent},  // a cell outside any table
      {"<table <tr <td", TagEffect::kBreaks},
      {"<table <tr <td <div </td", TagEffect::kBreaks},  // closes what is open inside
      {"<body <p <body", TagEffect::kTransparent},       // a second BODY
      {"<form <form", TagEffect::kTransparent},          // a second FORM
      {"<div hidden <p", TagEffect::kTransparent},       // nothing inside is drawn
      {"<div hidden </div <p", TagEffect::kBreaks},
      {"<meta", TagEffect::kTransparent},  // draws nothing
      {"</p", TagEffect::kBreaks},         // an empty paragraph even alone
      {"<svg <div", TagEffect::kBreaks},   // leaves SVG, as a browser does
      {"<svg <g", TagEffect::kInline},
  };
  for (const Case& c : cases) {
    Blocks blocks;
    EXPECT_EQ(static_cast<int>(blocks.Feed(c.tags)), static_cast<int>(c.effect)) << c.tags;
  }
}

TEST(OpenBlocksTest, TheStackFollowsTheEndsABrowserImplies) {
  Blocks blocks;
  blocks.Feed("<ul <li <p <li");
  // The second LI closed the paragraph and the first LI.
  EXPECT_EQ(blocks.blocks.Current().id, ElementNamed("li").id);
  EXPECT_EQ(blocks.blocks.Below(1).id, ElementNamed("ul").id);
  blocks.Feed("</ul");
  EXPECT_EQ(blocks.blocks.Current().id, 0);

  Blocks table;
  table.Feed("<table");
  EXPECT_TRUE(table.blocks.Fosters());  // text here is moved out in front
  table.Feed("<tr <td");
  EXPECT_FALSE(table.blocks.Fosters());
  EXPECT_TRUE(table.blocks.TableTagCounts(ElementNamed("tr"), true));
  EXPECT_FALSE(Blocks().blocks.TableTagCounts(ElementNamed("tr"), true));
}

TEST(OpenBlocksTest, NestingTooDeepToFollowIsTakenAsUnknown) {
  Blocks blocks;
  std::string tags;
  for (int i = 0; i < 1100; ++i) tags += "<div ";
  blocks.Feed(tags);
  EXPECT_EQ(blocks.blocks.Current().id, 0);
  EXPECT_EQ(static_cast<int>(blocks.Feed("<p")), static_cast<int>(TagEffect::kTransparent));
}

}  // namespace
}  // namespace skarvel
