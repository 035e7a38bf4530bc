// Reverse text search, used to split a path into its folder and name parts.
#pragma once

#include <cstdint>
#include <string_view>

namespace skarvel {

// Returns the 1-based position of the last occurrence of `find` in `text`,
// letters compared without regard to case, or 0 when there is none.
// `start` is the first candidate position; -1 means "from the end", and then
// the search begins at Len(text) - Len(find), so an occurrence that ends at
// the very last character is not found. An empty `find` returns `start`
// rounded to the nearest whole number (ties to even).
std::int64_t ReverseFind(std::string_view text, std::string_view find, const float& start);

}  // namespace skarvel
