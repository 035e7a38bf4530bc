// The scan at the heart of the engine: one pass over a page that compacts it in place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/progress.h"

namespace skarvel {

// The scan works on the page between these two pads: room for it to look
// behind the start, and to read and write whole vectors past the end.
inline constexpr std::string_view kPadHead = "1234";
inline constexpr std::string_view kPadTail = "4321432143214321";

struct ScanResult {
  std::size_t length;  // of the compacted text, pads included
  int blocks;          // progress blocks drawn
  bool changed;        // the compacted page differs from the page
};

// How a page is parsed: as HTML, or as XML (an XHTML page served as such),
// which needs every attribute value quoted. A server and a browser go by a
// file's name (its type); where there is none, the content says: XML where
// it begins with an XML declaration.
enum class Syntax { kHtml, kXml, kByContent };

// Compacts the `length` bytes at `text` in place: kPadHead, the page and
// kPadTail. Afterwards they begin with kPadHead, the compacted page and
// kPadTail.
ScanResult Compact(char* text, std::size_t length, ProgressDisplay& display,
                   Syntax syntax = Syntax::kByContent);

// Compacts `content` and returns the result, pads taken off.
std::string CompactText(std::string_view content, ProgressDisplay& display);
std::string CompactText(std::string_view content);

}  // namespace skarvel
