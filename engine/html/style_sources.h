// Where a page's CSS comes from: the text of its STYLE elements, the
// stylesheets it links, and the base its addresses are resolved from.
// Found by a quick look for the tags, not by the scan: a STYLE or LINK that
// a browser would not take (in a comment, say) is taken too, which can only
// keep more whitespace.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/css/whitespace_style.h"
#include "engine/html/index_candidates.h"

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

// The places of a word, asked for by a reader that moves forward: each
// answer starts from the last, so that a tag with no place since the last
// one asked about costs one comparison, not a search.
class WordCursor {
 public:
  explicit WordCursor(const WordPlaces& words) : words_(words) {}

  // The first place at or after `at`, or `none`.
  std::size_t From(std::size_t at, std::size_t none) {
    if (words_.everywhere) return at;
    const std::vector<std::size_t>& places = words_.places;
    if (next_ > 0 && places[next_ - 1] >= at) next_ = 0;  // asked about an earlier place
    if (next_ < places.size() && places[next_] < at) {
      next_ = static_cast<std::size_t>(
          std::lower_bound(places.begin() + static_cast<std::ptrdiff_t>(next_), places.end(), at) -
          places.begin());
    }
    return next_ < places.size() ? places[next_] : none;
  }

 private:
  const WordPlaces& words_;
  std::size_t next_ = 0;  // every place before it lies before the last `at`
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
// The same with a kernel of one's choice, for tests that hold them alike.
PageIndex IndexPage(std::string_view page, CandidateKernel kernel);

// What the page's own STYLE elements do to its whitespace.
css::WhitespaceStyle ReadOwnStyle(const StyleSources& sources);

}  // namespace skarvel::html
