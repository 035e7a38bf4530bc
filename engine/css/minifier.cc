#include "engine/css/minifier.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/css/tokenizer.h"

namespace skarvel::css {
namespace {

// How the comments and whitespace before a token are written.
enum class Gap : std::uint8_t {
  kSpace,     // whitespace as one space; comments go where the tokens stay apart
  kNone,      // the grammar gives whitespace here no meaning: it goes too
  kVerbatim,  // as they stand
};

// What stood between two tokens of the sheet.
struct Between {
  std::size_t begin = 0;  // where it begins, in the sheet
  bool whitespace = false;
  bool comment = false;
  bool licence = false;  // a "/*!" comment, kept with all around it
};

bool Opens(TokenType type) {
  return type == TokenType::kOpenCurly || type == TokenType::kOpenSquare ||
         type == TokenType::kOpenParen || type == TokenType::kFunction;
}

TokenType Closer(TokenType opener) {
  switch (opener) {
    case TokenType::kOpenCurly:
      return TokenType::kCloseCurly;
    case TokenType::kOpenSquare:
      return TokenType::kCloseSquare;
    default:
      return TokenType::kCloseParen;
  }
}

bool Closes(TokenType type) {
  return type == TokenType::kCloseCurly || type == TokenType::kCloseSquare ||
         type == TokenType::kCloseParen;
}

bool IsDelim(const Token& token, char c) {
  return token.type == TokenType::kDelim && token.text.size() == 1 && token.text[0] == c;
}

bool Named(const std::string& name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Whether `a` then `b`, nothing between them, are read as the same two
// tokens; `after` is what follows `b` in the sheet. A token may look a few
// bytes past its end: CSS Syntax's table of pairs that need a comment
// between them, found by reading them.
bool StayApart(const Token& a, const Token& b, std::string_view after) {
  std::string joined;
  joined.reserve(a.text.size() + b.text.size() + 4);
  joined.append(a.text).append(b.text).append(
      after.substr(0, std::min<std::size_t>(4, after.size())));
  Tokenizer tokenizer(joined);
  const Token first = tokenizer.Next();
  if (first.type != a.type || first.text.size() != a.text.size()) return false;
  const Token second = tokenizer.Next();
  return second.type == b.type && second.text.size() == b.text.size();
}

class Minifier {
 public:
  explicit Minifier(std::string_view css) : css_(css) {}

  std::string Run() {
    if (!Read()) return std::string(css_);
    RuleList(0, tokens_.size());
    std::string out = Write();
    if (out.size() > css_.size() || !SameTokens(out)) return std::string(css_);
    return out;
  }

 private:
  // The sheet's tokens but whitespace and comments, and what stood between
  // them. False where the sheet is kept whole: a bad string or url, or a
  // block that does not close as it opened.
  bool Read() {
    Tokenizer tokenizer(css_);
    Between between;
    for (Token token = tokenizer.Next(); token.type != TokenType::kEof; token = tokenizer.Next()) {
      if (token.type == TokenType::kWhitespace) {
        between.whitespace = true;
        continue;
      }
      if (token.type == TokenType::kComment) {
        between.comment = true;
        between.licence = between.licence || token.text.starts_with("/*!");
        continue;
      }
      if (token.type == TokenType::kBadString || token.type == TokenType::kBadUrl) return false;
      between_.push_back(between);
      tokens_.push_back(token);
      between = {Offset(token) + token.text.size()};
    }
    between_.push_back(between);
    gaps_.assign(tokens_.size() + 1, Gap::kSpace);
    gaps_.front() = gaps_.back() = Gap::kNone;
    dropped_.assign(tokens_.size(), false);
    match_.assign(tokens_.size(), tokens_.size());
    std::vector<std::size_t> open;
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
      const TokenType type = tokens_[i].type;
      if (Opens(type)) {
        open.push_back(i);
      } else if (Closes(type)) {
        if (open.empty() || Closer(tokens_[open.back()].type) != type) return false;
        match_[open.back()] = i;
        open.pop_back();
      }
    }
    return open.empty();
  }

  std::size_t Offset(const Token& token) const {
    return static_cast<std::size_t>(token.text.data() - css_.data());
  }
  // The token after the one at `at`, or after the block it opens.
  std::size_t After(std::size_t at) const {
    return Opens(tokens_[at].type) ? match_[at] + 1 : at + 1;
  }
  // The first of `a` or `b` from `at`, outside blocks, or `end`.
  std::size_t FindEither(std::size_t at, std::size_t end, TokenType a, TokenType b) const {
    while (at < end && tokens_[at].type != a && tokens_[at].type != b) at = After(at);
    return std::min(at, end);
  }

  void Loosen(std::size_t gap) {
    if (gaps_[gap] != Gap::kVerbatim) gaps_[gap] = Gap::kNone;
  }
  // The tokens from `begin` to `end` kept with what stands between them.
  void Verbatim(std::size_t begin, std::size_t end) {
    for (std::size_t i = begin + 1; i < end; ++i) gaps_[i] = Gap::kVerbatim;
  }
  // Inside the brackets of a block from `begin` to `end`, at any depth: no
  // whitespace after an opening one or before a closing one, nor beside a
  // comma.
  void LoosenBrackets(std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      if (Opens(tokens_[i].type)) {
        Loosen(i + 1);
        Loosen(match_[i]);
      } else if (tokens_[i].type == TokenType::kComma && i > begin) {
        Loosen(i);
        Loosen(i + 1);
      }
    }
  }

