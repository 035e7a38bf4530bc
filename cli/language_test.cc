/*
 * Checks ChooseLanguage against a table of environments. Each case is run through a lambda that
 * looks names up in that case's map. It covers variable precedence, empty values, C and POSIX,
 * codesets named in the locale or in force, and LANGUAGE lists.
 */
#include "cli/language.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace skarvel {
namespace {

TEST(LanguageTest, FollowsTheLocaleAsGettextDoes) {
  struct Case {
    std::map<std::string, std::string> environment;
    const char* codeset;  // of the locale in force
    Language expected;
  };
  // The codeset in force matters only when the locale name has none, as in the "ru_RU" cases.
  const Case cases[] = {
      {{}, "ANSI_X3.4-1968", Language::kEnglish},
      {{{"LANG", "ru_RU.UTF-8"}}, "UTF-8", Language::kRussian},
      {{{"LANG", "ru_RU.utf8"}}, "ANSI_X3.4-1968", Language::kRussian},  // not installed
      {{{"LANG", "ru_UA.UTF-8@latin"}}, "UTF-8", Language::kRussian},
      {{{"LANG", "ru_RU"}}, "UTF-8", Language::kRussian},
      {{{"LANG", "ru_RU"}}, "ISO-8859-5", Language::kEnglish},
      {{{"LANG", "ru_RU.KOI8-R"}}, "KOI8-R", Language::kEnglish},
      {{{"LANG", "de_DE.UTF-8"}}, "UTF-8", Language::kEnglish},
      {{{"LANG", "ru_RU.UTF-8"}, {"LC_MESSAGES", "en_GB.UTF-8"}}, "UTF-8", Language::kEnglish},
      {{{"LANG", "en_GB.UTF-8"}, {"LC_MESSAGES", "ru_RU.UTF-8"}}, "UTF-8", Language::kRussian},
      {{{"LC_MESSAGES", "ru_RU.UTF-8"}, {"LC_ALL", "C"}}, "ANSI_X3.4-1968", Language::kEnglish},
      {{{"LC_ALL", ""}, {"LANG", "ru_RU.UTF-8"}}, "UTF-8", Language::kRussian},
      {{{"LANG", "POSIX"}, {"LANGUAGE", "ru"}}, "ANSI_X3.4-1968", Language::kEnglish},
      {{{"LANG", "C.UTF-8"}, {"LANGUAGE", "ru"}}, "UTF-8", Language::kEnglish},
      {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "de:ru_RU:en"}}, "UTF-8", Language::kRussian},
      {{{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", "en"}}, "UTF-8", Language::kEnglish},
      {{{"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", "fr:de"}}, "UTF-8", Language::kRussian},
  };
  for (const Case& c : cases) {
    const auto variable = [&c](const char* name) -> const char* {
      const auto found = c.environment.find(name);
      // Names missing from the map give null, which is how an unset variable looks to
      // ChooseLanguage.
      return found == c.environment.end() ? nullptr : found->second.c_str();
    };
    std::string described;
    // A failing case reports its variables in the map's sorted order, followed by its codeset.
    for (const auto& [name, value] : c.environment) described += name + "=" + value + " ";
    EXPECT_EQ(ChooseLanguage(variable, c.codeset), c.expected) << described << c.codeset;
  }
}

}  // namespace
}  // namespace skarvel
