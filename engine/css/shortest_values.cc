/*
 * Rewrites a number, hex colour or zero-length token as shorter text that means the same, and
 * returns an empty string wherever no shorter form applies. NumberEnd splits a token's text into
 * its numeric part and the unit that follows it; ShorterNumber and ZeroLength both build on that
 * split, and both give up on an exponent rather than read one. ShorterNumber trims digits from the
 * numeral only, ShorterHexColor folds repeated digit pairs, and ZeroLength turns a zero px
 * dimension into a bare "0" for the listed properties. An empty result is the caller's sign to
 * leave the token as written.
 */
#include "engine/css/shortest_values.h"

#include <algorithm>
#include <array>

namespace skarvel::css {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c;
}

// The text is folded to lower case, ASCII letters only, and compared with `lower`, which must
// already be lower case; texts of different sizes never match.
bool SameFolded(std::string_view text, std::string_view lower) {
  return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(),
                                                   [](char a, char b) { return Lower(a) == b; });
}

// Where a number's text ends: sign, digits, a point and digits. An exponent
// is reported by `exponent`.
std::size_t NumberEnd(std::string_view text, bool& exponent) {
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
  while (at < text.size() && IsDigit(text[at])) ++at;
  // A point counts only with a digit after it, so in "1." the scan stops on the point and leaves
  // it to the unit part.
  if (at + 1 < text.size() && text[at] == '.' && IsDigit(text[at + 1])) {
    ++at;
    while (at < text.size() && IsDigit(text[at])) ++at;
  }
  // `sign` is 0 or 1, the offset of the exponent's digit. For "1e3", at is 1 and text[2] is the
  // digit '3', so it is an exponent; for "1em", text[2] is 'm', so "em" stays the unit.
  const std::size_t sign = at + 1 < text.size() && (text[at + 1] == '+' || text[at + 1] == '-');
  exponent = at + 1 + sign < text.size() && (text[at] == 'e' || text[at] == 'E') &&
             IsDigit(text[at + 1 + sign]);
  return at;
}

// Properties whose value reads a bare "0" as a zero length wherever a length
// may stand in it at its top level.
constexpr std::array<std::string_view, 52> kZeroLengthProperties = {"margin",
                                                                    "margin-top",
                                                                    "margin-right",
                                                                    "margin-bottom",
                                                                    "margin-left",
                                                                    "margin-block",
                                                                    "margin-inline",
                                                                    "margin-block-start",
                                                                    "margin-block-end",
                                                                    "margin-inline-start",
                                                                    "margin-inline-end",
                                                                    "padding",
                                                                    "padding-top",
                                                                    "padding-right",
                                                                    "padding-bottom",
                                                                    "padding-left",
                                                                    "padding-block",
                                                                    "padding-inline",
                                                                    "padding-block-start",
                                                                    "padding-block-end",
                                                                    "padding-inline-start",
                                                                    "padding-inline-end",
                                                                    "top",
                                                                    "right",
                                                                    "bottom",
                                                                    "left",
                                                                    "inset",
                                                                    "width",
                                                                    "height",
                                                                    "min-width",
                                                                    "min-height",
                                                                    "max-width",
                                                                    "max-height",
                                                                    "border-width",
                                                                    "border-top-width",
                                                                    "border-right-width",
                                                                    "border-bottom-width",
                                                                    "border-left-width",
                                                                    "border",
                                                                    "border-top",
                                                                    "border-right",
                                                                    "border-bottom",
                                                                    "border-left",
                                                                    "border-radius",
                                                                    "outline",
                                                                    "outline-width",
                                                                    "outline-offset",
                                                                    "letter-spacing",
                                                                    "word-spacing",
                                                                    "text-indent",
                                                                    "gap",
                                                                    "column-gap"};

}  // namespace

std::string ShorterNumber(std::string_view text) {
  bool exponent = false;
  const std::size_t end = NumberEnd(text, exponent);
  if (exponent) return {};
  // The leading sign is set aside so that the whole and fraction parts hold digits only, and it is
  // written back in front afterwards.
  const std::size_t sign = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
  const std::string_view number = text.substr(sign, end - sign);
  const std::size_t point = number.find('.');
  // A number with no point, such as an integer, has nothing that can be trimmed.
  if (point == std::string_view::npos) return {};
  std::string_view whole = number.substr(0, point);
  std::string_view fraction = number.substr(point + 1);
  // One digit stays after the point: "1.0" is a number, "1" an integer.
  while (fraction.size() > 1 && fraction.back() == '0') fraction.remove_suffix(1);
  // Only a whole part of exactly "0" goes, so "00.5" keeps its digits. For "-0.50px": sign "-",
  // whole "0" becomes empty, fraction "50" becomes "5", unit "px", which gives "-.5px".
  if (whole == "0") whole = {};
  std::string shorter(text.substr(0, sign));
  shorter.append(whole).append(".").append(fraction).append(text.substr(end));
  // Only a strictly shorter text counts: "1.0" rebuilds as "1.0", no shorter, so it stays as
  // written, while "0.0" becomes ".0".
  return shorter.size() < text.size() ? shorter : std::string();
}

std::string ShorterHexColor(std::string_view text) {
  // The sizes are "#" plus six or eight digits; the three- and four-digit forms are already short.
  if (text.size() != 7 && text.size() != 9) return {};
  const auto hex = [](char c) { return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f'); };
  std::string shorter = "#";
  for (std::size_t at = 1; at < text.size(); at += 2) {
    // Each pair must be one hex digit repeated, compared byte for byte, so "#ffcc00" becomes
    // "#fc0" while "#Ffcc00" and "#aabbcd" stay as written, and the digit keeps its case.
    if (!hex(text[at]) || text[at] != text[at + 1]) return {};
    shorter += text[at];
  }
  return shorter;
}

std::string ZeroLength(const Token& token, std::string_view property) {
  // Only dimensions qualify, and the property must match an entry of the list exactly.
  if (token.type != TokenType::kDimension ||
      std::find(kZeroLengthProperties.begin(), kZeroLengthProperties.end(), property) ==
          kZeroLengthProperties.end()) {
    return {};
  }
  bool exponent = false;
  const std::size_t end = NumberEnd(token.text, exponent);
  if (exponent) return {};
  const std::string_view number = token.text.substr(0, end);
  // The numeral must hold only zeros and points, at least one zero: "0px" and "00.0px" qualify,
  // while "-0px", whose sign is outside that set, and ".5px" do not.
  if (number.empty() || number.find_first_not_of("0.") != std::string_view::npos ||
      number.find('0') == std::string_view::npos) {
    return {};
  }
  // Any zero length draws the same, but the object model reports a bare 0
  // as "0px" and "0em" as written: only px can go unseen by a script.
  return SameFolded(token.text.substr(end), "px") ? "0" : std::string();
}

}  // namespace skarvel::css
