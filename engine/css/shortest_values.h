// The shortest text of a value's tokens that the CSS standards read as the
// same value: numbers without a leading zero or trailing zeros, colours in
// three or four hex digits, a zero length without its unit where the
// property reads "0" as that length.
#pragma once

#include <string>
#include <string_view>

#include "engine/css/tokenizer.h"

namespace skarvel::css {

// A number, percentage or dimension written shorter: "0.50" as ".5",
// "-0.5em" as "-.5em", "1.50%" as "1.5%". A number keeps its point when it
// has one ("1.0" stays: an integer is another type to CSS), and one with an
// exponent stays as it is. Empty where nothing is shorter.
std::string ShorterNumber(std::string_view text);

// A hash token's colour in three or four hex digits where each pair of its
// six or eight is one digit twice: "#ffcc00" as "#fc0". Empty where it is
// no such colour.
std::string ShorterHexColor(std::string_view text);

// "0" for a dimension that is a zero length ("0px", "0em", "0.0mm"), where
// it stands alone at the top of the value of `property` (lower case), a
// property that reads a bare "0" as that same length. Empty elsewhere: a
// zero time, angle or percentage, a zero in `flex` or `line-height` (where
// "0" is another thing), and anything this does not know stay.
std::string ZeroLength(const Token& token, std::string_view property);

}  // namespace skarvel::css
