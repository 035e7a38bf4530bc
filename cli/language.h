// The language of a POSIX program's messages, chosen from the environment as
// gettext chooses a catalogue.
#pragma once

#include <functional>
#include <string_view>

#include "front_end/texts.h"

namespace skarvel {

// `variable` gives an environment variable's value, or null where it is not
// set; `codeset` is the character set of the locale in force (nl_langinfo's
// CODESET). The locale's name is the first of LC_ALL, LC_MESSAGES and LANG
// that is set and not empty. "C", "POSIX" or none mean English; any other
// locale reads LANGUAGE's list first, then the name's own language. Russian is
// chosen only where the character set is UTF-8, the one the texts are in:
// elsewhere its letters would come out garbled, and English ones do not.
Language ChooseLanguage(const std::function<const char*(const char*)>& variable,
                        std::string_view codeset);

}  // namespace skarvel