  // A list of rules from `begin` to `end`: the sheet, or the block of a
  // grouping rule outside any style rule.
  void RuleList(std::size_t begin, std::size_t end) {
    Loosen(begin);
    for (std::size_t at = begin; at < end;) {
      const TokenType type = tokens_[at].type;
      if (type == TokenType::kCdo || type == TokenType::kCdc) {
        ++at;
      } else if (type == TokenType::kAtKeyword) {
        at = AtRule(at, end, false);
        Loosen(at);
      } else {
        const std::size_t open = FindEither(at, end, TokenType::kOpenCurly, TokenType::kOpenCurly);
        if (open == end) {
          // Without a block, no rule: kept, as the browser drops it.
          Verbatim(at, end);
          break;
        }
        Selectors(at, open);
        DeclarationBlock(open + 1, match_[open]);
        at = match_[open] + 1;
        Loosen(at);
      }
    }
    Loosen(end);
  }

  // An at-rule from `at`; returns where the next item begins.
  std::size_t AtRule(std::size_t at, std::size_t end, bool in_style_rule) {
    const std::string name = NameOf(tokens_[at], true);
    const std::size_t stop = FindEither(at + 1, end, TokenType::kSemicolon, TokenType::kOpenCurly);
    const bool block = stop < end && tokens_[stop].type == TokenType::kOpenCurly;
    const std::size_t next = stop == end ? end : block ? match_[stop] + 1 : stop + 1;
    const bool grouping = Named(
        name, {"media", "supports", "layer", "container", "scope", "starting-style", "document"});
    const bool declarations =
        Named(name, {"font-face", "page", "counter-style", "property", "font-palette-values",
                     "view-transition", "position-try"});
    const bool keyframes =
        Named(name, {"keyframes", "-webkit-keyframes", "-moz-keyframes", "-o-keyframes"});
    const bool statement = Named(name, {"import", "namespace"}) || (name == "layer" && !block);
    if (!(grouping || declarations || keyframes || statement) || (statement && block)) {
      // @charset, and what this does not know, as they stand.
      Verbatim(at, next);
      return next;
    }
    if (name == "supports") {
      Verbatim(at, stop);  // the object model reports its condition as written
    } else {
      LoosenBrackets(at + 1, stop);
    }
    Loosen(stop);
    if (stop < end) Loosen(stop + 1);
    if (block) {
      if (grouping && in_style_rule) {
        DeclarationBlock(stop + 1, match_[stop]);
      } else if (grouping || keyframes) {
        RuleList(stop + 1, match_[stop]);
      } else {
        DeclarationBlock(stop + 1, match_[stop]);
      }
      Loosen(next);
    }
    return next;
  }

  // A selector list from `begin` to `end`: whitespace stays as the
  // descendant combinator, and goes beside the other combinators and commas.
  void Selectors(std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; i = After(i)) {
      const Token& token = tokens_[i];
      if (token.type == TokenType::kComma || IsDelim(token, '>') || IsDelim(token, '+') ||
          IsDelim(token, '~')) {
        if (i > begin) Loosen(i);
        Loosen(i + 1);
      }
    }
    LoosenBrackets(begin, end);
    Loosen(end);
  }

  // A style rule's block, or one of declarations, from `begin` to `end`,
  // its "}".
  void DeclarationBlock(std::size_t begin, std::size_t end) {
    Loosen(begin);
    Loosen(end);
    for (std::size_t at = begin; at < end;) {
      const Token& token = tokens_[at];
      if (token.type == TokenType::kSemicolon) {
        // An empty declaration is none: the last ";" goes, and repeated ones.
        const std::size_t next = at + 1;
        if (next == end || tokens_[next].type == TokenType::kSemicolon || at == begin) {
          dropped_[at] = true;
        }
        Loosen(next);
        ++at;
      } else if (token.type == TokenType::kAtKeyword) {
        at = AtRule(at, end, true);
        Loosen(at);
      } else if (CustomPropertyAt(at, end)) {
        // Its value may hold any block, and is what is written.
        const std::size_t stop = FindEither(at, end, TokenType::kSemicolon, TokenType::kSemicolon);
        Verbatim(at, stop);
        Loosen(stop);
        at = stop;
      } else {
        const std::size_t stop = FindEither(at, end, TokenType::kSemicolon, TokenType::kOpenCurly);
        if (stop < end && tokens_[stop].type == TokenType::kOpenCurly) {
          Selectors(at, stop);
          DeclarationBlock(stop + 1, match_[stop]);
          at = match_[stop] + 1;
          Loosen(at);
        } else {
          Declaration(at, stop);
          Loosen(stop);
          at = stop;
        }
      }
    }
  }

