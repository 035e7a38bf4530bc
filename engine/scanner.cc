/*
 * Compacts a page in place. Each entry point resolves whatever its caller left open: the syntax
 * from the content, a page index, and the whitespace style from the page's own STYLE elements. It
 * then runs one of two html::Scanner instantiations and sizes the buffer to the returned length.
 * The page's bytes are followed by PaddedPage::kTail in the same buffer, which the string overload
 * appends itself.
 */
#include "engine/scanner.h"

#include <optional>
#include <string>
#include <string_view>

#include "engine/html/cursor.h"
#include "engine/html/element_style.h"
#include "engine/html/kept_whitespace.h"
#include "engine/html/markup_reader.h"
#include "engine/html/optional_tags.h"
#include "engine/html/raw_text.h"
#include "engine/html/running_text.h"
#include "engine/html/scan_pass.h"
#include "engine/html/scan_progress.h"
#include "engine/html/scanner_class.h"
#include "engine/html/style_sources.h"
#include "engine/html/tag_reader.h"
#include "engine/html/tags.h"
#include "engine/html/whitespace.h"

namespace skarvel {
namespace {

using html::kCommentOpen;
using html::Scanner;

// XML where the first markup, after whitespace, byte-order marks and
// comments, is an XML declaration. Compacting takes only whitespace and
// comments away before it, so a second run finds the same.
Syntax SyntaxOfContent(std::string_view content) {
  // Whitespace, UTF-8 byte-order marks and complete comments are stripped in any order and any
  // number, until something else comes first.
  for (;;) {
    if (!content.empty() && kWhitespace[static_cast<std::uint8_t>(content.front())]) {
      content.remove_prefix(1);
    } else if (content.starts_with("\xEF\xBB\xBF")) {
      content.remove_prefix(3);
    } else if (content.starts_with(kCommentOpen)) {
      // Both endings are searched; if one is absent, min picks the other. For "<!--x--!>", "-->"
      // is not found and "--!>" is at 5; byte 7 is "!", so 9 bytes go.
      const std::size_t end = std::min(content.find("-->", 2), content.find("--!>", 4));
      // An unended comment stops the loop; the content then begins with it, not "<?xml", so the
      // page is HTML.
      if (end == std::string_view::npos) break;
      content.remove_prefix(end + (content[end + 2] == '!' ? 4 : 3));
    } else {
      break;
    }
  }
  return content.starts_with("<?xml") ? Syntax::kXml : Syntax::kHtml;
}

ScanResult CompactPadded(char* page, std::size_t size, ProgressDisplay& display, Syntax syntax,
                         Level level, const css::WhitespaceStyle* style,
                         const html::PageIndex* index) {
  const std::string_view content(page, size);
  if (syntax == Syntax::kByContent) syntax = SyntaxOfContent(content);
  std::optional<html::PageIndex> own_index;
  // The optional owns an index built here for the call's length, and the pointer is redirected to
  // it. The style below reads index->sources, so the index must be set first.
  if (index == nullptr) index = &own_index.emplace(html::IndexPage(content));
  std::optional<css::WhitespaceStyle> own_style;
  if (style == nullptr) style = &own_style.emplace(html::ReadOwnStyle(index->sources));
  const html::ElementStyle element_style(*style);
  // The best-level scanner runs only for HTML after kByContent is resolved, so a page in XML
  // syntax gets the default scan even at Level::kBest.
  if (level == Level::kBest && syntax == Syntax::kHtml) {
    return Scanner<true>(page, size, display, syntax, *index, element_style).Run();
  }
  return Scanner<false>(page, size, display, syntax, *index, element_style).Run();
}

}  // namespace

ScanResult Compact(PaddedPage& page, ProgressDisplay& display, Syntax syntax, Level level,
                   const css::WhitespaceStyle* style, const html::PageIndex* index) {
  const ScanResult result =
      CompactPadded(page.Body(), page.Size(), display, syntax, level, style, index);
  // The scan never grows the page, and the page is cut to the compacted length.
  page.Resize(result.length);
  return result;
}

ScanResult Compact(std::string& page, ProgressDisplay& display, Syntax syntax, Level level,
                   const css::WhitespaceStyle* style) {
  // The size is taken before the tail is appended, so the scan covers only the page's own bytes.
  const std::size_t size = page.size();
  page.append(PaddedPage::kTail);
  const ScanResult result =
      CompactPadded(page.data(), size, display, syntax, level, style, nullptr);
  // Cuts off the tail together with whatever the compaction freed.
  page.resize(result.length);
  return result;
}

std::string CompactText(std::string_view content, ProgressDisplay& display, Level level) {
  std::string page;
  // Reserving room for the tail lets Compact append it without growing the buffer again.
  page.reserve(content.size() + PaddedPage::kTail.size());
  page.append(content);
  // The result is not needed: Compact has already resized the page.
  Compact(page, display, Syntax::kByContent, level);
  return page;
}

std::string CompactText(std::string_view content, Level level) {
  NoProgress none;
  return CompactText(content, none, level);
}

}  // namespace skarvel
