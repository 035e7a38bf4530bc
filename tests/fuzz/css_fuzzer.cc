// libFuzzer over the CSS reader: any bytes split into tokens that cover them
// exactly, each at least one byte; reading them as a stylesheet or as a
// STYLE attribute ends, whatever they hold (-timeout bounds the time); and
// a sheet skimmed by its bytes says what it says token by token; and
// minified, it is never longer, a second time changes nothing, and its
// tokens are the same but for semicolons that go and numbers and colours
// written shorter with the same value.
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/css/minifier.h"
#include "engine/css/tokenizer.h"
#include "engine/css/whitespace_style.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "minifying the sheet: %s\n", what);
  std::abort();
}

// The tokens but whitespace and comments.
std::vector<skarvel::css::Token> Significant(std::string_view css) {
  std::vector<skarvel::css::Token> tokens;
  skarvel::css::Tokenizer tokenizer(css);
  for (skarvel::css::Token token = tokenizer.Next(); token.type != skarvel::css::TokenType::kEof;
       token = tokenizer.Next()) {
    if (token.type != skarvel::css::TokenType::kWhitespace &&
        token.type != skarvel::css::TokenType::kComment) {
      tokens.push_back(token);
    }
  }
  return tokens;
}

// A number's value and unit, read here apart from the engine's own code.
std::pair<double, std::string> NumberOf(std::string_view text) {
  std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  std::string unit(end);
  for (char& c : unit) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return {value, unit};
}

// A hex colour's six or eight digits.
std::string Digits(std::string_view hash) {
  std::string digits(hash.substr(1));
  if (digits.size() == 3 || digits.size() == 4) {
    std::string doubled;
    for (const char c : digits) doubled.append(2, c);
    return doubled;
  }
  return digits;
}

bool SameValue(const skarvel::css::Token& a, const skarvel::css::Token& b) {
  using skarvel::css::TokenType;
  if (a.type == b.type && a.text == b.text) return true;
  const auto numeric = [](TokenType type) {
    return type == TokenType::kNumber || type == TokenType::kPercentage ||
           type == TokenType::kDimension;
  };
  if (numeric(a.type) && numeric(b.type)) {
    const auto [x, x_unit] = NumberOf(a.text);
    const auto [y, y_unit] = NumberOf(b.text);
    if (a.type == TokenType::kDimension && b.type == TokenType::kNumber) {
      return x == 0 && y == 0 && b.text == "0";
    }
    return a.type == b.type && x == y && x_unit == y_unit;
  }
  return a.type == TokenType::kHash && b.type == TokenType::kHash &&
         Digits(a.text) == Digits(b.text);
}

void CheckMinified(std::string_view css) {
  const std::string once = skarvel::css::MinifyStyleSheet(css);
  if (once.size() > css.size()) Fail("it grew");
  if (skarvel::css::MinifyStyleSheet(once) != once) Fail("a second time changed it");
  const auto before = Significant(css);
  const auto after = Significant(once);
  std::size_t i = 0;
  for (const auto& token : after) {
    while (i < before.size() && before[i].type == skarvel::css::TokenType::kSemicolon &&
           !(token.type == before[i].type && token.text == before[i].text)) {
      ++i;
    }
    if (i == before.size() || !SameValue(before[i], token)) Fail("a token changed");
    ++i;
  }
  for (; i < before.size(); ++i) {
    if (before[i].type != skarvel::css::TokenType::kSemicolon) Fail("a token went");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view css(reinterpret_cast<const char*>(data), size);
  skarvel::css::Tokenizer tokenizer(css);
  std::size_t covered = 0;
  for (skarvel::css::Token token = tokenizer.Next(); token.type != skarvel::css::TokenType::kEof;
       token = tokenizer.Next()) {
    if (token.text.empty() || token.text.data() != css.data() + covered) {
      std::fprintf(stderr, "a token at %zu did not move on from where the last ended\n", covered);
      std::abort();
    }
    covered += token.text.size();
    (void)skarvel::css::NameOf(token, true);
  }
  if (covered != size) {
    std::fprintf(stderr, "the tokens covered %zu of %zu bytes\n", covered, size);
    std::abort();
  }
  skarvel::css::WhitespaceStyle skimmed;
  skarvel::css::ReadStyleSheet(css, skimmed, skarvel::css::Reading::kSkimming);
  skarvel::css::WhitespaceStyle taken;
  skarvel::css::ReadStyleSheet(css, taken, skarvel::css::Reading::kTokenByToken);
  if (!(skimmed == taken)) {
    std::fprintf(stderr, "skimming the sheet read it differently from its tokens\n");
    std::abort();
  }
  (void)skarvel::css::ReadStyleAttribute(css);
  CheckMinified(css);
  return 0;
}
