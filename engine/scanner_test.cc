#include "engine/scanner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace skarvel {
namespace {

// Cases are written with visible signs: · a space, ⇥ a tab, ␍ CR, ␊ LF, ␌ FF.
std::string Text(std::string_view notation) {
  static const std::pair<std::string_view, char> kSigns[] = {
      {"·", ' '}, {"⇥", '\t'}, {"␍", '\r'}, {"␊", '\n'}, {"␌", '\f'}};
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

// With SKARVEL_CASE_PAGES naming a folder, each case's input is also
// written there as a page, for the check in a real browser.
void WriteCasePage(const std::string& input) {
  const char* folder = std::getenv("SKARVEL_CASE_PAGES");
  if (folder == nullptr) return;
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(folder) + "/case-" + test->name() + "-" +
                           std::to_string(std::hash<std::string>{}(input)) + ".html";
  std::ofstream(name, std::ios::binary) << input;
}

void ExpectCompacts(const std::vector<ScanCase>& cases) {
  for (const auto& c : cases) {
    WriteCasePage(Text(c.input));
    EXPECT_EQ(CompactText(Text(c.input)), Text(c.expected)) << "input: " << c.input;
    EXPECT_EQ(CompactText(Text(c.expected)), Text(c.expected)) << "second run of: " << c.input;
  }
}

// The same at the best level; the default level's output must come to the
// same result.
void ExpectCompactsBest(const std::vector<ScanCase>& cases) {
  for (const auto& c : cases) {
    WriteCasePage(Text(c.input));
    const std::string input = Text(c.input), expected = Text(c.expected);
    EXPECT_EQ(CompactText(input, Level::kBest), expected) << "input: " << c.input;
    EXPECT_EQ(CompactText(expected, Level::kBest), expected) << "second run of: " << c.input;
    EXPECT_EQ(CompactText(CompactText(input), Level::kBest), expected)
        << "after the default level: " << c.input;
  }
}

TEST(ScannerTest, WhitespaceInTextBecomesOneSpace) {
  ExpectCompacts({
      {"", ""},
      {"Hello␍␊World", "Hello·World"},
      {"be␊used", "be·used"},
      {"a␍b", "a·b"},
      {"a⇥⇥b", "a·b"},
      // A form feed is drawn, not collapsed, in ways that depend on the text
      // nodes around it: a page that holds one is left as it is.
      {"a␌b", "a␌b"},
      {"<p>·a··␌··b·<!--·c·-->·</p>··<p>", "<p>·a··␌··b·<!--·c·-->·</p>··<p>"},
      {"<p␌class=\"x\">a··b</p>", "<p␌class=\"x\">a··b</p>"},
      {"one···two·⇥·␍␊three", "one·two·three"},
      {"cgi_handlers[]·=·{", "cgi_handlers[]·=·{"},
      {"a··=··b", "a·=·b"},
      // A single space that ends the file touches its end.
      {"ab·cd·", "ab·cd"},
      // 0xA0 is a no-break space in Latin-1: text, not whitespace.
      {"a\xA0\xA0"
       "b·\xA0",
       "a\xA0\xA0"
       "b·\xA0"},
      // Beside a character outside ASCII a line break may show as nothing
      // (beside U+200B; between East Asian wide characters in some
      // browsers): it stays a line break, which costs the same.
      {"them.␊\u200b·␊</p>", "them.␊\u200b</p>"},
      {"\u65e5␍␊··\u672c", "\u65e5␊\u672c"},
      {"caf\u00e9·␊·ok", "caf\u00e9␊ok"},
      {"a··b␊·c", "a·b·c"},
      {"\u65e5··\u672c", "\u65e5·\u672c"},
      // A character reference may stand for one such character.
      {"them.␊&#8203;·␊</p>", "them.␊&#8203;</p>"},
      {"&#x65e5;␍␊··x", "&#x65e5;␊x"},
      {"x␊&#X200B;", "x␊&#X200B;"},
      {"x␊&#65;·&gt;␊y;␊z", "x·&#65;·&gt;·y;·z"},
      {"&#xff;␊y", "&#xff;␊y"},
  });
}

TEST(ScannerTest, WhitespaceGoesAtTheEdgesOfTheFileAndAroundBlocks) {
  ExpectCompacts({
      {"··x··", "x"},
      {"␍␊", ""},
      {"<p>␊··Hello,··world␊</p>␊", "<p>Hello,·world</p>"},
      {"<table><tr><td>1</td>·<td>2</td>", "<table><tr><td>1</td><td>2</td>"},
      {"a·<br>·b", "a<br>b"},
      {"<div>·<span>x</span>·</div>", "<div><span>x</span></div>"},
      {"<UL>␊⇥<LI>a␊⇥<LI>b␊</UL>", "<UL><LI>a<LI>b</UL>"},
      {"<!DOCTYPE·html>␊<html>␊<head>␊<title>T</title>␊</head>␊<body>·x·</body>",
       "<!DOCTYPE·html><html><head><title>T</title></head><body>x</body>"},
      {"<h1>a</h1>·<h6>b</h6>·<h7>c</h7>·d", "<h1>a</h1><h6>b</h6><h7>c</h7>·d"},
  });
}

TEST(ScannerTest, WhitespaceStaysWhereABrowserReopensAFormattingElement) {
  ExpectCompacts({
      // Whitespace after an unclosed A makes a browser open a copy of it, and
      // the table goes inside the copy.
      {"<h1><a·name=\"x\"/>T</h1>␊<table>", "<h1><a·name=x·/>T</h1>·<table>"},
      {"<p><small>T</p>␊␊<p>u", "<p><small>T</p>·<p>u"},
      {"<p><b>T</b></p>␊<p>u", "<p><b>T</b></p><p>u"},
      {"<a·href=x>1</a>␊<a·href=y>2</a><p>·z", "<a·href=x>1</a>·<a·href=y>2</a><p>z"},
      {"<a>1␊<a>2</a>␊<p>", "<a>1·<a>2</a><p>"},
      // A COL or COLGROUP tag ends the cell, and with it the cell's
      // formatting elements; what opens after it is moved out of the table
      // and stays open after it.
      {"<table><td><col><code></table>␊<p>z", "<table><td><col><code></table>·<p>z"},
      {"<table><td><colgroup><b></table>␊<p>z", "<table><td><colgroup><b></table>·<p>z"},
      {"<table><td><b></col></table>␊<p>z", "<table><td><b></col></table><p>z"},
  });
}

TEST(ScannerTest, WhitespaceStaysOneSpaceAroundInlineElements) {
  ExpectCompacts({
      {"<a·href=x>Konfigurationsdatei</a>·<code>apache2.conf</code>",
       "<a·href=x>Konfigurationsdatei</a>·<code>apache2.conf</code>"},
      {"</b>·<i>", "</b>·<i>"},
      {"</b>␍␊</i>", "</b>·</i>"},
      {"a·<img·src=x>·b", "a·<img·src=x>·b"},
      {"x·<my-widget>y</my-widget>··z", "x·<my-widget>y</my-widget>·z"},
      {"<span>·</span>", "<span>·</span>"},
      {"a·<script>x</script>·b", "a·<script>x</script>·b"},
  });
}

TEST(ScannerTest, ElementsThatDrawNothingAreTransparent) {
  ExpectCompacts({
      {"alpha·<meta·itemprop=x·content=y>·beta", "alpha·<meta·itemprop=x·content=y>·beta"},
      {"alpha··<link·rel=x>␊␊beta", "alpha·<link·rel=x>·beta"},
      {"<p>a·<title>t</title>·b</p>", "<p>a·<title>t</title>·b</p>"},
      {"a·<script>x</script>·<style>y</style>·b", "a·<script>x</script>·<style>y</style>·b"},
      {"a·<base·href=x>·<template>t</template>·b", "a·<base·href=x>·<template>t</template>·b"},
      // Beside a block's edge the whitespace goes, as it would without them.
      {"<div>··<meta·a=b>··x</div>", "<div><meta·a=b>x</div>"},
      {"<p>x</p>·<script>s</script>·<p>y</p>", "<p>x</p><script>s</script><p>y</p>"},
  });
}

TEST(ScannerTest, WhitespaceBetweenTagsInHeadGoes) {
  ExpectCompacts({
      {"<head>␊<meta·charset=utf-8>␊<script·src=a></script>␊<style>x</style>␊</head>",
       "<head><meta·charset=utf-8><script·src=a></script><style>x</style></head>"},
      // A tag that cannot stand in HEAD ends it, and so does text.
      {"<head><meta·charset=utf-8>·<span>a</span>·<span>b</span>",
       "<head><meta·charset=utf-8><span>a</span>·<span>b</span>"},
      {"<head>x·<span>a</span>", "<head>x·<span>a</span>"},
  });
}

// A tag that a browser drops or moves draws no box: the whitespace beside
// it stays, as one space.
TEST(ScannerTest, TagsABrowserDropsKeepTheSpaceBesideThem) {
  ExpectCompacts({
      // Table parts outside any table.
      {"<p>a·<td>·b", "<p>a·<td>·b"},
      {"<p>a·</tr>·b", "<p>a·</tr>·b"},
      {"<p>a·<caption>·b·<col>·c", "<p>a·<caption>·b·<col>·c"},
      {"<table><tr><td>a</td>·</table>·<td>·b", "<table><tr><td>a</td></table><td>b"},
      // End tags that close nothing open, or nothing in their scope.
      {"a·</div>·b", "a·</div>·b"},
      {"<div>a·</div>·b·</div>·c", "<div>a</div>b·</div>·c"},
      {"<div><table><tr><td>a·</div>·b", "<div><table><tr><td>a·</div>·b"},
      {"<ul><li>a·<li>b·</li>·c·</li>·d", "<ul><li>a<li>b</li>c·</li>·d"},
      {"<li>a·<ol><li>b</ol>·</li>·c", "<li>a<ol><li>b</ol></li>c"},
      {"<dl><dt>a·<dd>b·</dt>·c", "<dl><dt>a<dd>b·</dt>·c"},
      {"<h1>a·</h2>·b", "<h1>a</h2>b"},
      {"<legend>a<div>b·</legend>·c", "<legend>a<div>b·</legend>·c"},
      {"<legend>a<div>b</div>·</legend>·c", "<legend>a<div>b</div></legend>c"},
      // Empty P and BR, which a browser makes of these end tags, are boxes.
      {"a·</p>·b", "a</p>b"},
      {"a·</br>·b", "a</br>b"},
      // One HTML, HEAD, BODY and FORM at a time; a DOCTYPE only first.
      {"a·<body>·b", "a·<body>·b"},
      {"<i>a<head>·␍␊</i>·b", "<i>a<head>·</i>·b"},
      {"<body>·a·<html·lang=en>·b", "<body>a·<html·lang=en>·b"},
      {"<p>a·<!DOCTYPE·html>·b", "<p>a·<!DOCTYPE·html>·b"},
      {"<form>a·<form>·b", "<form>a·<form>·b"},
      {"<p>a·</body>·b", "<p>a·</body>·b"},
      {"<p>a·</body>·</html>·", "<p>a</body></html>"},
      {"<p>a·</BODY␊>·</html␍␊>␍␊", "<p>a</BODY></html>"},
      {"<p>a·</body>·<!--x-->·</html>", "<p>a</body></html>"},
      {"<p>a·</body>·<!--x--!>·</html>·<!--·y", "<p>a</body></html><!--·y"},
      // Text directly in a table is moved in front of it, spaces and all.
      {"a·<table>·b·<tr><td>c</td>·d·</tr></table>", "a·<table>·b·<tr><td>c</td>·d·</tr></table>"},
      {"a·<table·class=\"x>\"><b>b</b><tr><td>c", "a·<table·class=\"x>\"><b>b</b><tr><td>c"},
      {"a·<table·class=x>·<tr><td>c", "a<table·class=x><tr><td>c"},
      {"a·<table>·<!--x-->·<tr><td>c", "a<table><tr><td>c"},
      {"<table>·<tr>·<td>c</td>·</tr>·</table>", "<table><tr><td>c</td></tr></table>"},
      // SVG's own elements of these names are no boxes.
      {"<svg>a·<section>·b</svg>", "<svg>a·<section>·b</svg>"},
      {"<svg>a·<div>·b", "<svg>a<div>b"},
      // An inline element in a table itself is moved out in front of it,
      // and what goes into it lands beside the other text moved out.
      {"<table>\"<m>⇥<tr>=", "<table>\"<m>·<tr>="},
      {"<table><font>␊<tr><td>x</td></tr></font></table>",
       "<table><font>·<tr><td>x</td></tr></font></table>"},
  });
}

// What is never shown separates nothing: the whitespace either side of it
// is one run.
TEST(ScannerTest, HiddenElementsAreTransparent) {
  ExpectCompacts({
      {"a·<div·hidden>x</div>·b", "a·<div·hidden>x</div>·b"},
      {"a·<div·HIDDEN=hidden>x<p>y</p></div>·b", "a·<div·HIDDEN=hidden>x<p>y</p></div>·b"},
      {"a·<div·title=\"x>\"·hidden>x</div>·b", "a·<div·title=\"x>\"·hidden>x</div>·b"},
      {"a·<div·title·=␊'x>'·hidden>x</div>·b", "a·<div·title='x>'·hidden>x</div>·b"},
      {"a·<div·x\"y>\"·hidden</div>·b", "a<div·x\"y>\"·hidden</div>b"},
      {"a·<dialog>x</dialog>·b", "a·<dialog>x</dialog>·b"},
      {"a·<dialog·open>x</dialog>·b", "a·<dialog·open>x</dialog>·b"},
      {"a·<template><p>x</p></template>·b", "a·<template><p>x</p></template>·b"},
      {"a·<div·data-hidden>x</div>·b", "a<div·data-hidden>x</div>b"},
      {"a·<div·title=hidden>x</div>·b", "a<div·title=hidden>x</div>b"},
      // A name begins after a space, a "/" or a value's closing quote.
      {"a·<div·title=\"x\"hidden>x</div>·b", "a·<div·title=\"x\"hidden>x</div>·b"},
      {"a·<div/hidden/>x</div>·b", "a·<div·hidden/>x</div>·b"},
      {"a·<div·x-hidden·hiddenx>x</div>·b", "a<div·x-hidden·hiddenx>x</div>b"},
      // The word met first in text, then in a tag far on.
      {"<p·class=x>hidden</p>·a·<div·class=y>z</div>·"
       "<i>0123456789abcdef</i>·<div·hIdDeN>x</div>·b",
       "<p·class=x>hidden</p>a<div·class=y>z</div><i>0123456789abcdef</i>·<div·hIdDeN>x</div>·b"},
  });
  // The word is found wherever it falls against the sixteen-byte steps.
  for (std::size_t pad = 0; pad < 40; ++pad) {
    const std::string page = "a <div title=" + std::string(pad + 1, 'y') + " hidden>x</div> b";
    EXPECT_EQ(CompactText(page), page) << pad;
  }
}

// The page's CSS may lay a block element out inline-level, or not at all,
// or make it keep its whitespace: the whitespace beside its tags may show.
TEST(ScannerStyleTest, InlineLevelBoxesKeepTheSpaceBesideTheirTags) {
  ExpectCompacts({
      // By name, class, ID and STYLE attribute, from a STYLE before or after.
      {"<style>nav·li{display:inline-block}</style><nav><ul>␊<li>Apache</li>␊<li>Python</li>␊"
       "</ul></nav>",
       "<style>nav·li{display:inline-block}</style><nav><ul><li>Apache</li>·<li>Python</li>"
       "</ul></nav>"},
      {"<ul>␊<li>a</li>␊<li>b</li>␊</ul><style>LI{display:inline}</style>",
       "<ul><li>a</li>·<li>b</li></ul><style>LI{display:inline}</style>"},
      {"<style>.i{display:inline}</style><div>␊<p·class=\"a·I\">x</p>␊<p·class=i>y</p>␊</div>",
       "<style>.i{display:inline}</style><div><p·class=\"a·I\">x</p>·<p·class=i>y</p></div>"},
      {"<style>#m{float:left}</style>a␊<div·id=m>x</div>␊b",
       "<style>#m{float:left}</style>a·<div·id=m>x</div>·b"},
      {"a␊<div·style=\"display:inline\">x</div>␊b", "a·<div·style=display:inline>x</div>·b"},
      {"a␊<div·style=\"display:none\">x</div>␊b", "a·<div·style=display:none>x</div>·b"},
      // The end tag of an element its start tag's attributes made inline.
      {"<style>.i{display:inline}</style><div·class=i>x</div>␊y<div>z</div>␊w",
       "<style>.i{display:inline}</style><div·class=i>x</div>·y<div>z</div>w"},
      // Its own end tag, not that of a plain element of its name inside it:
      // two inline-blocks side by side, as MediaWiki's navigation lays them.
      {"<div·style=\"display:inline-block\"><div>a</div>␊</div>␊"
       "<div·style=\"display:inline-block\"><div>b</div>␊</div>␊<p>c</p>",
       "<div·style=display:inline-block><div>a</div></div>·<div·style=display:inline-block>"
       "<div>b</div></div><p>c</p>"},
      // A reference in a class may name any class, where the CSS names one;
      // where it names none, it matches nothing.
      {"<style>.x{display:inline}</style>a␊<div·class=\"a&amp;b\">x</div>␊b",
       "<style>.x{display:inline}</style>a·<div·class=a&amp;b>x</div>·b"},
      {"<div·class=\"a&amp;b\">␊x··y</div><p·style=color:red>z</p>",
       "<div·class=a&amp;b>x·y</div><p·style=color:red>z</p>"},
      // A flex container's items show no whitespace between them.
      {"<style>ul{display:flex}</style><ul>␊<li>a</li>␊<li>b</li>␊</ul>",
       "<style>ul{display:flex}</style><ul><li>a</li><li>b</li></ul>"},
      // What the reader cannot follow may reach any element, HEAD's too.
      {"<head>␊<title>t</title>␊<style>[data-x]{display:inline}</style>␊</head>"
       "<div>␊<p>a</p>␊<p>b</p></div>",
       "<head>·<title>t</title>·<style>[data-x]{display:inline}</style>·</head>"
       "<div>·<p>a</p>·<p>b</p></div>"},
  });
}

// The CSS is found by a quick look that takes a STYLE tag in a comment or a
// title for one; the "text" after it is page the scan reads otherwise, and
// compacting it would change the CSS a second run finds: it stays as it is.
TEST(ScannerStyleTest, StyleTextTheScanReadsAsPageStaysAsItIs) {
  ExpectCompacts({
      {"<p>a</p>␊<!--·<style>·-->␊<p>b··c</p>␊", "<p>a</p><!--·<style>·-->␊<p>b··c</p>␊"},
      {"<title><style></title>␊<p>b··c</p></style>␊<p>d··e</p>",
       "<title><style></title>␊<p>b··c</p></style>␊<p>d··e</p>"},
      {"<style>p{color:red}</style>␊<p>b··c</p>", "<style>p{color:red}</style><p>b·c</p>"},
      // A tag that reaches into such text: a "<style" in a value, or a STYLE
      // tag whose first ">" is in a value.
      {"<p·title=\"<style>\"··class=x>a</p>␊<p>b··c</p>",
       "<p·title=\"<style>\"··class=x>a</p>␊<p>b··c</p>"},
      {"<html>⇥<style·v=\">\"␊{display:", "<html>·<style·v=\">\"␊{display:"},
  });
  ExpectCompactsBest({
      {"<html>⇥<style·v=\">\"␊{display:", "<html>·<style·v=\">\"␊{display:"},
      // "<style" as an attribute's name, which compacting would change.
      {"<d␊<style·=>␊", "<d␊<style·=>␊"},
      // Inside an element that keeps its whitespace, such a tag stays as it is.
      {"<div·class=\"code\"><style·e=\">\">␊.code{white-space:</style></div>␊",
       "<div·class=code><style·e=\">\">␊.code{white-space:</style></div>"},
  });
}

TEST(ScannerStyleTest, ElementsThatKeepTheirWhitespaceAreCopiedAsPre) {
  ExpectCompacts({
      {"<style>.c{white-space:pre-wrap}</style><div·class=c>␊a··b␊</div>␊<p>x··y</p>",
       "<style>.c{white-space:pre-wrap}</style><div·class=c>␊a··b␊</div><p>x·y</p>"},
      {"<style>code{white-space:pre}</style><p><code>a··<b>b</b>··</code>··c</p>",
       "<style>code{white-space:pre}</style><p><code>a··<b>b</b>··</code>·c</p>"},
      {"<p><span·style=\"white-space:pre\">a··b</span>··c</p>",
       "<p><span·style=white-space:pre>a··b</span>·c</p>"},
      {"<style>*{white-space:pre}</style>␊<p>a··b</p>␊",
       "<style>*{white-space:pre}</style>␊<p>a··b</p>␊"},
  });
}

TEST(ScannerTest, CommentsThatGoAreTransparent) {
  ExpectCompacts({
      {"<p>·<!--x-->·a", "<p>a"},
      {"a·<!--x--><p>", "a<p>"},
      {"a<!--x-->·<div>", "a<div>"},
      {"a·<!--x--><b>", "a·<b>"},
      {"a·<!--x-->·<b>", "a·<b>"},
      {"</b>·<!--x-->·<i>", "</b>·<i>"},
      {"</b>·<!--x-->·c", "</b>·c"},
      {"</b><!--x-->b·<!--y--><i>", "</b>b·<i>"},
      {"<p><!-->b", "<p>b"},
      {"<p><!--->b", "<p>b"},
      {"<p><!---->b", "<p>b"},
      {"<p><!--x--!>b", "<p>b"},
      {"<p><!--·x·--->b", "<p>b"},
      {"<p><!--x->y-->b", "<p>b"},
  });
}

// Between two pieces of text, a comment keeps them apart as two text nodes,
// whose glyphs a browser places from each node's own start; and it keeps
// "&amp" or "<" from joining what follows into a reference or a tag. Only
// whitespace that collapses anyway may join a node.
TEST(ScannerTest, CommentsBetweenTextStay) {
  ExpectCompacts({
      {"a<!--x-->b", "a<!--x-->b"},
      {"a<!--·one·-->·b·<!--·two·-->c", "a<!--·one·-->·b·<!--·two·-->c"},
      {"a·<!--x-->·<!--y-->·b", "a·<!--x-->·b"},
      {"a<!--x-->·<b>", "a<!--x-->·<b>"},
      {"a<!--x-->···b", "a<!--x-->·b"},
      {"&amp<!--x-->;", "&amp<!--x-->;"},
      {"<<!--x-->b>", "<<!--x-->b>"},
      // Looking ahead past an unended comment does not unend one before it.
      {"a<!--x-->·<!--y-->·<!--z", "a<!--x-->·<!--z"},
      // A tag that a browser drops makes no node: the text either side of
      // it and the comment is one text node, which the comment splits.
      {"<small>od<!--><html>>", "<small>od<!--><html>>"},
      {"<p>a<html><!---->b", "<p>a<html><!---->b"},
      {"<p>a<!----></div>b", "<p>a<!----></div>b"},
      {"<p>a</td><!---->b", "<p>a</td><!---->b"},
      {"<p>a<!----></b>b", "<p>a<!----></b>b"},
      {"<p>a<!----></span>b", "<p>a<!----></span>b"},
      {"<p>a<!----></>b", "<p>a<!----></>b"},
      {"<p>a<!----><!DOCTYPE·html>b", "<p>a<!----><!DOCTYPE·html>b"},
      // A BODY or HTML end tag that ends what is shown is dropped as well,
      // but whether the comment before it goes is read as before it.
      {"<p>a·</body>·cgi[<!--x--!>·</html>·<!--·y", "<p>a·</body>·cgi[</html><!--·y"},
      // Tags that end or open an element split the text themselves.
      {"<b>a<!----></b>b", "<b>a</b>b"},
      {"<div>a<!----></div>b", "<div>a</div>b"},
      {"<p>a<!----><span>b", "<p>a<span>b"},
  });
}

TEST(ScannerTest, CommentsThatAreReadStay) {
  ExpectCompacts({
      {"<!--#include·virtual=\"x.html\"·-->", "<!--#include·virtual=\"x.html\"·-->"},
      {"<p>·<!--#echo·var=\"x\"·-->·a</p>", "<p><!--#echo·var=\"x\"·-->·a</p>"},
      {"<!--[if·IE]><p>··x</p><![endif]-->", "<!--[if·IE]><p>··x</p><![endif]-->"},
      {"<!--[if·!IE]><!-->·x·<!--<![endif]-->", "<!--[if·!IE]><!-->·x·<!--<![endif]-->"},
      {"<!--noindex-->a··b<!--/noindex-->", "<!--noindex-->a·b<!--/noindex-->"},
      {"<!--!·licence··-->", "<!--!·licence··-->"},
      // A comment that never ends hides the rest of the file: copied as it is.
      {"a<!--·>b<p>c</p>", "a<!--·>b<p>c</p>"},
      {"a··<!--·x··y", "a·<!--·x··y"},
      {"<!--", "<!--"},
  });
}

TEST(ScannerTest, DeclarationsStay) {
  ExpectCompacts({
      {"<!DOCTYPE·html·PUBLIC·\"-//W3C//DTD·XHTML·1.0·Strict//EN\"␊··"
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">␊<html>",
       "<!DOCTYPE·html·PUBLIC·\"-//W3C//DTD·XHTML·1.0·Strict//EN\"␊··"
       "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\"><html>"},
      {"<?xml·version=\"1.0\"··?>", "<?xml·version=\"1.0\"··?>"},
      // Outside SVG, MathML and XML, CDATA is a comment that ends at the
      // first ">"; what follows is text.
      {"<![CDATA[·x··>·y··]]>", "<![CDATA[·x··>y·]]>"},
      {"<li><![CDATA[>]]>··x", "<li><![CDATA[>]]>·x"},
      {"<svg><![CDATA[·x··>·y··]]>··<b>z</b></svg>", "<svg><![CDATA[·x··>·y··]]>·<b>z</b></svg>"},
      {"<svg/><![CDATA[>··]]>", "<svg/><![CDATA[>·]]>"},
      {"<svg·/><![CDATA[>␊", "<svg/><![CDATA[>"},
      // XML by its first markup, after what compacting takes away.
      {"␍<?xml><![CDATA[><pre>]]>␊", "<?xml><![CDATA[><pre>]]>"},
      {"<!--x--><?xml><p·a=\"b\">·</p>", "<?xml><p·a=\"b\"></p>"},
      {"␍\xEF\xBB\xBF<?xml><![CDATA[><!--]]>␍", "·\xEF\xBB\xBF<?xml><![CDATA[><!--]]>"},
      {"<!--x-->\xEF\xBB\xBF"
       "a",
       "<!--x-->\xEF\xBB\xBF"
       "a"},
      // Unended, it runs to the end of the file, which stays as it is.
      {"<?xml><![CDATA[><b␍]]·><html>␍T", "<?xml><![CDATA[><b␍]]·><html>␍T"},
      {"<?xml·version=\"1.0\"?><p><![CDATA[·x··>·y··]]>··z</p>",
       "<?xml·version=\"1.0\"?><p><![CDATA[·x··>·y··]]>·z</p>"},
      {"a·<!-x··->·y", "a·<!-x··->·y"},
  });
}

TEST(ScannerTest, LessThanStartsATagOnlyWhereABrowserReadsOne) {
  ExpectCompacts({
      {"if·a·<·b·then", "if·a·<·b·then"},
      {"x·<=··y", "x·<=·y"},
      {"<·p>", "<·p>"},
      {"z·>·w", "z·>·w"},
      {"a<3·and·b", "a<3·and·b"},
      // "</" and no letter is no tag, but a browser hides it up to the next ">".
      {"a·</··b>··c", "a·</··b>·c"},
      {"a·<", "a·<"},
  });
}

TEST(ScannerTest, InsideTagsWhitespaceShrinks) {
  ExpectCompacts({
      {"<a⇥href=\"x\">t</a>", "<a·href=x>t</a>"},
      {"<a··href·=·\"x\"··title=\"y·z\"␍␊>t</a··>", "<a·href=x·title=\"y·z\">t</a>"},
      {"<p␍␊class=a>", "<p·class=a>"},
      {"<br·/>", "<br/>"},
      {"<br·clear=\"all\"/>·z", "<br·clear=all·/>z"},
      {"<br·clear=all··/>", "<br·clear=all·/>"},
      {"<img·src=a.gif·alt=\"\"·/>", "<img·src=a.gif·alt=\"\"/>"},
      {"<input·disabled··/>", "<input·disabled/>"},
      // A slash that no ">" follows is skipped by a browser; "/·>" is not "/>".
      {"<a·b=\"c\"/d=\"e\">", "<a·b=c·d=e>"},
      {"<a·/·b>", "<a·b>"},
      {"<a/b>", "<a·b>"},
      {"<path·d=x·/·>", "<path·d=x>"},
      {"<a·b/=c>", "<a·b/=c>"},
      {"<a·b=·>", "<a·b=>"},
  });
}

TEST(ScannerTest, AttributeValuesAreKeptExactly) {
  ExpectCompacts({
      {"<input·value=\"a··b\">", "<input·value=\"a··b\">"},
      {"<a·title=\"a·=·b\">", "<a·title=\"a·=·b\">"},
      {"<a·title=\"a⇥b\">", "<a·title=\"a⇥b\">"},
      {"<a·title=\"a␍␊b\">", "<a·title=\"a␍␊b\">"},
      {"<a·title=\"operator=\"·/>", "<a·title=\"operator=\"/>"},
      {"<img·src=\"data:AAA=\"·alt=\"\">", "<img·src=\"data:AAA=\"·alt=\"\">"},
      {"<a·href=x\">t</a>", "<a·href=x\">t</a>"},
      {"<p·\"x\">", "<p·\"x\">"},
      {"<a·b='x··y'··c='d'>", "<a·b='x··y'·c='d'>"},
  });
}

TEST(ScannerTest, QuotesGoWhereTheValueReadsTheSameWithout) {
  ExpectCompacts({
      {"<td·width=\"100\"·align=\"center\">x</td>", "<td·width=100·align=center>x</td>"},
      {"<img·src=\"a.gif\"·alt=\"cat\"·Alt=\"dog\"·border=\"0\">",
       "<img·src=a.gif·alt=\"cat\"·Alt=\"dog\"·border=0>"},
      {"<a·title=\"SALTY\"·href=\"x\">", "<a·title=SALTY·href=x>"},
      {"<a·salt=\"x\">", "<a·salt=x>"},
      {"<input·value=\"\">", "<input·value=\"\">"},
      {"<a·b=\"x`y\"·c=\"x'y\"·d=\"x<y\"·e=\"x>y\">",
       "<a·b=\"x`y\"·c=\"x'y\"·d=\"x<y\"·e=\"x>y\">"},
      // The next attribute would run into the value.
      {"<a·href=\"x\"title=\"y\">", "<a·href=\"x\"title=y>"},
      // A value that never ends: the rest of the file stays as it is.
      {"<a·href=\"x>··z", "<a·href=\"x>··z"},
      {"<a··href=\"x\"··title", "<a··href=\"x\"··title"},
      {"He·said·\"hi\"·<b·class=\"x\">ok</b>", "He·said·\"hi\"·<b·class=x>ok</b>"},
  });
}

TEST(ScannerTest, ProtectedElementsAreCopiedUnchanged) {
  ExpectCompacts({
      {"<pre>··a␍␊··b··</pre>··c··", "<pre>··a␍␊··b··</pre>c"},
      {"<pre·class=\"x\">a</pre>", "<pre·class=\"x\">a</pre>"},
      {"<SCRIPT>x··=··1;␍␊</SCRIPT>··y", "<SCRIPT>x··=··1;␍␊</SCRIPT>y"},
      {"<pre>a··b</strong>c··d</pre>e··f", "<pre>a··b</strong>c··d</pre>e·f"},
      {"<pre><pre>a··b</pre>c··d</pre>e··f", "<pre><pre>a··b</pre>c··d</pre>e·f"},
      {"<pre>x<!--·</pre>·-->··y</pre>", "<pre>x<!--·</pre>·-->··y</pre>"},
      // Preformatted text ends only at a real end tag of its own element.
      {"<pre><a·title=\"</pre>\">··x··</a></pre>··y", "<pre><a·title=\"</pre>\">··x··</a></pre>y"},
      {"<pre>a··</listing>··b</pre>··c", "<pre>a··</listing>··b</pre>c"},
      {"<listing>a··</pre>··b</listing>··c", "<listing>a··</pre>··b</listing>·c"},
      {"<pre>a<?·</pre>·>··b</pre>··c", "<pre>a<?·</pre>·>··b</pre>c"},
      {"<pre><script>\"</pre>\"</script>··b</pre>··c",
       "<pre><script>\"</pre>\"</script>··b</pre>c"},
      {"<pre>x</pre>··y", "<pre>x</pre>y"},
      {"<span>x</pre>··y", "<span>x</pre>·y"},
      {"<preview>a··b</preview>", "<preview>a·b</preview>"},
      {"<textarea·name=t>··a··b␍␊</TextArea··>··c", "<textarea·name=t>··a··b␍␊</TextArea>·c"},
      {"<style>a··b</style·>··c", "<style>a··b</style>c"},
      {"<xmp>a··<b>··</xmp>", "<xmp>a··<b>··</xmp>"},
      {"<listing>a··b</listing>", "<listing>a··b</listing>"},
      {"<applet>a··b</applet>", "<applet>a··b</applet>"},
      {"<title>a··<!--x-->··b</title>", "<title>a··<!--x-->··b</title>"},
      {"<plaintext>a··</plaintext>··b", "<plaintext>a··</plaintext>··b"},
      {"<pre>a··b", "<pre>a··b"},
      {"<script>if·(a·<·b)·x··=·1</script>", "<script>if·(a·<·b)·x··=·1</script>"},
      // "<!--" escapes script text: "</script>" inside a nested "<script>" ends nothing.
      {"<script><!--·w(\"<script>··</script>\")·--></script>··x",
       "<script><!--·w(\"<script>··</script>\")·--></script>x"},
      {"<script><!-->·</script>··x", "<script><!-->·</script>x"},
  });
}

TEST(ScannerBestTest, EndTagsGoWhereTheNextTagImpliesThem) {
  ExpectCompactsBest({
      {"<ul>␊<li>a</li>␊<li>b</li>␊</ul>", "<ul><li>a<li>b</ul>"},
      {"<dl><dt>a</dt><dd>b</dd><dt>c</dt><dd>d</dd></dl>", "<dl><dt>a<dd>b<dt>c<dd>d</dl>"},
      {"<p>a</p><p>b</p><div>c</div>", "<p>a<p>b<div>c</div>"},
      {"<div><p>a</p></div>", "<div><p>a</div>"},
      {"<p>a</p><h2>b</h2><hr><p>c</p><ul></ul>", "<p>a<h2>b</h2><hr><p>c<ul></ul>"},
      {"<table><tr><td>1</td><td>2</td></tr><tr><th>3</th></tr></table>",
       "<table><tr><td>1<td>2<tr><th>3</table>"},
      {"<table><thead><tr><td>1</td></tr></thead><tbody><tr><td>2</td></tr></tbody></table>",
       "<table><thead><tr><td>1<tbody><tr><td>2</table>"},
      // A P left open in the item is closed with it.
      {"<li><p>a</li><li>b", "<li><p>a<li>b"},
      {"<dd><p>a</dd><dt>b", "<dd><p>a<dt>b"},
      {"<html><head><title>t</title></head>␊<body>x</body>␊</html>␊", "<title>t</title><body>x"},
      // Not after whitespace kept for what they do, as beside text that a
      // table moves out, where a second run would take it away; a line
      // break kept for a space counts as one.
      {"<table><tr><td>1</td> <dy>\xff␊</html>␊", "<table><tr><td>1</td><dy>\xff␊</html>"},
  });
}

TEST(ScannerBestTest, EndTagsStayWhereABrowserWouldNotImplyThem) {
  ExpectCompactsBest({
      // Whitespace or a comment that stays, or text, follows.
      {"<p>a</p><!--#ssi --><p>b", "<p>a</p><!--#ssi --><p>b"},
      {"<ul><li>a</li><!--#ssi --><li>b</ul>", "<ul><li>a</li><!--#ssi --><li>b</ul>"},
      {"<p>a</p>b", "<p>a</p>b"},
      // Not before TABLE: in quirks mode it does not end the P.
      {"<p>a</p><table></table>", "<p>a</p><table></table>"},
      // Nor where a P inside a TABLE may already have been ended by it.
      {"<p>a<table></table></p><p>b", "<p>a<table></table></p><p>b"},
      // Nor at the end of an element whose end tag does not close it.
      {"<span><p>a</p></span>", "<span><p>a</p></span>"},
      {"<form><p>a</p></form>", "<form><p>a</p></form>"},
      // An element open inside that the scan does not follow.
      {"<li><b>a</li><li>b", "<li><b>a</li><li>b"},
      {"<li><button>a</li><li>b", "<li><button>a</li><li>b"},
      {"<p><button>a</p><div>b", "<p><button>a</p><div>b"},
      // An LI start tag does not look past a DD left open inside it.
      {"<li><dd>a</dd></li><li>b", "<li><dd>a</li><li>b"},
      {"<ul><li><dl><dd>a</dd></dl></li><li>b", "<ul><li><dl><dd>a</dl><li>b"},
      // A DT's end tag goes only before another DT or a DD.
      {"<dl><dt>a</dt></dl>", "<dl><dt>a</dt></dl>"},
      // HEAD's stays before whitespace that is text, or before a NOSCRIPT.
      {"<head><title>t</title></head><noscript>n</noscript>",
       "<title>t</title></head><noscript>n</noscript>"},
      // In foreign content, and after a TEMPLATE, which not every parser
      // reads apart.
      {"<svg><p>a</p><p>b</svg>", "<svg><p>a</p><p>b</svg>"},
      {"<template><p>t</p></template><p>a</p><p>b", "<template><p>t</p></template><p>a</p><p>b"},
      // A page in XML syntax gets nothing of the best level.
      {"<?xml version=\"1.0\"?><p>a</p><p>b</p><br />",
       "<?xml version=\"1.0\"?><p>a</p><p>b</p><br/>"},
  });
}

TEST(ScannerBestTest, StartTagsGoWhereTheNextTagImpliesThem) {
  ExpectCompactsBest({
      {"<html>␊<head>␊<meta charset=utf-8></head>␊<body>␊<p>a</p></body></html>",
       "<meta charset=utf-8><p>a</p>"},
      // Not with attributes.
      {"<html lang=en><head><meta charset=utf-8></head><body class=x><p>a",
       "<html lang=en><meta charset=utf-8><body class=x><p>a"},
      // BODY's stays before what would go into HEAD without it.
      {"<head></head><body><script>s</script>", "<body><script>s</script>"},
      // Not TBODY's: the scan follows a row group only where its start tag is.
      {"<table><tbody><tr><td></tbody>·i", "<table><tbody><tr><td></tbody>·i"},
      // A stray one in the body stays: the whitespace before the table was
      // kept for what follows the table's start tag.
      {">␍<table><html><thead>", ">·<table><html><thead>"},
      // A tag after a space that stays stays too, whatever goes after it.
      {"<p>a <b>b</b> <head> </p><ul><li>c", "<p>a <b>b</b> <head><ul><li>c"},
  });
}

TEST(ScannerBestTest, AttributesAndVoidTagsTakeTheirShortestForm) {
  ExpectCompactsBest({
      {"<img alt=\"a\" src='b.png' />", "<img alt=a src=b.png>"},
      {"<input disabled=\"\" value=''>", "<input disabled value>"},
      {"<br/><hr />", "<br><hr>"},
      // Quotes stay where the value needs them; the next attribute needs no space.
      {"<a title='a \"b\"' href=\"x y\">", "<a title='a \"b\"' href=\"x y\">"},
      {"<a b=\"\"c=d>", "<a b=\"\"c=d>"},
      // The "/" stays where it means something: in SVG, and on elements
      // that are not void.
      {"<svg><path d=\"M0\"/></svg>", "<svg><path d=M0 /></svg>"},
      {"<div/>", "<div/>"},
      // Tags inside PRE and the start tags of raw text elements too.
      {"<pre class=\"x\">␊·a·<span class=\"n\">b</span>␊</pre>",
       "<pre class=x>␊·a·<span class=n>b</span>␊</pre>"},
      {"<script type=\"text/javascript\">a=\"b\"</script>",
       "<script type=text/javascript>a=\"b\"</script>"},
  });
}

// STYLE elements of CSS, and only those, hold smaller CSS at the best level;
// the element ends where it ended.
TEST(ScannerBestTest, StyleSheetsAreMinified) {
  ExpectCompactsBest({
      {"<style>·p·{·color·:·red·;·}·</style>", "<style>p{color:red}</style>"},
      {"<style·type=\"TEXT/CSS\">·p·{·}·</style><style·type=''>·q·{·}·</style>",
       "<style·type=TEXT/CSS>p{}</style><style·type>q{}</style>"},
      {"<style·type=text/less>·p·{·}·</style>", "<style·type=text/less>·p·{·}·</style>"},
      {"<svg><style>·p·{·}·</style></svg>", "<svg><style>·p·{·}·</style></svg>"},
      {"<?xml·version=\"1.0\"?><style>·p·{·}·</style>",
       "<?xml·version=\"1.0\"?><style>·p·{·}·</style>"},
      // Written smaller, it would hold an end tag.
      {"<style>·a<//**/style·{·}·</style>", "<style>·a<//**/style·{·}·</style>"},
      // A STYLE the file ends in.
      {"<style>·p·{·}·", "<style>·p·{·}·"},
  });
}

// SCRIPT elements of JSON, and only those, lose the whitespace between its
// tokens at the best level.
TEST(ScannerBestTest, JsonInScriptsIsMinified) {
  ExpectCompactsBest({
      {"<script·type=\"application/ld+json\">␊{·\"@type\"·:·\"a··b\"·,·\"n\":·[·1·,·2·]·}␊</"
       "script>",
       "<script·type=application/ld+json>{\"@type\":\"a··b\",\"n\":[1,2]}</script>"},
      {"<script·type=\"·ImportMap·\">·{·}·</script><script·type=x+JSON>·[·]·</script>",
       "<script·type=\"·ImportMap·\">{}</script><script·type=x+JSON>[]</script>"},
      // Not JSON, or not to be touched.
      {"<script·type=application/json>·{·a·:·1·}·</script>",
       "<script·type=application/json>·{·a·:·1·}·</script>"},
      {"<script·type=application/json·src=a.json>·[·1·]·</script>",
       "<script·type=application/json·src=a.json>·[·1·]·</script>"},
      {"<script·type=application/json>·[·\"<!--\"·]·</script>",
       "<script·type=application/json>·[·\"<!--\"·]·</script>"},
      {"<svg><script·type=application/json>·[·1·]·</script></svg>",
       "<svg><script·type=application/json>·[·1·]·</script></svg>"},
  });
}

// SCRIPT elements of JavaScript, and only those, are minified at the best
// level; joined tokens never end the element or open an escape.
TEST(ScannerBestTest, ScriptsAreMinified) {
  ExpectCompactsBest({
      {"<script>␊··var·a·=·1·;··//·x␊··f(·a·)␊</script>", "<script>var·a=1;f(a)</script>"},
      {"<script·type=\"module\">·import·x·from·'y'·;·x(·)·</script>",
       "<script·type=module>import·x·from'y';x()</script>"},
      {"<script·language=JavaScript>·a(·)·</script><script·type=TEXT/JAVASCRIPT>·b(·)·</script>",
       "<script·language=JavaScript>a()</script><script·type=TEXT/JAVASCRIPT>b()</script>"},
      // Other languages, files and XML pages stay as they are.
      {"<script·type=text/template>·<b>·</b>·</script>",
       "<script·type=text/template>·<b>·</b>·</script>"},
      {"<script·language=vbscript>·a·</script>", "<script·language=vbscript>·a·</script>"},
      {"<script·src=a.js>·a(·)·</script>", "<script·src=a.js>·a(·)·</script>"},
      {"<?xml·version=\"1.0\"?><script>·a(·)·</script>",
       "<?xml·version=\"1.0\"?><script>·a(·)·</script>"},
      // Escapes and joins that would change where the element ends.
      {"<script>·a(\"<!--\")·</script>", "<script>·a(\"<!--\")·</script>"},
      {"<script>·x·=·a·<·/script/.test(b)·</script>",
       "<script>·x·=·a·<·/script/.test(b)·</script>"},
      {"<script>·x·=·a·<·script·</script>", "<script>·x·=·a·<·script·</script>"},
  });
}

TEST(ScannerTest, ProtectedBlocksNestBeyond255) {
  std::string opening, closing;
  for (int i = 0; i < 300; ++i) {
    opening += "<pre>";
    closing += "</pre>";
  }
  EXPECT_EQ(CompactText(opening + "a  b" + closing + "  c"), opening + "a  b" + closing + "c");
}

TEST(ScannerTest, EveryByteValuePassesThrough) {
  std::string plain;
  for (int c = 0; c < 256; ++c) {
    if (c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != ' ' && c != '<') {
      plain += static_cast<char>(c);
    }
  }
  std::string value = plain;
  std::erase(value, '\'');
  const std::string page = plain + "<p title='" + value + "'>" + plain + "<pre>\t " + plain +
                           " \t</pre>" + std::string(1, '\0');
  EXPECT_EQ(CompactText(page), page);
}

class RecordingProgress final : public ProgressDisplay {
 public:
  void Show() override {}
  void DrawBlock(int block) override { blocks.push_back(block); }
  void Hide() override {}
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
  };
  for (const auto& c : cases) {
    RecordingProgress progress;
    CompactText(c.input, progress);
    EXPECT_EQ(progress.blocks.size(), c.steps) << "input of " << c.input.size() << " bytes";
    for (std::size_t i = 0; i < progress.blocks.size(); ++i) EXPECT_EQ(progress.blocks[i], i + 1);
  }
}

// Random pages heavy in whitespace, quotes, "=", comments and protected elements.
std::string RandomPage(std::mt19937& random) {
  static const std::vector<std::string> pieces = {" ",
                                                  "  ",
                                                  "\t",
                                                  "\r\n",
                                                  "\n",
                                                  "\r",
                                                  "\f",
                                                  "text",
                                                  "=",
                                                  " = ",
                                                  "\"",
                                                  "'",
                                                  "<",
                                                  ">",
                                                  "/",
                                                  "</",
                                                  "<p>",
                                                  "</p>",
                                                  "<li>",
                                                  "</li>",
                                                  "<dd>",
                                                  "</dd>",
                                                  "<dl>",
                                                  "</dl>",
                                                  "<tr>",
                                                  "</tr>",
                                                  "</td>",
                                                  "<table>",
                                                  "</table>",
                                                  "<button>",
                                                  "</body>",
                                                  "</html>",
                                                  "<input value=\"\" />",
                                                  "&amp;",
                                                  "&gt;x",
                                                  "&lt;b",
                                                  "& ",
                                                  "<b>",
                                                  "</b>",
                                                  "<br/>",
                                                  "<span class=\"x\">",
                                                  "</span>",
                                                  "<a href=\"x\" title='y z'>",
                                                  "<img alt=\"a b\" src=\"c\">",
                                                  "<td width=\"1\">",
                                                  "<br clear=\"all\"/>",
                                                  "<!-- c -->",
                                                  "<!--",
                                                  "-->",
                                                  "<!--#ssi -->",
                                                  "<!DOCTYPE html>",
                                                  "<head>",
                                                  "</head>",
                                                  "<meta a=b>",
                                                  "<pre>",
                                                  "</pre>",
                                                  "<script>",
                                                  "</script>",
                                                  "<style>",
                                                  "</style>",
                                                  "<textarea>",
                                                  "</textarea>",
                                                  "<!--[if IE]>",
                                                  "<![endif]-->",
                                                  "\xA0",
                                                  "\xff",
                                                  std::string(1, '\0'),
                                                  "a=\"b\"",
                                                  "x=\"=\" ",
                                                  "<a b=\"c\"/d>",
                                                  "<?x?>",
                                                  "<style>li{display:inline}</style>",
                                                  "<style>.x{white-space:pre}</style>",
                                                  "<li class=x>",
                                                  "<div style=\"display:inline\">",
                                                  "</li>",
                                                  "<ul>"};
  std::string page;
  const int count = static_cast<int>(random() % 40);
  for (int i = 0; i < count; ++i) page += pieces[random() % pieces.size()];
  return page;
}

TEST(ScannerPropertyTest, SecondRunChangesNothingAndNothingGrows) {
  std::mt19937 random(12345);
  for (int round = 0; round < 20000; ++round) {
    const std::string page = RandomPage(random);
    const std::string once = CompactText(page);
    ASSERT_LE(once.size(), page.size()) << page;
    ASSERT_EQ(CompactText(once), once) << testing::PrintToString(page);
    const std::string best = CompactText(page, Level::kBest);
    ASSERT_LE(best.size(), once.size()) << testing::PrintToString(page);
    ASSERT_EQ(CompactText(best, Level::kBest), best) << testing::PrintToString(page);
    ASSERT_EQ(CompactText(once, Level::kBest), best) << testing::PrintToString(page);
  }
}

TEST(ScannerPropertyTest, ArbitraryBytesNeverCrashAndSettle) {
  std::mt19937 random(999);
  const char alphabet[] = "<>!-\"'= \t\r\n/aprestyPRESTY#[";
  for (int round = 0; round < 20000; ++round) {
    std::string page;
    const int length = static_cast<int>(random() % 64);
    for (int i = 0; i < length; ++i) page += alphabet[random() % (sizeof(alphabet) - 1)];
    const std::string once = CompactText(page);
    ASSERT_LE(once.size(), page.size()) << page;
    ASSERT_EQ(CompactText(once), once) << testing::PrintToString(page);
    const std::string best = CompactText(page, Level::kBest);
    ASSERT_EQ(CompactText(best, Level::kBest), best) << testing::PrintToString(page);
  }
}

}  // namespace
}  // namespace skarvel
