// Where a page's CSS comes from: the text of its STYLE elements, the
// stylesheets it links, and the base its addresses are resolved from.
// Found by a quick look for the tags, not by the scan: a STYLE or LINK that
// a browser would not take (in a comment, say) is taken too, which can only
// keep more whitespace.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/css/whitespace_style.h"

namespace skarvel::html {

struct StyleSources {
  std::vector<std::string_view> style_texts;  // of STYLE elements, HTML's and SVG's
  std::vector<std::string> linked;            // LINK rel=stylesheet addresses, as written
  std::string base;                           // the first BASE's address, if any
};

StyleSources FindStyleSources(std::string_view page);

// Where a word begins in a page, in any letter case, in order; past
// kMost places it is taken to be everywhere.
struct WordPlaces {
  std::vector<std::size_t> places;
  bool everywhere = false;

  static constexpr std::size_t kMost = std::size_t{1} << 20;
};

// What one quick pass over a page finds: where its CSS comes from, and where
// attributes named HIDDEN, STYLE, CLASS and ID may stand (the word, where a
// tag's attribute name may begin and end), so that the scan reads the
// attributes of only those tags that may hold one.
struct PageIndex {
  StyleSources sources;
  WordPlaces hidden;
  WordPlaces style;
  WordPlaces class_name;
  WordPlaces id;
};

PageIndex IndexPage(std::string_view page);

// What the page's own STYLE elements do to its whitespace.
css::WhitespaceStyle ReadOwnStyle(const StyleSources& sources);

}  // namespace skarvel::html
