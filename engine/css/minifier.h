// Stylesheets made smaller without changing what they say: comments go, and
// whitespace that the grammar gives no meaning goes or becomes one space.
// Tokens are never changed, and where a rule is uncertain its bytes stay as
// they are.
#pragma once

#include <string>
#include <string_view>

namespace skarvel::css {

// `css` made smaller, never longer. Kept byte for byte: custom properties'
// values and declarations that use var() (both are reported as written),
// @charset, at-rules this does not know, hacks for old browsers (`*zoom`,
// `_height`, `filter:progid:…`), licence comments (`/*! … */`). A sheet with
// a bad string or a bad url, or a block left open, is kept whole.
std::string MinifyStyleSheet(std::string_view css);

}  // namespace skarvel::css
