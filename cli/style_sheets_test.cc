// The CSS a page sees, read by the program from the files around it.
#include "cli/program_test_fixture.h"

namespace skarvel_test {
namespace {

// A menu of list items and a paragraph of class "tag", with a sheet linked
// at `address`; compacted as blocks or as the sheet lays them out.
std::string Menu(const std::string& address) {
  return "<link rel=stylesheet href=\"" + address +
         "\">\n<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n<div>\n<p class=tag>x</p>\ny\n</div>";
}
std::string AsBlocks(const std::string& address) {
  return "<link rel=stylesheet href=" + address +
         "><ul><li>a</li><li>b</li></ul><div><p class=tag>x</p>y</div>";
}
std::string AsStyled(const std::string& address) {
  return "<link rel=stylesheet href=" + address +
         "><ul><li>a</li> <li>b</li></ul><div><p class=tag>x</p> y</div>";
}
std::string AsUnread(const std::string& address) {
  return "<link rel=stylesheet href=" + address +
         "><ul> <li>a</li> <li>b</li> </ul> <div> <p class=tag>x</p> y </div>";
}

class StyleSheetsTest : public CommandLineProgramTest {
 protected:
  void SetUp() override {
    CommandLineProgramTest::SetUp();
    WriteAll(dir_ / "outside.css", "p { display: inline }");
    fs::create_directories(dir_ / "site" / "css");
    fs::create_directories(dir_ / "site" / "docs");
    WriteAll(dir_ / "site" / "css" / "menu.css",
             "li { display: inline-block }\n@import 'tag.css';");
    WriteAll(dir_ / "site" / "css" / "tag.css", "@media screen { .tag { display: inline } }");
    WriteAll(dir_ / "site" / "css" / "flex.css", "ul, div { display: flex }");
  }

  void WritePages(const std::map<std::string, std::string>& addresses) {
    for (const auto& [name, address] : addresses) {
      WriteAll(dir_ / "site" / "docs" / name, Menu(address));
    }
  }

  std::string Page(const std::string& name) { return ReadAll(dir_ / "site" / "docs" / name); }
};

TEST_F(StyleSheetsTest, LinkedSheetsDecideWhereSpacesStay) {
  const std::map<std::string, std::string> pages = {
      {"relative.html", "../css/menu.css"},  {"rooted.html", "/css/menu.css"},
      {"flex.html", "../css/flex.css"},      {"missing.html", "../css/none.css"},
      {"outside.html", "../../outside.css"}, {"remote.html", "https://example.com/a.css"},
      {"cycle.html", "../css/cycle.css"},
  };
  WriteAll(dir_ / "site" / "css" / "cycle.css", "@import 'cycle.css'; li { display: inline }");
  WritePages(pages);
  const Result result = Run({"-r", "-v", "site"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Page("relative.html"), AsStyled("../css/menu.css"));
  EXPECT_EQ(Page("rooted.html"), AsStyled("/css/menu.css"));
  EXPECT_EQ(Page("flex.html"), AsBlocks("../css/flex.css"));
  EXPECT_EQ(Page("missing.html"), AsBlocks("../css/none.css"));
  EXPECT_EQ(Page("outside.html"), AsUnread("../../outside.css"));
  EXPECT_EQ(Page("remote.html"), AsUnread("https://example.com/a.css"));
  EXPECT_EQ(Page("cycle.html"),
            "<link rel=stylesheet href=../css/cycle.css><ul><li>a</li> <li>b</li></ul><div><p "
            "class=tag>x</p>y</div>");
  // -v names each sheet not read, once for its page.
  EXPECT_NE(result.err.find("outside.html\": таблица стилей \"../../outside.css\" не прочитана"),
            std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("\"https://example.com/a.css\" не прочитана"), std::string::npos);
  EXPECT_EQ(result.err.find("menu.css\" не"), std::string::npos) << result.err;
  // A second run changes nothing.
  const auto before = Tree(dir_ / "site");
  EXPECT_EQ(Run({"-r", "site"}).status, 0);
  EXPECT_EQ(Tree(dir_ / "site"), before);
}

TEST_F(StyleSheetsTest, TheSiteRootAndTheChoiceForSheetsNotRead) {
  WritePages({{"a.html", "../css/menu.css"}, {"b.html", "https://example.com/a.css"}});
  // Named alone, a page's root is its own folder: the sheet above it is not read.
  EXPECT_EQ(Run({"-v", "site/docs/a.html"}).status, 0);
  EXPECT_EQ(Page("a.html"), AsUnread("../css/menu.css"));
  WritePages({{"a.html", "../css/menu.css"}});
  EXPECT_EQ(Run({"--site-root=site", "site/docs/a.html"}).status, 0);
  EXPECT_EQ(Page("a.html"), AsStyled("../css/menu.css"));
  // Sheets not read taken to leave blocks alone.
  EXPECT_EQ(Run({"--assume-default-css", "site/docs/b.html"}).status, 0);
  EXPECT_EQ(Page("b.html"), AsBlocks("https://example.com/a.css"));
  EXPECT_EQ(Run({"--site-root="}).status, 2);
}

TEST_F(StyleSheetsTest, APageCompactedWithItsSheetsIsRestoredFromAnyRoot) {
  WritePages({{"a.html", "../css/menu.css"}});
  ASSERT_EQ(Run({"-r", "site"}).status, 0);
  ASSERT_EQ(Page("a.html"), AsStyled("../css/menu.css"));
  // Named alone, the page would compact otherwise; it is still its backup compacted.
  const Result restored = Run({"--restore", "site/docs/a.html"});
  EXPECT_EQ(restored.status, 0) << restored.err;
  EXPECT_EQ(Page("a.html"), Menu("../css/menu.css"));
}

}  // namespace
}  // namespace skarvel_test
