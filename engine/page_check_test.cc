/*
 * Checks CheckPage's verdict over a table of contents, each named or not named as a page, and the
 * encoding name it reports for zero-byte patterns. Also checks that HasExtension matches whole
 * extensions in any case.
 */
#include "engine/page_check.h"

#include <gtest/gtest.h>

#include <string>

namespace skarvel {
namespace {

// Builds the string from the array's full length, so embedded zero bytes survive. N - 1 drops only
// the terminator: Bytes("<p>\0") holds 4 bytes.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

TEST(PageCheckTest, ContentTellsPagesFromOtherFiles) {
  struct Case {
    std::string content;
    bool named_as_page;
    PageKind kind;
  };
  // The zero byte after 2003 bytes lies beyond kSniffLength, so that case stays kPage. The rows
  // named as pages show that the binary and wide tests hold even then.
  const Case cases[] = {
      {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">", false, PageKind::kPage},
      {"\xEF\xBB\xBF\r\n\t<html lang=ru>", false, PageKind::kPage},
      {"<!-- a comment -->", false, PageKind::kPage},
      {"<TABLE>\n<tr>", false, PageKind::kPage},
      {"<br>", false, PageKind::kPage},
      // A signature must end where a tag name ends.
      {"<abbr>x</abbr>", false, PageKind::kNotAPage},
      {"<pre>x</pre>", false, PageKind::kNotAPage},
      {"<?xml version=\"1.0\"?><html>", false, PageKind::kNotAPage},
      {"Hello <b>world</b>", false, PageKind::kNotAPage},
      {"", false, PageKind::kNotAPage},
      {"", true, PageKind::kPage},
      // Form feed and ESC (ISO-2022-JP) are text; the other control bytes are not.
      {"<p>\f\x1b$B", false, PageKind::kPage},
      {Bytes("<p>\x01"), true, PageKind::kBinary},
      {Bytes("<p>\x1f"), true, PageKind::kBinary},
      {Bytes("<p>\0"), true, PageKind::kBinary},
      // Only the start is sniffed.
      {"<p>" + std::string(2000, 'x') + Bytes("\0"), true, PageKind::kPage},
      {Bytes("\xFE\xFF\0<"), true, PageKind::kWideEncoding},
      {Bytes("<\0\0\0p\0\0\0>\0\0\0"), true, PageKind::kWideEncoding},
      {Bytes("\0\0\0<\0\0\0p\0\0\0>"), true, PageKind::kWideEncoding},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckPage(c.named_as_page, c.content).kind, c.kind) << c.content;
  }
  // Each of these inputs holds 12 bytes, or three groups, whose zeros fall at offsets 1 to 3 or at
  // 0 to 2 of each group.
  EXPECT_EQ(CheckPage(true, Bytes("<\0\0\0p\0\0\0>\0\0\0")).encoding, "UTF-32LE");
  EXPECT_EQ(CheckPage(true, Bytes("\0\0\0<\0\0\0p\0\0\0>")).encoding, "UTF-32BE");
}

TEST(PageCheckTest, ExtensionsAreMatchedWholeInAnyCase) {
  EXPECT_TRUE(HasExtension("INDEX.HTML", kPageExtensions));
  EXPECT_TRUE(HasExtension("a.xhtml", kPageExtensions));
  // A byte after the extension means the name no longer ends in it.
  EXPECT_FALSE(HasExtension("a.xhtml~", kPageExtensions));
  // A bare extension has no byte before its dot.
  EXPECT_FALSE(HasExtension("html", kPageExtensions));
  EXPECT_FALSE(HasExtension("a.phtml", kPageExtensions));
}

}  // namespace
}  // namespace skarvel
