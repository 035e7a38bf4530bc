// Scripts made smaller without changing the program they parse to:
// comments and whitespace go where the tokens stay apart without them, and
// line breaks stay wherever automatic semicolon insertion could see them.
// No name, expression or literal is rewritten.
#pragma once

#include <string>
#include <string_view>

#include "engine/js/tokenizer.h"

namespace skarvel::js {

// `source` made smaller, never longer; `source` itself where the tokenizer
// is unsure of any token, or where the result would read as other tokens.
// Kept: "/*! ... */" comments, "//# sourceMappingURL=" and "//@ sourceURL="
// comments, and conditional compilation ("/*@cc_on ... @*/").
std::string MinifyScript(std::string_view source, Goal goal);

}  // namespace skarvel::js
