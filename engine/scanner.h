// The scan at the heart of the engine: one pass over a page that compacts it in place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/css/whitespace_style.h"
#include "engine/html/style_sources.h"
#include "engine/padded_page.h"
#include "engine/progress.h"
#include "skarvel/level.h"

namespace skarvel {

struct ScanResult {
  std::size_t length;  // of the compacted page
  bool changed;        // the compacted page differs from the page
};

// How a page is parsed: as HTML, or as XML (an XHTML page served as such),
// which needs every attribute value quoted. A server and a browser go by a
// file's name (its type); where there is none, the content says: XML where
// it begins with an XML declaration.
enum class Syntax { kHtml, kXml, kByContent };

// Compacts `page` in place and sizes it to the result. `style`: what the
// CSS the page sees does to its whitespace, as its caller read it, linked
// stylesheets included; where none is given, the page's own STYLE elements
// are read. STYLE attributes are read as the scan meets them. `index`: the
// page indexed by its caller, who needed its stylesheets; else indexed here.
ScanResult Compact(PaddedPage& page, ProgressDisplay& display, Syntax syntax = Syntax::kByContent,
                   Level level = Level::kDefault, const css::WhitespaceStyle* style = nullptr,
                   const html::PageIndex* index = nullptr);

// Compacts `page` in place: the tail is put after it in its own buffer,
// which grows only where it has no room for it.
ScanResult Compact(std::string& page, ProgressDisplay& display, Syntax syntax = Syntax::kByContent,
                   Level level = Level::kDefault, const css::WhitespaceStyle* style = nullptr);

// Compacts `content` and returns the result.
std::string CompactText(std::string_view content, ProgressDisplay& display,
                        Level level = Level::kDefault);
std::string CompactText(std::string_view content, Level level = Level::kDefault);

}  // namespace skarvel
