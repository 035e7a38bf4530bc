// Generated test pages for the benchmark.
#pragma once

#include <random>
#include <string>

namespace skarvel {

// A page that looks like the ones people keep: indented markup with
// attributes, running text, comments, a style and a script block.
inline std::string GeneratePage(std::size_t size, bool crlf) {
  const std::string nl = crlf ? "\r\n" : "\n";
  // A fixed seed gives the same page for the same size and line ending on every call and every
  // run.
  std::mt19937 random(42);
  const char* words[] = {"the", "quick",    "brown", "fox",    "jumps", "over", "lazy",
                         "dog", "страница", "текст", "сжатие", "HTML",  "file", "page"};
  auto sentence = [&] {
    std::string text;
    // Each sentence has 6 to 17 words, and about one gap in nine is a double space, leaving runs
    // of whitespace for the compaction to find.
    const int count = 6 + static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
      // The array holds 14 words. The Cyrillic ones add multibyte UTF-8 text to the page.
      text += words[random() % std::size(words)];
      text += random() % 9 == 0 ? "  " : " ";
    }
    text += ".";
    return text;
  };
  std::string page = "<!DOCTYPE html>" + nl + "<html>" + nl + "<head>" + nl +
                     "\t<title>Test page</title>" + nl + "\t<style type=\"text/css\">" + nl +
                     "\t\tbody { margin: 0;  padding: 0 }" + nl + "\t</style>" + nl + "</head>" +
                     nl + "<body>" + nl;
  int section = 0;
  // Whole sections are appended until size is reached, so the page is never shorter than size and
  // may exceed it by up to one section plus the closing tags.
  while (page.size() < size) {
    ++section;
    page += "\t<!-- section " + std::to_string(section) + " -->" + nl;
    page += "\t<div class=\"section\" id=\"s" + std::to_string(section) + "\">" + nl;
    page += "\t\t<h2 class=\"title\">" + sentence() + "</h2>" + nl;
    for (int p = 0; p < 3; ++p) {
      page += "\t\t<p align=\"justify\">" + nl + "\t\t\t" + sentence() + " " + sentence() + nl +
              "\t\t\t<a href=\"page" + std::to_string(section) + ".html\" title=\"Next page\">" +
              sentence() + "</a>" + nl + "\t\t</p>" + nl;
    }
    page += "\t\t<table width=\"100%\" border=\"0\">" + nl;
    for (int row = 0; row < 3; ++row) {
      // The spaces between tr and td tags are whitespace between table elements.
      page += "\t\t\t<tr> <td width=\"50\">" + std::to_string(row) + "</td> <td>" + sentence() +
              "</td> </tr>" + nl;
    }
    page += "\t\t</table>" + nl;
    // The modulus cycles the image names through pic0 to pic49.
    page += "\t\t<img src=\"images/pic" + std::to_string(section % 50) +
            ".gif\" alt=\"picture\" border=\"0\" />" + nl;
    // Only every tenth section gets a script block, with a double space inside it.
    if (section % 10 == 0) {
      page += "\t\t<script type=\"text/javascript\">" + nl + "\t\t\tvar  x = 1;" + nl +
              "\t\t</script>" + nl;
    }
    page += "\t</div>" + nl;
  }
  page += "</body>" + nl + "</html>" + nl;
  return page;
}

}  // namespace skarvel
