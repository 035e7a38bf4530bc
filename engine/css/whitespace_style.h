// What a page's CSS does to the whitespace between its tags: which elements
// it may lay out inline-level (so that whitespace beside their tags shows)
// and which it may make keep their whitespace. Read from each rule's
// declarations and its selectors' subjects, always erring toward "may":
// whatever this cannot follow counts for every element.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel::css {

// Which elements a set of rules reaches: by name, class or ID (all in lower
// case: a page in quirks mode matches classes and IDs in any case), or all.
struct Subjects {
  bool all = false;
  std::set<std::string, std::less<>> types;
  std::set<std::string, std::less<>> classes;
  std::set<std::string, std::less<>> ids;

  bool Empty() const { return !all && types.empty() && classes.empty() && ids.empty(); }
  void Merge(const Subjects& other);
  bool operator==(const Subjects&) const = default;
};

// What declarations do to the element they apply to.
struct DeclarationEffect {
  // Its box may be inline-level, or drawn out of the flow, or not at all,
  // or may have content generated inside it: whitespace beside its tags
  // may show.
  bool inline_level = false;
  bool keeps_whitespace = false;  // spaces or line breaks in it may show
};

struct WhitespaceStyle {
  Subjects inline_level;
  Subjects keeping;
  // The addresses of the stylesheets it imports, as written.
  std::vector<std::string> imports;

  void Merge(const WhitespaceStyle& other);
  // Whether it can change nothing.
  bool Empty() const { return inline_level.Empty() && keeping.Empty(); }
  bool operator==(const WhitespaceStyle&) const = default;
};

// How a sheet is read: what it passes over found from its bytes where they
// tell it surely, or every token taken; both say the same, which the fuzzer
// checks.
enum class Reading { kSkimming, kTokenByToken };

// Adds what the stylesheet `css` says to `style`.
void ReadStyleSheet(std::string_view css, WhitespaceStyle& style,
                    Reading reading = Reading::kSkimming);

// What a style attribute's declarations do to its own element.
DeclarationEffect ReadStyleAttribute(std::string_view declarations);

}  // namespace skarvel::css
