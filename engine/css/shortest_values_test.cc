#include "engine/css/shortest_values.h"

#include <gtest/gtest.h>

namespace skarvel::css {
namespace {

TEST(ShortestValuesTest, NumbersLoseZerosThatSayNothing) {
  const struct {
    std::string_view text;
    std::string_view shorter;  // empty: it stays
  } cases[] = {
      {"0.50", ".5"},
      {"-0.5em", "-.5em"},
      {"+0.25", "+.25"},
      {"1.50%", "1.5%"},
      {"10.000px", "10.0px"},
      // A point stays: "1" would be an integer, which CSS takes apart.
      {"1.0", ""},
      {"0.0", ".0"},
      {"1", ""},
      {".5", ""},
      {"10", ""},
      {"0", ""},
      // Exponents stay as they are; a unit that begins with "e" is no exponent.
      {"0.5e3", ""},
      {"0.5e-3px", ""},
      {"0.50em", ".5em"},
      {"0.5e", ".5e"},
  };
  for (const auto& c : cases) EXPECT_EQ(ShorterNumber(c.text), c.shorter) << c.text;
}

TEST(ShortestValuesTest, ColoursOfDoubledDigitsTakeThreeOrFour) {
  const struct {
    std::string_view text;
    std::string_view shorter;
  } cases[] = {
      {"#ffffff", "#fff"}, {"#FFcc00", "#Fc0"}, {"#11223344", "#1234"},
      {"#fffffe", ""},     {"#fff", ""},        {"#ffffffff0", ""},
      {"#gggggg", ""},     {"#FfFfFf", ""},  // each pair is one digit written alike
  };
  for (const auto& c : cases) EXPECT_EQ(ShorterHexColor(c.text), c.shorter) << c.text;
}

TEST(ShortestValuesTest, ZeroLengthsLoseTheirUnitWhereZeroIsThatLength) {
  const struct {
    std::string_view property;
    std::string_view text;
    TokenType type;
    std::string_view shorter;
  } cases[] = {
      {"margin", "0px", TokenType::kDimension, "0"},
      {"padding-left", "0.0PX", TokenType::kDimension, "0"},
      {"border", "0px", TokenType::kDimension, "0"},
      // The object model would report "0px" in place of these.
      {"margin-left", "0em", TokenType::kDimension, ""},
      {"border", "0vw", TokenType::kDimension, ""},
      // Not a zero, or not a length.
      {"margin", "0.1px", TokenType::kDimension, ""},
      {"margin", "-0px", TokenType::kDimension, ""},
      {"width", "0%", TokenType::kPercentage, ""},
      {"transition-duration", "0s", TokenType::kDimension, ""},
      {"margin", "0deg", TokenType::kDimension, ""},
      // Where a bare 0 is something else, or not known.
      {"flex", "0px", TokenType::kDimension, ""},
      {"line-height", "0px", TokenType::kDimension, ""},
      {"transform", "0px", TokenType::kDimension, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZeroLength({c.text, c.type}, c.property), c.shorter) << c.property << ": " << c.text;
  }
}

}  // namespace
}  // namespace skarvel::css
