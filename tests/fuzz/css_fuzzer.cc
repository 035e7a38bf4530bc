// libFuzzer over the CSS reader: any bytes split into tokens that cover them
// exactly, each at least one byte; reading them as a stylesheet or as a
// STYLE attribute ends, whatever they hold (-timeout bounds the time); and
// a sheet skimmed by its bytes says what it says token by token.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/css/tokenizer.h"
#include "engine/css/whitespace_style.h"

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
  return 0;
}