  // Whether a custom property's declaration begins at `at`: its name, and a
  // colon.
  bool CustomPropertyAt(std::size_t at, std::size_t end) const {
    return at + 1 < end && tokens_[at].type == TokenType::kIdent &&
           NameOf(tokens_[at], false).starts_with("--") &&
           tokens_[at + 1].type == TokenType::kColon;
  }

  // A declaration from `begin` to `end`. Custom properties, values that
  // use var() and hacks for old browsers stay as they are.
  void Declaration(std::size_t begin, std::size_t end) {
    const Token& name_token = tokens_[begin];
    const std::size_t colon = begin + 1;
    if (name_token.type != TokenType::kIdent || colon >= end ||
        tokens_[colon].type != TokenType::kColon) {
      Verbatim(begin, end);
      return;
    }
    const std::string name = NameOf(name_token, true);
    bool as_written = name.starts_with("--") || name.starts_with("_");
    for (std::size_t i = colon + 1; i < end && !as_written; ++i) {
      const Token& token = tokens_[i];
      if (token.type == TokenType::kFunction) {
        as_written = Named(NameOf(token, true), {"var", "env", "attr", "if", "expression"});
      } else if (token.type == TokenType::kIdent) {
        as_written = NameOf(token, true) == "progid";
      } else {
        as_written = token.type == TokenType::kOpenCurly;
      }
    }
    if (as_written) {
      Verbatim(begin, end);
      return;
    }
    Loosen(colon);
    Loosen(colon + 1);
    for (std::size_t i = colon + 1; i < end; ++i) {
      if (IsDelim(tokens_[i], '!')) {
        Loosen(i);
        Loosen(i + 1);
      }
    }
    LoosenBrackets(colon + 1, end);
  }

  std::string Write() {
    std::string out;
    out.reserve(css_.size());
    const Token* last = nullptr;  // the last token written
    Gap gap = Gap::kNone;
    bool whitespace = false, comment = false;
    for (std::size_t i = 0; i <= tokens_.size(); ++i) {
      const Between& before = between_[i];
      const std::size_t end = i < tokens_.size() ? Offset(tokens_[i]) : css_.size();
      if (gaps_[i] == Gap::kVerbatim || before.licence) {
        out.append(css_.substr(before.begin, end - before.begin));
        gap = Gap::kNone;
        whitespace = comment = false;
        if (i < tokens_.size() && !dropped_[i]) {
          out.append(tokens_[i].text);
          last = &tokens_[i];
        }
        continue;
      }
      // A token that goes leaves what stood either side of it as one gap.
      gap = std::min(gap, gaps_[i]);
      whitespace = whitespace || before.whitespace;
      comment = comment || before.comment;
      if (i == tokens_.size()) break;  // the end: nothing after it needs keeping apart
      if (dropped_[i]) continue;
      const Token& token = tokens_[i];
      if (last != nullptr && (whitespace || comment)) {
        const bool apart = StayApart(*last, token, css_.substr(Offset(token) + token.text.size()));
        if (whitespace && (gap == Gap::kSpace || !apart)) {
          out += ' ';
        } else if (!apart) {
          out += "/**/";
        }
      }
      out.append(token.text);
      last = &token;
      gap = Gap::kNone;
      whitespace = comment = false;
    }
    return out;
  }

  // Whether `out` reads as the tokens written, and no others.
  bool SameTokens(std::string_view out) const {
    Tokenizer tokenizer(out);
    std::size_t i = 0;
    for (Token token = tokenizer.Next(); token.type != TokenType::kEof; token = tokenizer.Next()) {
      if (token.type == TokenType::kWhitespace || token.type == TokenType::kComment) continue;
      while (i < tokens_.size() && dropped_[i]) ++i;
      if (i == tokens_.size() || token.type != tokens_[i].type || token.text != tokens_[i].text) {
        return false;
      }
      ++i;
    }
    while (i < tokens_.size() && dropped_[i]) ++i;
    return i == tokens_.size();
  }

  std::string_view css_;
  std::vector<Token> tokens_;       // but whitespace and comments
  std::vector<Between> between_;    // before each token, and at the end
  std::vector<Gap> gaps_;           // likewise
  std::vector<bool> dropped_;       // the semicolons that go
  std::vector<std::size_t> match_;  // for a token that opens a block, the one that closes it
};

}  // namespace

std::string MinifyStyleSheet(std::string_view css) {
  return Minifier(css).Run();
}

}  // namespace skarvel::css
