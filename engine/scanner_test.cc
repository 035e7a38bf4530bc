#include "engine/scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace skarvel {
namespace {

// Cases are written as the examples are: · a space, ⇥ a tab, ␍ CR, ␊ LF.
std::string Text(std::string_view notation) {
  static const std::pair<std::string_view, char> kSigns[] = {
      {"·", ' '}, {"⇥", '\t'}, {"␍", '\r'}, {"␊", '\n'}};
  std::string text;
  for (std::size_t i = 0; i < notation.size();) {
    bool replaced = false;
    for (const auto& [sign, c] : kSigns) {
      if (notation.substr(i, sign.size()) == sign) {
        text += c;
        i += sign.size();
        replaced = true;
        break;
      }
    }
    if (!replaced) text += notation[i++];
  }
  return text;
}

struct ScanCase {
  const char* input;
  const char* expected;
};

void ExpectCompacts(const std::vector<ScanCase>& cases) {
  for (const auto& c : cases) {
    EXPECT_EQ(CompactText(Text(c.input)), Text(c.expected)) << "input: " << c.input;
  }
}

TEST(ScannerTest, LineBreaksTabsAndSpaces) {
  ExpectCompacts({
      {"", ""},
      {"Hello␍␊World", "HelloWorld"},
      {"<p>␍␊</p>␍␊", "<p></p>"},
      {"<p>a</p>␊<p>b</p>", "<p>a</p>␊<p>b</p>"},
      {"a␍b", "a␍b"},
      {"a␍␍␊b", "a␍b"},
      {"<p␍␊class=a>", "<p␍␊class=a>"},
      {"<p>⇥x⇥</p>", "<p>x</p>"},
      {"<··p··>", "<p>"},
      {"a··=··b", "a=b"},
      {"one···two·⇥·three", "one·two·three"},
      {"x·", "x·"},
  });
}

TEST(ScannerTest, SpaceBetweenTags) {
  ExpectCompacts({
      {"<td>1</td>·<td>2</td>", "<td>1</td><td>2</td>"},
      {"</b>·<i>", "</b>·<i>"},
      {"</b>·</i>", "</b></i>"},
      {"</b>·<a␍␊href=x>", "</b><a␍␊href=x>"},
      {"</b>·<a⇥b>", "</b><ab>"},
      {"</b>···<td>", "</b><td>"},
  });
}

TEST(ScannerTest, Comments) {
  ExpectCompacts({
      {"a<!--·one·-->·b·<!--·two·-->c", "a·b·c"},
      {"a<!-->b", "ab"},
      {"a<!--->b", "ab"},
      {"a<!---->b", "ab"},
      {"a<!--x--!>b", "ab"},
      {"a<!--·x·--->b", "ab"},
      {"a<!--x->y-->b", "ab"},
      {"<!--[if·IE]><p>x</p><![endif]-->y", "y"},
      // A comment that never ends is no comment, and the scan still ends.
      {"a<!--·x", "a<!--·x"},
      {"a<!--··x>··y<!--·z", "a<!--·x>·y<!--·z"},
      {"<!--", "<!--"},
      {"<!-", "<!-"},
  });
}

TEST(ScannerTest, DeclarationsAreKept) {
  ExpectCompacts({
      {"<!DOCTYPE·html>␍␊<p>·x·</p>", "<!DOCTYPE·html><p>·x·</p>"},
      {"<!DOCTYPE·html>␍␊<!--·c·-->x", "<!DOCTYPE·html>x"},
      {"<!DOCTYPE·html·PUBLIC·\"-//W3C//DTD·XHTML·1.0·Strict//EN\"·"
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">·z",
       "<!DOCTYPE·html·PUBLIC·\"-//W3C//DTD·XHTML·1.0·Strict//EN\"·"
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">·z"},
      {"<!DOCTYPE·x·a=\"b\">·<a·b=\"c\">·z", "<!DOCTYPE·x·a=\"b\">·<a·b=c>·z"},
      {"<![CDATA[·x·]]>", "<![CDATA[·x·]]>"},
      {"<!-x->·y", "<!-x->·y"},
  });
}

TEST(ScannerTest, ProtectedBlocks) {
  ExpectCompacts({
      {"<pre>··a␍␊··b··</pre>··c··", "<pre>··a␍␊··b··</pre>·c·"},
      {"<SCRIPT>x··=··1;␍␊</SCRIPT>··y", "<SCRIPT>x··=··1;␍␊</SCRIPT>·y"},
      {"<pre>a··b</strong>c··d</pre>e··f", "<pre>a··b</strong>c··d</pre>e·f"},
      {"<pre>a␍␊</strike>b␍␊</pre>␍␊", "<pre>a␍␊</strike>b␍␊</pre>"},
      {"<pre><pre>a··b</pre>c··d</pre>e··f", "<pre><pre>a··b</pre>c··d</pre>e·f"},
      {"<b>x</pre>··y", "<b>x</pre>·y"},
      {"<preview>a··b</preview>", "<preview>a·b</preview>"},
      {"<strong>a··b", "<strong>a·b"},
      {"<textarea·name=t>a··b␍␊</TextArea>··c", "<textarea·name=t>a··b␍␊</TextArea>·c"},
      {"<style>a··b</style·>··c", "<style>a··b</style>·c"},
      {"<applet/>a··b</applet>", "<applet/>a··b</applet>"},
      {"<scripts>a··b", "<scripts>a·b"},
      {"<·pre>a··b</pre>", "<pre>a··b</pre>"},
      {"<pre>a··b", "<pre>a··b"},
      // The last character of a block's contents stays; the space after the block goes.
      {"<script·src=\"a.js\">·</script>·<br>", "<script·src=\"a.js\">·</script><br>"},
      {"<pre>x·</pre>·<b>", "<pre>x·</pre>·<b>"},
  });
}

TEST(ScannerTest, ProtectedBlocksNestBeyond255) {
  std::string opening, closing;
  for (int i = 0; i < 300; ++i) {
    opening += "<pre>";
    closing += "</pre>";
  }
  EXPECT_EQ(CompactText(opening + "a  b" + closing + "  c"), opening + "a  b" + closing + " c");
}

TEST(ScannerTest, AttributeQuotes) {
  ExpectCompacts({
      {"<td·width=\"100\"·align=\"center\">x</td>·z", "<td·width=100·align=center>x</td>·z"},
      {"<td·width=\"100\"·align=\"center\">x</td>", "<td·width=100·align=\"center\">x</td>"},
      {"<img·src=\"a.gif\"·alt=\"cat\"·border=\"0\">·z", "<img·src=a.gif·alt=\"cat\"·border=0>·z"},
      {"<img·src=\"a\"·Alt=\"cat\">·z", "<img·src=a·Alt=\"cat\">·z"},
      {"<font·face=\"Arial,·Helvetica\"·size=\"2\">·z",
       "<font·face=\"Arial,·Helvetica\"·size=2>·z"},
      {"<input·value=\"\">·z", "<input·value=\"\">·z"},
      {"<br·clear=\"all\"/>·z", "<br·clear=all·/>·z"},
      {"<br·clear=\"all\"·/>·z", "<br·clear=all·/>·z"},
      {"<a·title=\"SALTY\"·href=\"x\">·z", "<a·title=SALTY·href=x>·z"},
      {"<a·href·=·\"x\"·>·z", "<a·href=x>·z"},
      {"He·said·\"hi\"·<b·class=\"x\">ok</b>·z", "He·said·\"hi\"·<b·class=x>ok</b>·z"},
      {"<pre·class=\"x\">a</pre>·<p·class=\"y\">·z", "<pre·class=\"x\">a</pre>·<p·class=y>·z"},
  });
}

TEST(ScannerTest, AttributeQuotesStayWhereABrowserNeedsThem) {
  ExpectCompacts({
      // No closing quote.
      {"<a·href=\"x>·z", "<a·href=\"x>·z"},
      // Tab, line feed, carriage return, form feed or ">" in the value.
      {"<a·b=\"x⇥y\">·z", "<a·b=\"xy\">·z"},
      {"<a·b=\"x␊y\">·z", "<a·b=\"x␊y\">·z"},
      {"<a·b=\"x␍␊y\">·z", "<a·b=\"x␍␊y\">·z"},
      {"<a·b=\"x\fy\">·z", "<a·b=\"x\fy\">·z"},
      // A value that starts with a single quote.
      {"<a·b=\"'x\">·z", "<a·b=\"'x\">·z"},
      // The next attribute would run into the value.
      {"<a·b=\"x\"c=\"y\">·z", "<a·b=\"x\"c=y>·z"},
      // ">" inside a value does not end the tag, so later tags are read right.
      {"x<a·href=\"b>c\">␍␊<b·class=\"y\">·z", "x<a·href=\"b>c\"><b·class=y>·z"},
      // Single-quoted values hold double quotes and ">" as plain text.
      {"<a·b='x\"y>'·c=\"d\">·z", "<a·b='x\"y>'·c=d>·z"},
      {"<a·b·=·'x'·c=\"d\">·z", "<a·b='x'·c=d>·z"},
      // A stray quote opens no value and changes nothing after it.
      {"<a·href=x\">t</a>·<b·class=\"y\">·z", "<a·href=x\">t</a>·<b·class=y>·z"},
      {"<p·\"x\">·<b·class=\"y\">·z", "<p·\"x\">·<b·class=y>·z"},
      // Comments and protected names inside a value are text.
      {"<a·title=\"<!--\">·<b·c=\"-->\">·z", "<a·title=\"<!--\">·<b·c=\"-->\">·z"},
      {"<a·title=\"<pre>\">a··b", "<a·title=\"<pre>\">a·b"},
      // A "<" keeps the quotes, so that the next run reads the page the same way.
      {"<a·title=\"<!--\">·z", "<a·title=\"<!--\">·z"},
      {"<a·title=\"a<b\">·z", "<a·title=\"a<b\">·z"},
  });
}

TEST(ScannerTest, EveryByteValuePassesThrough) {
  std::string plain;
  for (int c = 0; c < 256; ++c) {
    if (c != '\t' && c != '\r' && c != ' ' && c != '=' && c != '<' && c != '>' && c != '"' &&
        c != '\'') {
      plain += static_cast<char>(c);
    }
  }
  const std::string input = plain + "<p class=\"" + plain + "\">" + plain + "<pre>\t " + plain +
                            " \t</pre>" + std::string(1, '\0');
  const std::string expected = plain + "<p class=\"" + plain + "\">" + plain + "<pre>\t " + plain +
                               " \t</pre>" + std::string(1, '\0');
  EXPECT_EQ(CompactText(input), expected);
}

class RecordingProgress final : public ProgressDisplay {
 public:
  void Show() override {}
  void DrawBlock(int block) override { blocks.push_back(block); }
  void Hide() override {}
  void PumpEvents() override {}
  std::vector<int> blocks;
};

TEST(ScannerProgressTest, StepsFollowTheProgressValue) {
  struct Case {
    std::string input;
    std::size_t steps;
  };
  const Case cases[] = {
      {"", 0},
      {"x", 1},  // its only progress value is 6
      {std::string(35, 'x'), 9},
      {std::string(36, 'x'), 10},
      {std::string(1'000'000, 'x'), 10},
      {std::string(1000, '\t'), 6},  // scan position stays put while the text shrinks
  };
  for (const auto& c : cases) {
    RecordingProgress progress;
    CompactText(c.input, progress);
    EXPECT_EQ(progress.blocks.size(), c.steps) << "input of " << c.input.size() << " bytes";
    for (std::size_t i = 0; i < progress.blocks.size(); ++i) EXPECT_EQ(progress.blocks[i], i + 1);
  }
}

// The scan as first written, one character and one string splice at a time,
// for text without quotes, comments or protected blocks, where nothing has
// changed since.
struct LiteralScan {
  explicit LiteralScan(std::string_view content) : text("1234" + std::string(content) + "4321") {
    std::int64_t length = static_cast<std::int64_t>(text.size());
    std::int64_t last_step = 0;
    while (pos != length - 4) {
      ++pos;
      const std::int64_t value = 11 * pos / length;
      if (value != last_step) {
        ++steps;
        last_step = value;
      }
      const char ch = At(pos);
      if (ch == '\t') {
        DeleteRange(pos, pos);
      } else if (ch == '\r' && At(pos + 1) == '\n' && !in_tag) {
        DeleteRange(pos, pos + 1);
      } else if (ch == ' ' || ch == '=') {
        if (At(pos + 1) == ' ') {
          DeleteRange(pos + 1, pos + 1);
        } else if (At(pos - 1) == ' ') {
          DeleteRange(pos - 1, pos - 1);
        }
      } else if (ch == '<') {
        in_tag = true;
        if (At(pos + 1) == ' ') DeleteRange(pos + 1, pos + 1);
      } else if (ch == '>') {
        in_tag = false;
        if (At(pos - 1) == ' ') DeleteRange(pos - 1, pos - 1);
      } else if (At(pos - 4) == '>' && At(pos - 3) == ' ' && At(pos - 2) == '<') {
        DeleteRange(pos - 3, pos - 3);
      }
      length = static_cast<std::int64_t>(text.size());
    }
    text = text.substr(4, text.size() - 8);
  }
  char At(std::int64_t p) const { return text[static_cast<std::size_t>(p - 1)]; }
  void DeleteRange(std::int64_t p, std::int64_t q) {
    text =
        text.substr(0, static_cast<std::size_t>(p - 1)) + text.substr(static_cast<std::size_t>(q));
    --pos;
  }

