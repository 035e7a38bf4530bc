/*
 * Implements ReverseFind by trying 1-based candidate positions from `start` downward and comparing
 * `find` at each one, with ASCII letters folded to capitals. Empty text, empty `find` and a
 * `start` past the end of the text are settled before the loop.
 */
#include "engine/mdlFunctions.h"

#include <cmath>

namespace skarvel {
namespace {

char FoldToCapital(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool EqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldToCapital(a[i]) != FoldToCapital(b[i])) return false;
  }
  return true;
}

// Rounds to the nearest whole number, ties to even.
std::int64_t RoundHalfEven(float value) {
  return static_cast<std::int64_t>(std::nearbyint(static_cast<double>(value)));
}

}  // namespace

std::int64_t ReverseFind(std::string_view text, std::string_view find, const float& start) {
  if (text.empty()) return 0;
  if (find.empty()) return RoundHalfEven(start);
  const auto text_length = static_cast<std::int64_t>(text.size());
  if (static_cast<double>(start) > static_cast<double>(text_length)) return 0;

  // With -1 the first candidate is Len(text) - Len(find). For "C:\web\" and "\" that is 7 - 1 = 6,
  // so the final backslash at 7 is never tried and the result is 3.
  std::int64_t candidate =
      start == -1.0f ? text_length - static_cast<std::int64_t>(find.size()) : RoundHalfEven(start);
  for (; candidate >= 1; --candidate) {
    // substr clips at the end of the text, so a candidate too close to the end gives a shorter
    // slice that fails the size check. In "abcabc" with start 5, the slice "bc" has 2 bytes
    // against 3.
    if (EqualFolded(text.substr(static_cast<std::size_t>(candidate - 1), find.size()), find)) {
      return candidate;
    }
  }
  return 0;
}

}  // namespace skarvel
