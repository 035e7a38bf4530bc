#include "engine/css/whitespace_style.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>

#include "engine/css/tokenizer.h"

namespace skarvel::css {
namespace {

// Rules nested deeper than this are not followed: what they might say
// counts for every element.
constexpr int kDeepest = 64;

// Values of `display` that keep a box block-level, in flow and drawn:
// whitespace beside its tags never shows. Any other value may, `none`
// included (text on either side of a box that is not drawn meets), and so
// does anything this does not know, such as var().
constexpr std::array kBlockDisplays = {"block",
                                       "flex",
                                       "grid",
                                       "table",
                                       "flow-root",
                                       "flow",
                                       "list-item",
                                       "-webkit-box",
                                       "-webkit-flex",
                                       "-ms-flexbox",
                                       "-ms-grid",
                                       "table-row-group",
                                       "table-header-group",
                                       "table-footer-group",
                                       "table-row",
                                       "table-cell",
                                       "table-column-group",
                                       "table-column",
                                       "table-caption",
                                       "revert"};

// Values of `white-space` and `white-space-collapse` under which spaces
// and line breaks collapse as they do by default.
constexpr std::array kCollapsingWhitespace = {
    "normal",        "nowrap",        "collapse", "discard", "wrap",  "none",  "discard-before",
    "discard-after", "discard-inner", "initial",  "inherit", "unset", "revert"};

constexpr std::array kInFlowFloats = {"none", "initial", "unset", "revert"};
constexpr std::array kInFlowPositions = {"static",  "relative", "sticky", "-webkit-sticky",
                                         "initial", "unset",    "revert"};
constexpr std::array kNoContent = {"none", "normal", "initial", "unset", "revert", "inherit"};

// At-rules whose block holds rules that apply as they would outside it.
constexpr std::array kGroupingRules = {"media",    "supports",      "layer", "container",
                                       "document", "-moz-document", "scope", "starting-style"};
// At-rules whose block holds nothing that lays out an element's own box.
constexpr std::array kOtherRules = {"font-face",       "page",
                                    "counter-style",   "font-feature-values",
                                    "property",        "font-palette-values",
                                    "view-transition", "position-try",
                                    "namespace",       "charset",
                                    "color-profile"};
// Properties whose value this reads.
constexpr std::array kReadProperties = {"display",  "white-space", "white-space-collapse", "float",
                                        "position", "list-style",  "list-style-position",  "all",
                                        "content"};

template <std::size_t N>
bool Among(const std::array<const char*, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsDelim(const Token& token, char c) {
  return token.type == TokenType::kDelim && token.text.size() == 1 && token.text[0] == c;
}

bool Opens(TokenType type) {
  return type == TokenType::kOpenCurly || type == TokenType::kOpenSquare ||
         type == TokenType::kOpenParen || type == TokenType::kFunction;
}

// What a block of declarations does, pseudo-elements' content included.
struct BlockEffect {
  bool inline_level = false;
  bool keeps_whitespace = false;
  bool content = false;  // generates content, where the rule is for a pseudo-element
};

// The subjects of a selector list: the elements it matches, and those whose
// pseudo-elements it matches.
struct RuleSubjects {
  Subjects direct;
  Subjects pseudo;
};

class SheetReader {
 public:
  SheetReader(std::string_view css, WhitespaceStyle& style) : style_(style) {
    Tokenizer tokenizer(css);
    for (Token token = tokenizer.Next(); token.type != TokenType::kEof; token = tokenizer.Next()) {
      if (token.type != TokenType::kComment) tokens_.push_back(token);
    }
    MatchBlocks();
  }

  void ReadSheet() { ReadRules(0, tokens_.size(), nullptr, 0); }

  BlockEffect ReadDeclarations() {
    const Subjects none;
    return ReadBlock(0, tokens_.size(), none, 0);
  }

 private:
  // Where each block that a token opens closes: its matching token, or the
  // end. A closing token of another kind inside a block is part of it.
  void MatchBlocks() {
    match_.assign(tokens_.size(), tokens_.size());
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      const TokenType type = tokens_[i].type;
      if (Opens(type)) {
        open.push_back(i);
      } else if (!open.empty() && type == Closer(tokens_[open.back()].type)) {
        match_[open.back()] = i;
        open.pop_back();
      }
    }
  }

  static TokenType Closer(TokenType opener) {
    switch (opener) {
      case TokenType::kOpenCurly:
        return TokenType::kCloseCurly;
      case TokenType::kOpenSquare:
        return TokenType::kCloseSquare;
      default:
        return TokenType::kCloseParen;
    }
  }

  // The first token from `at` on, before `to`, of type `a` or `b` outside
  // any block; `to` if none.
  std::size_t FindTopLevel(std::size_t at, std::size_t to, TokenType a, TokenType b) const {
    while (at < to && tokens_[at].type != a && tokens_[at].type != b) {
      at = Opens(tokens_[at].type) ? match_[at] + 1 : at + 1;
    }
    return std::min(at, to);
  }

  void MarkEverything() {
    style_.inline_level.all = true;
    style_.keeping.all = true;
  }

  // A list of rules, at the top of the sheet or in a grouping rule.
  void ReadRules(std::size_t at, std::size_t to, const Subjects* parent, int depth) {
    if (depth > kDeepest) return MarkEverything();
    while (at < to) {
      const Token& token = tokens_[at];
      if (token.type == TokenType::kWhitespace || token.type == TokenType::kCdo ||
          token.type == TokenType::kCdc || token.type == TokenType::kSemicolon) {
        ++at;
      } else if (token.type == TokenType::kAtKeyword) {
        at = ReadAtRule(at, to, parent, nullptr, depth);
      } else {
        const std::size_t open = FindTopLevel(at, to, TokenType::kOpenCurly, TokenType::kOpenCurly);
        if (open >= to) return;  // a rule the sheet ends in before its block
        const RuleSubjects subjects = SubjectsOf(at, open, parent);
        Apply(ReadBlock(open + 1, std::min(match_[open], to), subjects.direct, depth + 1),
              subjects);
        at = match_[open] + 1;
      }
    }
  }

  // An at-rule at `at`; `declared` collects the declarations of a grouping
  // rule inside a style rule, which apply to that rule's subjects. Returns
  // where the next rule begins.
  std::size_t ReadAtRule(std::size_t at, std::size_t to, const Subjects* parent,
                         BlockEffect* declared, int depth) {
    const std::string name = NameOf(tokens_[at], true);
    const std::size_t end = FindTopLevel(at + 1, to, TokenType::kSemicolon, TokenType::kOpenCurly);
    if (end >= to || tokens_[end].type == TokenType::kSemicolon) {
      if (name == "import") ReadImport(at + 1, end);
      return end + 1;
    }
    const std::size_t close = std::min(match_[end], to);
    if (Among(kGroupingRules, name)) {
      if (declared != nullptr) {
        const BlockEffect inner = ReadBlock(end + 1, close, *parent, depth + 1);
        declared->inline_level |= inner.inline_level;
        declared->keeps_whitespace |= inner.keeps_whitespace;
      } else {
        ReadRules(end + 1, close, parent, depth + 1);
      }
    } else if (!Among(kOtherRules, name)) {
      // @keyframes and rules this does not know: what they say may reach any element.
      const BlockEffect said = AnyDeclarationIn(end + 1, close);
      if (said.inline_level) style_.inline_level.all = true;
      if (said.keeps_whitespace) style_.keeping.all = true;
    }
    return close + 1;
  }

  void ReadImport(std::size_t at, std::size_t to) {
    for (; at < to; ++at) {
      const Token& token = tokens_[at];
      if (token.type == TokenType::kWhitespace) continue;
      if (token.type == TokenType::kString) {
        style_.imports.push_back(StringValue(token.text));
      } else if (token.type == TokenType::kUrl) {
        style_.imports.push_back(UrlValue(token.text));
      } else if (token.type == TokenType::kFunction && NameOf(token, true) == "url") {
        for (std::size_t in = at + 1; in < match_[at] && in < to; ++in) {
          if (tokens_[in].type == TokenType::kString) {
            style_.imports.push_back(StringValue(tokens_[in].text));
            break;
          }
        }
      }
      return;
    }
  }

  static std::string StringValue(std::string_view text) {
    if (!text.empty()) text.remove_prefix(1);
    if (!text.empty() && (text.back() == '"' || text.back() == '\'')) text.remove_suffix(1);
    return NameOf({TokenType::kIdent, text}, false);
  }

  static std::string UrlValue(std::string_view text) {
    text.remove_prefix(text.find('(') + 1);
    if (!text.empty() && text.back() == ')') text.remove_suffix(1);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' ||
                             text.front() == '\r' || text.front() == '\f')) {
      text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' ||
                             text.back() == '\r' || text.back() == '\f')) {
      text.remove_suffix(1);
    }
    return NameOf({TokenType::kIdent, text}, false);
  }

  // Whether any declaration of a property this reads, anywhere in the
  // tokens, may make a box inline-level or keep whitespace.
  BlockEffect AnyDeclarationIn(std::size_t at, std::size_t to) const {
    BlockEffect effect;
    for (; at < to; ++at) {
      if (tokens_[at].type != TokenType::kIdent) continue;
      std::size_t colon = at + 1;
      while (colon < to && tokens_[colon].type == TokenType::kWhitespace) ++colon;
      if (colon >= to || tokens_[colon].type != TokenType::kColon) continue;
      const std::size_t end =
          FindTopLevel(colon, to, TokenType::kSemicolon, TokenType::kCloseCurly);
      const BlockEffect one = Declaration(at, end);
      effect.inline_level |= one.inline_level || one.content;
      effect.keeps_whitespace |= one.keeps_whitespace;
    }
    return effect;
  }

  // The declarations and nested rules of a style rule's block, from `at`
  // to `to`. Returns what its declarations do to the rule's own subjects;
  // nested rules are added to the style as they are read.
  BlockEffect ReadBlock(std::size_t at, std::size_t to, const Subjects& subjects, int depth) {
    BlockEffect effect;
    if (depth > kDeepest) {
      MarkEverything();
      return effect;
    }
    while (at < to) {
      const Token& token = tokens_[at];
      if (token.type == TokenType::kWhitespace || token.type == TokenType::kSemicolon) {
        ++at;
        continue;
      }
      if (token.type == TokenType::kAtKeyword) {
        at = ReadAtRule(at, to, &subjects, &effect, depth);
        continue;
      }
      if (token.type == TokenType::kIdent && token.text.starts_with("--")) {
        // A custom property: its value may hold blocks, and means nothing until used.
        at = FindTopLevel(at, to, TokenType::kSemicolon, TokenType::kSemicolon) + 1;
        continue;
      }
      const std::size_t end = FindTopLevel(at, to, TokenType::kSemicolon, TokenType::kOpenCurly);
      if (end < to && tokens_[end].type == TokenType::kOpenCurly) {
        const RuleSubjects nested = SubjectsOf(at, end, &subjects);
        Apply(ReadBlock(end + 1, std::min(match_[end], to), nested.direct, depth + 1), nested);
        at = match_[end] + 1;
        continue;
      }
      const BlockEffect one = Declaration(at, end);
      effect.inline_level |= one.inline_level;
      effect.keeps_whitespace |= one.keeps_whitespace;
      effect.content |= one.content;
      at = end + 1;
    }
    return effect;
  }

  void Apply(const BlockEffect& effect, const RuleSubjects& subjects) {
    if (effect.inline_level) style_.inline_level.Merge(subjects.direct);
    if (effect.keeps_whitespace) style_.keeping.Merge(subjects.direct);
    if (effect.inline_level || effect.content) style_.inline_level.Merge(subjects.pseudo);
    if (effect.keeps_whitespace) style_.keeping.Merge(subjects.pseudo);
  }

  // One declaration, "name: value", from `at` to `to`.
  BlockEffect Declaration(std::size_t at, std::size_t to) const {
    BlockEffect effect;
    while (at < to && tokens_[at].type == TokenType::kWhitespace) ++at;
    if (at >= to || tokens_[at].type != TokenType::kIdent) return effect;
    const std::string property = NameOf(tokens_[at], true);
    if (!Among(kReadProperties, property)) return effect;
    std::size_t colon = at + 1;
    while (colon < to && tokens_[colon].type == TokenType::kWhitespace) ++colon;
    if (colon >= to || tokens_[colon].type != TokenType::kColon) return effect;
    // The value's keywords, and whether anything else is in it.
    std::vector<std::string> words;
    bool other = false;
    for (std::size_t i = colon + 1; i < to; ++i) {
      const Token& token = tokens_[i];
      if (token.type == TokenType::kWhitespace) continue;
      if (IsDelim(token, '!') && i + 1 < to && tokens_[i + 1].type == TokenType::kIdent &&
          NameOf(tokens_[i + 1], true) == "important") {
        ++i;
        continue;
      }
      if (token.type == TokenType::kIdent) {
        words.push_back(NameOf(token, true));
      } else {
        other = true;
      }
    }
    // Whether the value is nothing but keywords, all from `allowed`.
    const auto only = [&](const auto& allowed) {
      return !other && !words.empty() &&
             std::all_of(words.begin(), words.end(),
                         [&](const std::string& word) { return Among(allowed, word); });
    };
    if (property == "display") {
      effect.inline_level = !only(kBlockDisplays);
    } else if (property == "white-space" || property == "white-space-collapse") {
      effect.keeps_whitespace = !only(kCollapsingWhitespace);
    } else if (property == "float") {
      effect.inline_level = !only(kInFlowFloats);
    } else if (property == "position") {
      effect.inline_level = !only(kInFlowPositions);
    } else if (property == "list-style-position" || property == "list-style") {
      // A marker inside the box is content before the whitespace after its start tag.
      effect.inline_level = other || std::find(words.begin(), words.end(), "inside") != words.end();
      if (property == "list-style" && other) {
        // An image's url() is no marker position; only a value this cannot read is.
        effect.inline_level = std::find(words.begin(), words.end(), "inside") != words.end() ||
                              ValueHasFunction(colon + 1, to);
      }
    } else if (property == "all") {
      effect.inline_level = !(words.size() == 1 && !other && words[0] == "revert");
    } else if (property == "content") {
      effect.content = !only(kNoContent);
    }
    return effect;
  }

  // Whether a value holds a function whose result this cannot know (var(), env(), attr()).
  bool ValueHasFunction(std::size_t at, std::size_t to) const {
    for (; at < to; ++at) {
      if (tokens_[at].type != TokenType::kFunction) continue;
      const std::string name = NameOf(tokens_[at], true);
      if (name == "var" || name == "env" || name == "attr" || name == "if") return true;
    }
    return false;
  }

  // The subjects of the selector list from `at` to `to`. `parent`: the
  // subjects of the rule it is nested in, which "&" stands for.
  RuleSubjects SubjectsOf(std::size_t at, std::size_t to, const Subjects* parent) const {
    RuleSubjects subjects;
    while (at < to) {
      const std::size_t comma = FindTopLevel(at, to, TokenType::kComma, TokenType::kComma);
      AddSubject(at, comma, parent, subjects);
      at = comma + 1;
    }
    return subjects;
  }

  // The subject of one complex selector: its last compound selector.
  void AddSubject(std::size_t at, std::size_t to, const Subjects* parent,
                  RuleSubjects& subjects) const {
    while (to > at && tokens_[to - 1].type == TokenType::kWhitespace) --to;
    std::size_t compound = at;
    bool after_combinator = false;
    for (std::size_t i = at; i < to; i = Opens(tokens_[i].type) ? match_[i] + 1 : i + 1) {
      const Token& token = tokens_[i];
      const bool combinator = token.type == TokenType::kWhitespace || IsDelim(token, '>') ||
                              IsDelim(token, '+') || IsDelim(token, '~') ||
                              (IsDelim(token, '|') && i + 1 < to && IsDelim(tokens_[i + 1], '|'));
      if (combinator) {
        after_combinator = true;
        if (IsDelim(token, '|')) ++i;
      } else if (after_combinator) {
        compound = i;
        after_combinator = false;
      }
    }
    std::string type, class_name, id;
    bool nesting = false, unknown = false, pseudo = false;
    for (std::size_t i = compound; i < to; i = Opens(tokens_[i].type) ? match_[i] + 1 : i + 1) {
      const Token& token = tokens_[i];
      if (token.type == TokenType::kIdent) {
        type = NameOf(token, true);
      } else if (IsDelim(token, '*') || IsDelim(token, '|')) {
        type.clear();  // any element, or a namespace before the name
      } else if (IsDelim(token, '.') && i + 1 < to && tokens_[i + 1].type == TokenType::kIdent) {
        if (class_name.empty()) class_name = NameOf(tokens_[i + 1], true);
        ++i;
      } else if (token.type == TokenType::kHash) {
        if (id.empty()) id = NameOf(token, true);
      } else if (IsDelim(token, '&')) {
        nesting = true;
      } else if (token.type == TokenType::kOpenSquare) {
        // An attribute selector only narrows what the rest matches.
      } else if (token.type == TokenType::kColon && i + 1 < to) {
        const Token& next = tokens_[i + 1];
        if (next.type == TokenType::kColon) {
          pseudo = true;  // a pseudo-element
          ++i;
        } else if (next.type == TokenType::kIdent) {
          const std::string name = NameOf(next, true);
          pseudo = pseudo || name == "before" || name == "after" || name == "first-line" ||
                   name == "first-letter";
        } else if (next.type != TokenType::kFunction) {
          unknown = true;
        }
        ++i;  // a pseudo-class's name; a function's arguments are passed over as one
        if (i < to && tokens_[i].type == TokenType::kFunction) i = match_[i];
      } else {
        unknown = true;
      }
    }
    Subjects& into = pseudo ? subjects.pseudo : subjects.direct;
    if (unknown) {
      into.all = true;
    } else if (!type.empty()) {
      into.types.insert(type);
    } else if (!class_name.empty()) {
      into.classes.insert(class_name);
    } else if (!id.empty()) {
      into.ids.insert(id);
    } else if (nesting && parent != nullptr) {
      into.Merge(*parent);
    } else {
      into.all = true;
    }
  }

  std::vector<Token> tokens_;
  std::vector<std::size_t> match_;
  WhitespaceStyle& style_;
};

}  // namespace

void Subjects::Merge(const Subjects& other) {
  all = all || other.all;
  if (all) {
    // Every element: the names no longer matter.
    types.clear();
    classes.clear();
    ids.clear();
    return;
  }
  types.insert(other.types.begin(), other.types.end());
  classes.insert(other.classes.begin(), other.classes.end());
  ids.insert(other.ids.begin(), other.ids.end());
}

void WhitespaceStyle::Merge(const WhitespaceStyle& other) {
  inline_level.Merge(other.inline_level);
  keeping.Merge(other.keeping);
  imports.insert(imports.end(), other.imports.begin(), other.imports.end());
}

void ReadStyleSheet(std::string_view css, WhitespaceStyle& style) {
  SheetReader(css, style).ReadSheet();
}

DeclarationEffect ReadStyleAttribute(std::string_view declarations) {
  WhitespaceStyle unused;
  const BlockEffect effect = SheetReader(declarations, unused).ReadDeclarations();
  return {effect.inline_level || !unused.Empty(), effect.keeps_whitespace || unused.keeping.all};
}

}  // namespace skarvel::css
