#include "engine/css/whitespace_style.h"

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>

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
constexpr std::string_view kBlockDisplays[] = {"block",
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
constexpr std::string_view kCollapsingWhitespace[] = {
    "normal",        "nowrap",        "collapse", "discard", "wrap",  "none",  "discard-before",
    "discard-after", "discard-inner", "initial",  "inherit", "unset", "revert"};

constexpr std::string_view kInFlowFloats[] = {"none", "initial", "unset", "revert"};
constexpr std::string_view kInFlowPositions[] = {"static",  "relative", "sticky", "-webkit-sticky",
                                                 "initial", "unset",    "revert"};
constexpr std::string_view kNoContent[] = {"none",  "normal", "initial",
                                           "unset", "revert", "inherit"};

// At-rules whose block holds rules that apply as they would outside it.
constexpr std::string_view kGroupingRules[] = {"media",     "supports",      "layer",
                                               "container", "document",      "-moz-document",
                                               "scope",     "starting-style"};
// At-rules whose block holds nothing that lays out an element's own box.
constexpr std::string_view kOtherRules[] = {"font-face",       "page",
                                            "counter-style",   "font-feature-values",
                                            "property",        "font-palette-values",
                                            "view-transition", "position-try",
                                            "namespace",       "charset",
                                            "color-profile"};
// Properties whose value this reads.
constexpr std::string_view kReadProperties[] = {
    "display",  "white-space", "white-space-collapse", "float",
    "position", "list-style",  "list-style-position",  "all",
    "content"};

// Whether an ident's text may name a property this reads: most do not, and
// are told apart without making their names. One with an escape may.
bool MayBeReadProperty(std::string_view text) {
  if (text.find('\\') != std::string_view::npos) return true;
  for (const std::string_view property : kReadProperties) {
    if (text.size() != property.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < text.size() && same; ++i) {
      same = (text[i] | 0x20) == property[i];
    }
    if (same) return true;
  }
  return false;
}

bool Among(std::span<const std::string_view> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool IsDelim(const Token& token, char c) {
  return token.type == TokenType::kDelim && token.text.size() == 1 && token.text[0] == c;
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

// A style rule: where its selector list is among the tokens, and the rule it
// is nested in, which "&" stands for. Its subjects are worked out only for
// the few rules whose declarations matter.
struct Rule {
  std::size_t prelude_begin = 0;  // as bytes of the sheet
  std::size_t prelude_end = 0;
  const Rule* parent = nullptr;
  // In a block of rules this does not know (@keyframes...): it may reach any element.
  bool everything = false;
};

// A declaration's value as far as it is read: its keywords in lower case,
// and whether anything else is in it.
struct Value {
  std::vector<std::string> words;
  bool other = false;
  bool unknown_function = false;  // var(), env(), attr(): what they give is not known
  bool bang = false;              // a "!" just read, before "important"

  void Add(const Token& token) {
    if (token.type == TokenType::kWhitespace) return;
    if (token.type == TokenType::kIdent) {
      std::string word = NameOf(token, true);
      if (bang && word == "important") {
        bang = false;
        return;
      }
      words.push_back(std::move(word));
    } else if (token.type == TokenType::kDelim && token.text == "!") {
      bang = true;
      return;
    } else {
      other = true;
      if (token.type == TokenType::kFunction) {
        const std::string name = NameOf(token, true);
        unknown_function =
            unknown_function || name == "var" || name == "env" || name == "attr" || name == "if";
      }
    }
    if (bang) other = true;  // a "!" that was not "!important"
    bang = false;
  }

  // Whether it is nothing but keywords, all from `allowed`.
  bool Only(std::span<const std::string_view> allowed) const {
    return !other && !words.empty() &&
           std::all_of(words.begin(), words.end(),
                       [&](const std::string& word) { return Among(allowed, word); });
  }
  bool Has(std::string_view word) const {
    return std::find(words.begin(), words.end(), word) != words.end();
  }
};

// What the declaration of `property` (one this reads) does.
BlockEffect Declaration(const std::string& property, const Value& value) {
  BlockEffect effect;
  if (property == "display") {
    effect.inline_level = !value.Only(kBlockDisplays);
  } else if (property == "white-space" || property == "white-space-collapse") {
    effect.keeps_whitespace = !value.Only(kCollapsingWhitespace);
  } else if (property == "float") {
    effect.inline_level = !value.Only(kInFlowFloats);
  } else if (property == "position") {
    effect.inline_level = !value.Only(kInFlowPositions);
  } else if (property == "list-style-position") {
    // A marker inside the box is content before the whitespace after its start tag.
    effect.inline_level = value.other || value.Has("inside");
  } else if (property == "list-style") {
    // An image's url() is no marker position; only a value this cannot read is.
    effect.inline_level = value.Has("inside") || value.unknown_function;
  } else if (property == "all") {
    effect.inline_level = !(value.words.size() == 1 && !value.other && value.words[0] == "revert");
  } else if (property == "content") {
    effect.content = !value.Only(kNoContent);
  }
  return effect;
}

// Where tokens would stop a skip, found from the bytes alone: the first of
// `a` or `b` outside any block, string or comment, from `at`, or a "}" that
// closes the block around when `in_block`. Most of a sheet is passed over
// this way, faster than token by token. It answers kNotSure where bytes
// alone cannot tell what the tokens would be (an escape, a url( whose
// address need not be quoted, blocks nested deep, the end of the text); the
// caller then takes the tokens.
constexpr std::size_t kNotSure = std::string_view::npos;

struct SkimBytes {
  bool special[256] = {};
  constexpr SkimBytes() {
    for (const char c : {'(', ')', '[', ']', '{', '}', ';', '"', '\'', '/', '\\'}) {
      special[static_cast<std::uint8_t>(c)] = true;
    }
  }
};
constexpr SkimBytes kSkimBytes;

struct SkimSpace {
  bool space[256] = {};
  constexpr SkimSpace() {
    for (const char c : {' ', '\t', '\n', '\r', '\f'}) space[static_cast<std::uint8_t>(c)] = true;
  }
  constexpr bool operator[](std::size_t c) const { return space[c]; }
};
constexpr SkimSpace kSkimSpace;

std::size_t SkimTo(std::string_view css, std::size_t at, char a, char b, bool in_block) {
  constexpr int kDeepestSkimmed = 32;
  char closers[kDeepestSkimmed];
  int depth = 0;
  const std::size_t size = css.size();
  for (;; ++at) {
    while (at < size && !kSkimBytes.special[static_cast<std::uint8_t>(css[at])]) ++at;
    if (at >= size) return kNotSure;
    const char c = css[at];
    if (depth == 0 && (c == a || c == b || (in_block && c == '}'))) return at;
    switch (c) {
      case '(':
        if (at >= 3 && (css[at - 3] | 0x20) == 'u' && (css[at - 2] | 0x20) == 'r' &&
            (css[at - 1] | 0x20) == 'l') {
          return kNotSure;
        }
        [[fallthrough]];
      case '[':
      case '{':
        if (depth == kDeepestSkimmed) return kNotSure;
        closers[depth++] = c == '(' ? ')' : c == '[' ? ']' : '}';
        break;
      case ')':
      case ']':
      case '}':
        if (depth > 0 && closers[depth - 1] == c) --depth;
        break;
      case '"':
      case '\'': {
        // A string ends at its quote or, as a bad one, before a newline.
        ++at;
        while (at < size && css[at] != c && css[at] != '\n' && css[at] != '\r' && css[at] != '\f') {
          if (css[at] == '\\') return kNotSure;
          ++at;
        }
        if (at >= size) return kNotSure;
        if (css[at] != c) --at;  // the newline is read again, as whitespace
        break;
      }
      case '/':
        if (at + 1 < size && css[at + 1] == '*') {
          at = css.find("*/", at + 2);
          if (at == std::string_view::npos) return kNotSure;
          ++at;
        }
        break;
      default:  // a backslash
        return kNotSure;
    }
  }
}

// A style rule's block, from just after its "{", passed over by its bytes
// where they surely hold nothing but declarations of properties this does
// not read: the offset after its "}", or kNotSure for the tokens to tell.
std::size_t SkimDeclarations(std::string_view css, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(css[i]); };
  const auto name_byte = [](std::uint8_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_';
  };
  for (;;) {
    while (at < css.size() && (kSkimSpace[byte(at)] || css[at] == ';')) ++at;
    if (at + 1 < css.size() && css[at] == '/' && css[at + 1] == '*') {
      at = css.find("*/", at + 2);
      if (at == std::string_view::npos) return kNotSure;
      at += 2;
      continue;
    }
    if (at >= css.size()) return kNotSure;
    if (css[at] == '}') return at + 1;
    const std::size_t name = at;
    while (at < css.size() && name_byte(byte(at))) ++at;
    // A name that goes on past these bytes (an escape, UTF-8, NUL) is the
    // tokens' to read, and so is one this may read.
    if (at == name || at >= css.size()) return kNotSure;
    const std::uint8_t after = byte(at);
    if (after == '\\' || after >= 0x80 || after == 0) return kNotSure;
    const std::string_view text = css.substr(name, at - name);
    if (MayBeReadProperty(text)) return kNotSure;
    const bool custom = text.starts_with("--");
    const std::size_t stop = SkimTo(css, at, ';', custom ? ';' : '{', true);
    if (stop == kNotSure || css[stop] == '{') return kNotSure;  // a nested rule
    if (css[stop] == '}') return stop + 1;
    at = stop + 1;
  }
}

// A selector list's tokens, kept, with where each block in them closes: the
// few rules whose declarations matter are read this way for their subjects.
class SelectorReader {
 public:
  explicit SelectorReader(std::string_view prelude) : prelude_(prelude) {
    Tokenizer tokenizer(prelude);
    tokens_.reserve(prelude.size() / 2 + 1);  // most tokens are longer than a byte
    for (Token token = tokenizer.Next(); token.type != TokenType::kEof; token = tokenizer.Next()) {
      if (token.type != TokenType::kComment) tokens_.push_back(token);
    }
    match_.assign(tokens_.size(), tokens_.size());
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      if (Opens(tokens_[i].type)) {
        open.push_back(i);
      } else if (!open.empty() && tokens_[i].type == Closer(tokens_[open.back()].type)) {
        match_[open.back()] = i;
        open.pop_back();
      }
    }
  }

  // `parent_subjects()`: those of the rule it is nested in, or null.
  template <typename Parent>
  RuleSubjects SubjectsOfList(const Parent& parent_subjects) const {
    RuleSubjects subjects;
    for (std::size_t at = 0; at < tokens_.size();) {
      std::size_t comma = at;
      while (comma < tokens_.size() && tokens_[comma].type != TokenType::kComma) {
        comma = After(comma);
      }
      comma = std::min(comma, tokens_.size());
      AddSubject(at, comma, parent_subjects, subjects);
      at = comma + 1;
    }
    return subjects;
  }

 private:
  TokenType Type(std::size_t at) const { return tokens_[at].type; }
  const Token& TokenAt(std::size_t at) const { return tokens_[at]; }
  // The token after the one at `at`, or after the block it opens. A step
  // inside the loop may already stand at the end; an unclosed block runs on
  // to the end of the list.
  std::size_t After(std::size_t at) const {
    if (at >= tokens_.size()) return at + 1;
    return Opens(Type(at)) ? match_[at] + 1 : at + 1;
  }

  // The subject of one complex selector: its last compound selector.
  template <typename Parent>
  void AddSubject(std::size_t at, std::size_t to, const Parent& parent_subjects,
                  RuleSubjects& subjects) const {
    while (to > at && Type(to - 1) == TokenType::kWhitespace) --to;
    std::size_t compound = at;
    bool after_combinator = false;
    for (std::size_t i = at; i < to; i = After(i)) {
      const Token token = TokenAt(i);
      const bool combinator = token.type == TokenType::kWhitespace || IsDelim(token, '>') ||
                              IsDelim(token, '+') || IsDelim(token, '~') ||
                              (IsDelim(token, '|') && i + 1 < to && IsDelim(TokenAt(i + 1), '|'));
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
    for (std::size_t i = compound; i < to; i = After(i)) {
      const Token token = TokenAt(i);
      if (token.type == TokenType::kIdent) {
        type = NameOf(token, true);
      } else if (IsDelim(token, '*') || IsDelim(token, '|')) {
        type.clear();  // any element, or a namespace before the name
      } else if (IsDelim(token, '.') && i + 1 < to && Type(i + 1) == TokenType::kIdent) {
        if (class_name.empty()) class_name = NameOf(TokenAt(i + 1), true);
        ++i;
      } else if (token.type == TokenType::kHash) {
        if (id.empty()) id = NameOf(token, true);
      } else if (IsDelim(token, '&')) {
        nesting = true;
      } else if (token.type == TokenType::kOpenSquare) {
        // An attribute selector only narrows what the rest matches.
      } else if (token.type == TokenType::kColon && i + 1 < to) {
        const Token next = TokenAt(i + 1);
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
        if (i < to && Type(i) == TokenType::kFunction) i = match_[i];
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
    } else if (const Subjects* parent = nesting ? parent_subjects() : nullptr) {
      into.Merge(*parent);
    } else {
      into.all = true;
    }
  }
  std::string_view prelude_;
  std::vector<Token> tokens_;
  std::vector<std::size_t> match_;
};

// Reads a sheet token by token, keeping nothing of it but the byte ranges of
// the selector lists it may need: as fast as the tokens come.
class SheetReader {
 public:
  SheetReader(std::string_view css, WhitespaceStyle& style, Reading reading)
      : css_(css), tokenizer_(css), skimming_(reading == Reading::kSkimming), style_(style) {
    Advance();
  }

  void ReadSheet() { ReadRules(nullptr, 0, false); }

  BlockEffect ReadDeclarations() {
    const Rule none;
    return ReadBlock(none, 0);
  }

 private:
  // The next token, comments passed over.
  void Advance() {
    do {
      next_ = tokenizer_.Next();
    } while (next_.type == TokenType::kComment);
  }
  std::size_t OffsetOf(const Token& token) const {
    return static_cast<std::size_t>(token.text.data() - css_.data());
  }
  bool AtEnd() const { return next_.type == TokenType::kEof || stopped_; }

  void MarkEverything() {
    style_.inline_level.all = true;
    style_.keeping.all = true;
    stopped_ = true;  // nothing more can change what this says
  }

  // Passes over the block that the token just taken opened, to its closing
  // token (taken too) or the end.
  void SkipBlock(TokenType opener) {
    closers_.clear();
    closers_.push_back(Closer(opener));
    while (!AtEnd() && !closers_.empty()) {
      if (next_.type == closers_.back()) {
        closers_.pop_back();
      } else if (Opens(next_.type)) {
        closers_.push_back(Closer(next_.type));
      }
      Advance();
    }
  }

  // Takes tokens up to one of `a` or `b` outside any block, or a "}" that
  // closes the block around (when `in_block`), or the end; takes none of
  // those. Passes each token outside any block to `seen`.
  template <typename Seen>
  void SkipTo(TokenType a, TokenType b, bool in_block, const Seen& seen) {
    while (!AtEnd() && next_.type != a && next_.type != b &&
           !(in_block && next_.type == TokenType::kCloseCurly)) {
      const TokenType type = next_.type;
      seen(next_);
      Advance();
      if (Opens(type)) SkipBlock(type);
    }
  }

  // SkipTo a single-byte token, with nothing to see on the way: by the
  // bytes, where they are sure to tell.
  void SkimTo(char a, char b, bool in_block) {
    const TokenType type_a = a == '{' ? TokenType::kOpenCurly : TokenType::kSemicolon;
    const TokenType type_b = b == '{' ? TokenType::kOpenCurly : TokenType::kSemicolon;
    if (skimming_ && next_.type != TokenType::kEof) {
      const std::size_t stop = css::SkimTo(css_, OffsetOf(next_), a, b, in_block);
      if (stop != kNotSure) {
        tokenizer_.MoveTo(stop);
        Advance();
        return;
      }
    }
    SkipTo(type_a, type_b, in_block, [](const Token&) {});
  }

  // A list of rules: the sheet, or a grouping rule's block (`in_block`,
  // which its "}" ends, taken).
  void ReadRules(const Rule* parent, int depth, bool in_block) {
    if (depth > kDeepest) return MarkEverything();
    while (!AtEnd()) {
      const TokenType type = next_.type;
      if (type == TokenType::kCloseCurly) {
        Advance();
        if (in_block) return;
      } else if (type == TokenType::kWhitespace || type == TokenType::kCdo ||
                 type == TokenType::kCdc || type == TokenType::kSemicolon) {
        Advance();
      } else if (type == TokenType::kAtKeyword) {
        ReadAtRule(parent, nullptr, depth);
      } else {
        const std::size_t begin = OffsetOf(next_);
        SkimTo('{', '{', in_block);
        if (next_.type != TokenType::kOpenCurly) continue;  // no block: no rule
        const Rule rule{begin, OffsetOf(next_), parent};
        Advance();
        Apply(ReadBlock(rule, depth + 1), rule);
      }
    }
  }

  // An at-rule; `declared` collects the declarations of a grouping rule in
  // a style rule's block, which apply to that rule's subjects (`parent`).
  void ReadAtRule(const Rule* parent, BlockEffect* declared, int depth) {
    const std::string name = NameOf(next_, true);
    Advance();
    std::string import;
    bool url_function = false;
    SkipTo(TokenType::kSemicolon, TokenType::kOpenCurly, true, [&](const Token& token) {
      if (!import.empty() || name != "import") return;
      if (token.type == TokenType::kString) import = StringValue(token.text);
      if (token.type == TokenType::kUrl) import = UrlValue(token.text);
      url_function = token.type == TokenType::kFunction && NameOf(token, true) == "url";
    });
    if (url_function && import.empty()) {
      // @import url("a.css"): SkipTo passed over the function's block whole.
      const std::size_t open = css_.rfind("url(", OffsetOf(next_));
      if (open != std::string_view::npos) {
        Tokenizer inner(css_.substr(open + 4, OffsetOf(next_) - open - 4));
        for (Token token = inner.Next(); token.type != TokenType::kEof; token = inner.Next()) {
          if (token.type == TokenType::kString) {
            import = StringValue(token.text);
            break;
          }
        }
      }
    }
    if (!import.empty()) style_.imports.push_back(import);
    if (next_.type != TokenType::kOpenCurly) {
      if (next_.type == TokenType::kSemicolon) Advance();
      return;
    }
    Advance();
    if (Among(kGroupingRules, name)) {
      if (declared != nullptr) {
        const BlockEffect inner = ReadBlock(*parent, depth + 1);
        declared->inline_level |= inner.inline_level;
        declared->keeps_whitespace |= inner.keeps_whitespace;
        declared->content |= inner.content;
      } else {
        ReadRules(parent, depth + 1, true);
      }
    } else if (Among(kOtherRules, name)) {
      SkipBlock(TokenType::kOpenCurly);
    } else {
      // @keyframes and rules this does not know: what they say may reach any element.
      const Rule everything{0, 0, parent, true};
      Apply(ReadBlock(everything, depth + 1), everything);
    }
  }

  static std::string StringValue(std::string_view text) {
    if (!text.empty()) text.remove_prefix(1);
    if (!text.empty() && (text.back() == '"' || text.back() == '\'')) text.remove_suffix(1);
    return NameOf({text, TokenType::kIdent}, false);
  }

  static std::string UrlValue(std::string_view text) {
    text.remove_prefix(text.find('(') + 1);
    if (!text.empty() && text.back() == ')') text.remove_suffix(1);
    const auto space = [](char c) {
      return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
    };
    while (!text.empty() && space(text.front())) text.remove_prefix(1);
    while (!text.empty() && space(text.back())) text.remove_suffix(1);
    return NameOf({text, TokenType::kIdent}, false);
  }

  // A style rule's block, after its "{", to its "}" (taken). Returns what
  // its declarations do to the rule's own subjects; nested rules are added
  // to the style as they are read.
  BlockEffect ReadBlock(const Rule& rule, int depth) {
    BlockEffect effect;
    if (depth > kDeepest) {
      MarkEverything();
      return effect;
    }
    if (skimming_ && next_.type != TokenType::kEof) {
      const std::size_t end = SkimDeclarations(css_, OffsetOf(next_));
      if (end != kNotSure) {
        tokenizer_.MoveTo(end);
        Advance();
        return effect;
      }
    }
    while (!AtEnd()) {
      const TokenType type = next_.type;
      if (type == TokenType::kCloseCurly) {
        Advance();
        return effect;
      }
      if (type == TokenType::kWhitespace || type == TokenType::kSemicolon) {
        Advance();
        continue;
      }
      if (type == TokenType::kAtKeyword) {
        ReadAtRule(&rule, &effect, depth);
        continue;
      }
      const std::size_t begin = OffsetOf(next_);
      if (type == TokenType::kIdent && next_.text.starts_with("--")) {
        // A custom property: its value may hold blocks, and means nothing until used.
        SkimTo(';', ';', true);
        continue;
      }
      // A declaration, or a nested rule's selector list if a "{" comes first.
      std::string property;
      if (type == TokenType::kIdent && MayBeReadProperty(next_.text)) {
        property = NameOf(next_, true);
        if (!Among(kReadProperties, property)) property.clear();
      }
      Value value;
      bool colon = false, first = true;
      if (property.empty()) {
        SkimTo(';', '{', true);
      } else {
        SkipTo(TokenType::kSemicolon, TokenType::kOpenCurly, true, [&](const Token& token) {
          if (property.empty()) return;
          if (first) {
            first = false;  // the name
          } else if (!colon) {
            colon = token.type == TokenType::kColon;
            if (!colon && token.type != TokenType::kWhitespace) property.clear();
          } else {
            value.Add(token);
          }
        });
      }
      if (next_.type == TokenType::kOpenCurly) {
        const Rule nested{begin, OffsetOf(next_), &rule};
        Advance();
        Apply(ReadBlock(nested, depth + 1), nested);
        continue;
      }
      if (colon) {
        const BlockEffect one = Declaration(property, value);
        effect.inline_level |= one.inline_level;
        effect.keeps_whitespace |= one.keeps_whitespace;
        effect.content |= one.content;
      }
    }
    return effect;
  }

  void Apply(const BlockEffect& effect, const Rule& rule) {
    if (!effect.inline_level && !effect.keeps_whitespace && !effect.content) return;
    const RuleSubjects subjects = SubjectsOf(rule);
    if (effect.inline_level) style_.inline_level.Merge(subjects.direct);
    if (effect.keeps_whitespace) style_.keeping.Merge(subjects.direct);
    if (effect.inline_level || effect.content) style_.inline_level.Merge(subjects.pseudo);
    if (effect.keeps_whitespace) style_.keeping.Merge(subjects.pseudo);
  }

  // The subjects of a rule's selector list; "&" in it stands for those of
  // the rule it is nested in.
  RuleSubjects SubjectsOf(const Rule& rule) const {
    for (const Rule* around = &rule; around != nullptr; around = around->parent) {
      if (around->everything) {
        RuleSubjects all;
        all.direct.all = all.pseudo.all = true;
        return all;
      }
    }
    std::optional<css::Subjects> parent;
    const auto parent_subjects = [&]() -> const css::Subjects* {
      if (rule.parent == nullptr) return nullptr;
      if (!parent) parent = SubjectsOf(*rule.parent).direct;
      return &*parent;
    };
    return SelectorReader(css_.substr(rule.prelude_begin, rule.prelude_end - rule.prelude_begin))
        .SubjectsOfList(parent_subjects);
  }

  std::string_view css_;
  Tokenizer tokenizer_;
  bool skimming_;
  Token next_;
  bool stopped_ = false;
  std::vector<TokenType> closers_;  // of the blocks SkipBlock is in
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

void ReadStyleSheet(std::string_view css, WhitespaceStyle& style, Reading reading) {
  SheetReader(css, style, reading).ReadSheet();
}

DeclarationEffect ReadStyleAttribute(std::string_view declarations) {
  WhitespaceStyle unused;
  const BlockEffect effect =
      SheetReader(declarations, unused, Reading::kSkimming).ReadDeclarations();
  return {effect.inline_level || !unused.Empty(), effect.keeps_whitespace || unused.keeping.all};
}

}  // namespace skarvel::css
