// The training run of a profile-guided build: it compacts pages of the kinds
// people keep, at both levels, with the engine built to count its branches.
// The counts it leaves guide how the engine is compiled for real, so the
// pages hold what real pages hold, in about their proportions: the
// benchmark's generated page, and a page of documentation in the styles of
// old and new generators (upper-case tags, tables, lists, code, references).
#include <random>
#include <string>

#include "bench/page_generator.h"
#include "engine/scanner.h"

namespace {

std::string DocumentationPage(std::size_t size, bool crlf) {
  const std::string nl = crlf ? "\r\n" : "\n";
  // A fixed seed, different from the benchmark page's, so each training run sees the same
  // documentation page.
  std::mt19937 random(7);
  // Entities and Cyrillic words are mixed in among the plain English words.
  const char* words[] = {"the",       "option", "file", "returns",  "value",  "&amp;", "list",
                         "&lt;x&gt;", "set",    "of",   "страница", "&#160;", "see",   "page"};
  // Gives 1 to most words. About one gap in seven becomes a line end followed by three spaces,
  // using the page's line ending.
  auto text = [&](int most) {
    std::string run;
    const int count = 1 + static_cast<int>(random() % most);
    for (int i = 0; i < count; ++i) {
      if (i > 0) run += random() % 7 == 0 ? nl + "   " : " ";
      run += words[random() % std::size(words)];
    }
    return run;
  };
  auto inline_run = [&] {
    // Eight kinds of run, each taken about one time in eight. The default case gives plain text of
    // up to 12 words.
    switch (random() % 8) {
      case 0:
        return "<A HREF=\"ch0" + std::to_string(random() % 9) + ".html#s" +
               std::to_string(random() % 99) + "\">" + text(4) + "</A>";
      case 1:
        return "<B>" + text(2) + "</B>";
      case 2:
        return "<span class=\"command\"><strong>" + text(1) + "</strong></span>";
      case 3:
        // An unquoted attribute value, as older generators write them.
        return "<code class=literal>" + text(2) + "</code>";
      case 4:
        // An empty anchor that carries only a name.
        return "<a name=\"id" + std::to_string(random() % 999) + "\"></a>";
      case 5:
        return "<em>" + text(3) + "</em>";
      case 6:
        // The comma and the space fall outside the closing tag.
        return "<i>" + text(2) + "</i>, ";
      default:
        return text(12);
    }
  };
  auto paragraph = [&] {
    std::string p;
    // 2 to 7 runs, each followed by a space.
    const int runs = 2 + static_cast<int>(random() % 6);
    for (int i = 0; i < runs; ++i) p += inline_run() + " ";
    return p;
  };
  std::string page = "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">" + nl +
                     "<HTML><HEAD>" + nl + "<TITLE>Manual</TITLE>" + nl +
                     "<META NAME=\"GENERATOR\" CONTENT=\"Modular DocBook HTML Stylesheet\">" + nl +
                     "<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">" + nl +
                     "</HEAD>" + nl + "<BODY CLASS=\"chapter\" BGCOLOR=\"#FFFFFF\">" + nl;
  while (page.size() < size) {
    // Seven kinds of block, each taken about one time in seven, appended until the page reaches
    // size.
    switch (random() % 7) {
      case 0:
        page += "<DIV CLASS=\"sect1\"><H2 CLASS=\"sect1\"><A NAME=\"s" +
                std::to_string(random() % 99) + "\">" + text(5) + "</A></H2>" + nl;
        break;
      case 1:
        page += "<P>" + paragraph() + "</P>" + nl;
        break;
      case 2:
        // A lower-case p with its text on the next line.
        page += "<p>" + nl + paragraph() + nl;  // no end tag
        break;
      case 3: {
        page += "<TABLE BORDER=\"0\" WIDTH=\"100%\" CELLPADDING=\"0\">" + nl;
        for (int row = 0; row < 4; ++row) {
          // The second cell is never closed before its row ends.
          page += "<TR>" + nl + "<TD WIDTH=\"10%\" ALIGN=\"left\" VALIGN=\"top\">" + text(2) +
                  "</TD>" + nl + "<td>" + paragraph() + nl + "</TR>" + nl;
        }
        page += "</TABLE>" + nl;
        break;
      }
      case 4:
        page += "<ul class=\"itemizedlist\">" + nl;
        for (int item = 0; item < 4; ++item) {
          page += "  <li class=\"listitem\"><p>" + paragraph() + "</p></li>" + nl;
        }
        // A definition list whose DT and DD are never closed.
        page += "</ul>" + nl + "<DL><DT>" + text(2) + "<DD>" + paragraph() + nl + "</DL>" + nl;
        break;
      case 5:
        // Preformatted text keeps its doubled spaces and has markup and an entity inside.
        page += "<PRE CLASS=\"programlisting\">  int  x = 1;" + nl + "  <B>return</B>  x &lt; 2;" +
                nl + "</PRE>" + nl;
        break;
      default:
        // Ends with an end tag for DIV, whether or not case 0 opened one.
        page += "<!-- " + text(3) + " -->" + nl + "<BR>" + nl +
                "<img src=\"note.png\" alt=\"Note\" width=24 height=24>" + nl + "</DIV>" + nl;
        break;
    }
  }
  // The script holds a bare '<', which is script text, not a tag.
  page += "<script type=\"text/javascript\">var  a = 1 < 2;</script>" + nl + "</BODY>" + nl +
          "</HTML>" + nl;
  return page;
}

}  // namespace

int main() {
  skarvel::NoProgress progress;
  // Both line endings, both kinds of page and both levels: eight compactions in all. 1 << 19 bytes
  // is 512 KiB and 1 << 20 is 1 MiB.
  for (const bool crlf : {false, true}) {
    for (const std::string& page :
         {skarvel::GeneratePage(std::size_t{1} << 19, crlf), DocumentationPage(1 << 20, crlf)}) {
      for (const skarvel::Level level : {skarvel::Level::kDefault, skarvel::Level::kBest}) {
        // A fresh copy for each level, since Compact works on the string in place; the result
        // itself is never read.
        std::string work = page;
        skarvel::Compact(work, progress, skarvel::Syntax::kByContent, level);
      }
    }
  }
  return 0;
}
