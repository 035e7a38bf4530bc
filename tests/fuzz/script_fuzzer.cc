// libFuzzer over the JavaScript and JSON readers: any bytes split into
// tokens that cover them exactly, as a classic script and as a module;
// minified, a script or JSON text is never longer, a second time changes
// nothing, and the script's tokens but whitespace and comments are the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/js/minifier.h"
#include "engine/js/tokenizer.h"
#include "engine/json/minifier.h"

namespace {

void Fail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// The tokens but whitespace and comments; every token at least one byte.
std::vector<skarvel::js::Token> Significant(std::string_view source, skarvel::js::Goal goal) {
  using skarvel::js::TokenType;
  std::vector<skarvel::js::Token> tokens;
  skarvel::js::Tokenizer tokenizer(source, goal);
  std::size_t covered = 0;
  for (skarvel::js::Token token = tokenizer.Next(); token.type != TokenType::kEof;
       token = tokenizer.Next()) {
    if (token.text.empty() || token.text.data() != source.data() + covered) {
      Fail("a token did not move on from where the last ended");
    }
    covered += token.text.size();
    if (token.type != TokenType::kWhiteSpace && token.type != TokenType::kLineTerminator &&
        token.type != TokenType::kSingleLineComment && token.type != TokenType::kMultiLineComment &&
        token.type != TokenType::kHtmlComment) {
      tokens.push_back(token);
    }
  }
  if (covered != source.size()) Fail("the tokens did not cover the script");
  return tokens;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view source(reinterpret_cast<const char*>(data), size);
  for (const auto goal : {skarvel::js::Goal::kScript, skarvel::js::Goal::kModule}) {
    const auto before = Significant(source, goal);
    const std::string once = skarvel::js::MinifyScript(source, goal);
    if (once.size() > source.size()) Fail("minifying the script made it grow");
    if (skarvel::js::MinifyScript(once, goal) != once) Fail("a second minifying changed it");
    const auto after = Significant(once, goal);
    if (before.size() != after.size()) Fail("minifying the script changed its tokens");
    for (std::size_t i = 0; i < before.size(); ++i) {
      if (before[i].type != after[i].type || before[i].text != after[i].text) {
        Fail("minifying the script changed a token");
      }
    }
  }
  const std::string json = skarvel::json::MinifyJson(source);
  if (json.size() > source.size()) Fail("minifying JSON made it grow");
  if (skarvel::json::MinifyJson(json) != json) Fail("a second minifying of JSON changed it");
  return 0;
}
