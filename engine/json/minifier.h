// JSON made smaller: the whitespace between its tokens goes. Strings,
// numbers, literals and the order of keys stay byte for byte.
#pragma once

#include <string>
#include <string_view>

namespace skarvel::json {

// `text` without whitespace outside its strings, where the whole of it is
// one JSON value as RFC 8259 defines it (whitespace around it allowed);
// `text` as it is otherwise.
std::string MinifyJson(std::string_view text);

}  // namespace skarvel::json