  std::string text;
  std::int64_t pos = 4;
  bool in_tag = false;
  std::size_t steps = 0;
};

TEST(ScannerPropertyTest, MatchesTheLiteralScanStepForStep) {
  std::mt19937 random(7);
  const char alphabet[] = "ab  <>=\t\r\n/";
  for (int round = 0; round < 20000; ++round) {
    std::string page;
    const int length = static_cast<int>(random() % (round < 10000 ? 16 : 300));
    for (int i = 0; i < length; ++i) page += alphabet[random() % (sizeof(alphabet) - 1)];
    const LiteralScan literal(page);
    RecordingProgress progress;
    ASSERT_EQ(CompactText(page, progress), literal.text) << page;
    ASSERT_EQ(progress.blocks.size(), literal.steps) << page;
  }
}

// Random pages made of real-looking pieces, protected blocks among them.
TEST(ScannerPropertyTest, NeverGrowsAndKeepsProtectedContents) {
  // Pieces that can leave no quoted value or comment open around a block.
  const std::vector<std::string> balanced = {
      "<p>",
      "</p>",
      " ",
      "  ",
      "\t",
      "\r\n",
      "\n",
      "\r",
      "text",
      "=",
      " = ",
      "</a>",
      ">",
      "<",
      "<!DOCTYPE html>",
      "\xff\xfe",
      std::string(1, '\0'),
      "</td> <td>",
      "<br/>",
      "<!-- c -->",
  };
  std::vector<std::string> any = balanced;
  for (const char* piece : {"<a href=\"x\">", "<img alt=\"a b\" src=\"c\">", "<br clear=\"all\"/>",
                            "<!--", "-->", "\"", "'", "<b class='x\"y'>", "<td width=\"1\">"}) {
    any.push_back(piece);
  }
  std::mt19937 random(12345);
  for (int round = 0; round < 4000; ++round) {
    const bool check_blocks = round % 2 == 0;
    const auto& pieces = check_blocks ? balanced : any;
    std::string page;
    std::vector<std::string> blocks;
    const int count = static_cast<int>(random() % 40);
    for (int i = 0; i < count; ++i) {
      if (random() % 8 == 0) {
        std::string body;
        const int length = static_cast<int>(random() % 20);
        for (int j = 0; j < length; ++j) {
          const char c = static_cast<char>(random() % 256);
          body += c == '<' ? ' ' : c;
        }
        blocks.push_back("<script>" + body + "</script>");
        page += " " + blocks.back() + " ";
      } else {
        page += pieces[random() % pieces.size()];
      }
    }
    const std::string result = CompactText(page);
    EXPECT_LE(result.size(), page.size()) << page;
    if (check_blocks) {
      for (const auto& block : blocks) EXPECT_NE(result.find(block), std::string::npos) << page;
    }
  }
}

TEST(ScannerPropertyTest, ArbitraryBytesNeverCrash) {
  std::mt19937 random(999);
  const char alphabet[] = "<>!-\"'= \t\r\n/aprestyPRESTY";
  for (int round = 0; round < 5000; ++round) {
    std::string page;
    const int length = static_cast<int>(random() % 64);
    for (int i = 0; i < length; ++i) page += alphabet[random() % (sizeof(alphabet) - 1)];
    EXPECT_LE(CompactText(page).size(), page.size()) << page;
  }
}

}  // namespace
}  // namespace skarvel
