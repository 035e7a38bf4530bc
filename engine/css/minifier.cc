#include "engine/css/minifier.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "engine/css/shortest_values.h"
#include "engine/css/tokenizer.h"

namespace skarvel::css {
namespace {

// How the comments and whitespace before a token are written.
enum class Gap : std::uint8_t {
  kSpace,     // whitespace as one space; comments go where the tokens stay apart
  kNone,      // the grammar gives whitespace here no meaning: it goes too
  kVerbatim,  // as they stand
};

// A token of the sheet but whitespace and comments, kept small (a sheet
// has a token in every few bytes), with what stood before it and how that
// is written.
struct Piece {
  std::uint32_t begin = 0;  // in the sheet
  std::uint32_t size = 0;
  TokenType type = TokenType::kEof;
  bool whitespace = false;  // before it
  bool comment = false;
  bool licence = false;  // a "/*!" comment, kept with all around it
  Gap gap = Gap::kSpace;
  bool dropped = false;  // a semicolon that goes
};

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

// Whether the name of an ident, function or at-keyword is one of `names`
// (lower case), in any case. Most names hold no escape and are compared as
// they stand.
bool NameAmong(const Token& token, std::initializer_list<std::string_view> names) {
  std::string_view text = token.text;
  if (token.type == TokenType::kAtKeyword) text.remove_prefix(1);
  if (token.type == TokenType::kFunction) text.remove_suffix(1);
  if (text.find('\\') != std::string_view::npos) return Named(NameOf(token, true), names);
  return std::any_of(names.begin(), names.end(), [&](std::string_view name) {
    if (name.size() != text.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      const char c = text[i];
      if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c | 0x20) : c) != name[i]) return false;
    }
    return true;
  });
}

// Punctuation of one byte: a token whatever follows it, which takes
// nothing of the token before it ("(" would make an ident a function).
bool IsPunctuation(TokenType type) {
  return type == TokenType::kColon || type == TokenType::kSemicolon || type == TokenType::kComma ||
         type == TokenType::kOpenSquare || type == TokenType::kCloseSquare ||
         type == TokenType::kOpenParen || type == TokenType::kCloseParen ||
         type == TokenType::kOpenCurly || type == TokenType::kCloseCurly;
}

// Whether `a` then `b`, nothing between them, are read as the same two
// tokens; `after` is what follows `b` in the sheet. A token may look a few
// bytes past its end: CSS Syntax's table of pairs that need a comment
// between them, found by reading them. `joined` is room to read them in.
bool StayApart(const Token& a, const Token& b, std::string_view after, std::string& joined) {
  if (IsPunctuation(a.type)) return true;
  // Only a backslash alone (one before a newline) could take the byte after it.
  if (IsPunctuation(b.type) && b.type != TokenType::kOpenParen && !IsDelim(a, '\\')) return true;
  joined.assign(a.text).append(b.text).append(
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
    RuleList(0, count_);
    std::string out = Write();
    if (out.size() > css_.size() || !SameTokens(out)) return std::string(css_);
    return out;
  }

 private:
  // The sheet's tokens but whitespace and comments, and what stood between
  // them. False where the sheet is kept whole: a bad string or url, or a
  // block that does not close as it opened.
  bool Read() {
    if (css_.size() > UINT32_MAX) return false;
    Tokenizer tokenizer(css_);
    // About one token in four bytes of real sheets; a guess that saves
    // growing the vector many times.
    pieces_.reserve(css_.size() / 4 + 2);
    Piece next;
    for (Token token = tokenizer.Next(); token.type != TokenType::kEof; token = tokenizer.Next()) {
      if (token.type == TokenType::kWhitespace) {
        next.whitespace = true;
        continue;
      }
      if (token.type == TokenType::kComment) {
        next.comment = true;
        next.licence = next.licence || token.text.starts_with("/*!");
        continue;
      }
      if (token.type == TokenType::kBadString || token.type == TokenType::kBadUrl) return false;
      next.begin = static_cast<std::uint32_t>(token.text.data() - css_.data());
      next.size = static_cast<std::uint32_t>(token.text.size());
      next.type = token.type;
      pieces_.push_back(next);
      next = Piece();
    }
    count_ = pieces_.size();
    next.begin = static_cast<std::uint32_t>(css_.size());
    pieces_.push_back(next);  // the end, and what stands before it
    pieces_.front().gap = pieces_.back().gap = Gap::kNone;
    match_.assign(count_, static_cast<std::uint32_t>(count_));
    std::vector<std::uint32_t> open;
    for (std::size_t i = 0; i < count_; ++i) {
      const TokenType type = pieces_[i].type;
      if (Opens(type)) {
        open.push_back(static_cast<std::uint32_t>(i));
      } else if (Closes(type)) {
        if (open.empty() || Closer(pieces_[open.back()].type) != type) return false;
        match_[open.back()] = static_cast<std::uint32_t>(i);
        open.pop_back();
      }
    }
    return open.empty();
  }

  Token TokenAt(std::size_t at) const {
    return {css_.substr(pieces_[at].begin, pieces_[at].size), pieces_[at].type};
  }
  // Where what stands before the token at `at` begins.
  std::size_t GapBegin(std::size_t at) const {
    return at == 0 ? 0 : pieces_[at - 1].begin + pieces_[at - 1].size;
  }
  // The token after the one at `at`, or after the block it opens.
  std::size_t After(std::size_t at) const {
    return Opens(pieces_[at].type) ? match_[at] + 1 : at + 1;
  }
  // The first of `a` or `b` from `at`, outside blocks, or `end`.
  std::size_t FindEither(std::size_t at, std::size_t end, TokenType a, TokenType b) const {
    while (at < end && pieces_[at].type != a && pieces_[at].type != b) at = After(at);
    return std::min(at, end);
  }

  void Loosen(std::size_t gap) {
    if (pieces_[gap].gap != Gap::kVerbatim) pieces_[gap].gap = Gap::kNone;
  }
  // The tokens from `begin` to `end` kept with what stands between them.
  void Verbatim(std::size_t begin, std::size_t end) {
    for (std::size_t i = begin + 1; i < end; ++i) pieces_[i].gap = Gap::kVerbatim;
  }
  // Inside the brackets of a block from `begin` to `end`, at any depth: no
  // whitespace after an opening one or before a closing one, nor beside a
  // comma.
  void LoosenBrackets(std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      if (Opens(pieces_[i].type)) {
        Loosen(i + 1);
        Loosen(match_[i]);
      } else if (pieces_[i].type == TokenType::kComma && i > begin) {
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
      const TokenType type = pieces_[at].type;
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
    const std::string name = NameOf(TokenAt(at), true);
    const std::size_t stop = FindEither(at + 1, end, TokenType::kSemicolon, TokenType::kOpenCurly);
    const bool block = stop < end && pieces_[stop].type == TokenType::kOpenCurly;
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
      const Token token = TokenAt(i);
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
    bool leading = true;  // nothing but semicolons since the "{"
    for (std::size_t at = begin; at < end;) {
      const Token token = TokenAt(at);
      if (token.type != TokenType::kSemicolon) leading = false;
      if (token.type == TokenType::kSemicolon) {
        // An empty declaration is none: the last ";" goes, repeated ones,
        // and those before the first declaration.
        const std::size_t next = at + 1;
        if (next == end || pieces_[next].type == TokenType::kSemicolon || leading) {
          pieces_[at].dropped = true;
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
        if (stop < end && pieces_[stop].type == TokenType::kOpenCurly) {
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
    return at + 1 < end && pieces_[at].type == TokenType::kIdent &&
           (TokenAt(at).text.find('\\') == std::string_view::npos
                ? TokenAt(at).text.starts_with("--")
                : NameOf(TokenAt(at), false).starts_with("--")) &&
           pieces_[at + 1].type == TokenType::kColon;
  }

  // A declaration from `begin` to `end`. Custom properties, values that
  // use var() and hacks for old browsers stay as they are.
  void Declaration(std::size_t begin, std::size_t end) {
    const Token name_token = TokenAt(begin);
    const std::size_t colon = begin + 1;
    if (name_token.type != TokenType::kIdent || colon >= end ||
        pieces_[colon].type != TokenType::kColon) {
      Verbatim(begin, end);
      return;
    }
    bool as_written = name_token.text.starts_with("--") || name_token.text.starts_with("_") ||
                      name_token.text.find('\\') != std::string_view::npos;
    for (std::size_t i = colon + 1; i < end && !as_written; ++i) {
      const Token token = TokenAt(i);
      if (token.type == TokenType::kFunction) {
        as_written = NameAmong(token, {"var", "env", "attr", "if", "expression"});
      } else if (token.type == TokenType::kIdent) {
        as_written = NameAmong(token, {"progid"});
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
      if (IsDelim(TokenAt(i), '!')) {
        Loosen(i);
        Loosen(i + 1);
      }
    }
    LoosenBrackets(colon + 1, end);
    Shorten(colon + 1, end, NameOf(name_token, true), true);
  }

  // The value of `property` from `begin` to `end` (`top`: not inside a
  // function or block) in its shortest equal form: numbers, colours, zero
  // lengths. Math functions are left as they are.
  void Shorten(std::size_t begin, std::size_t end, const std::string& property, bool top) {
    for (std::size_t i = begin; i < end; ++i) {
      const Token token = TokenAt(i);
      if (Opens(token.type)) {
        const bool math =
            token.type == TokenType::kFunction &&
            NameAmong(token, {"calc",  "min",  "max",  "clamp",        "round",    "mod",
                              "rem",   "abs",  "sign", "sin",          "cos",      "tan",
                              "asin",  "acos", "atan", "atan2",        "pow",      "sqrt",
                              "hypot", "log",  "exp",  "-webkit-calc", "-moz-calc"});
        if (!math) Shorten(i + 1, match_[i], property, false);
        i = match_[i];
        continue;
      }
      std::string shorter;
      TokenType type = token.type;
      if (token.type == TokenType::kNumber || token.type == TokenType::kPercentage ||
          token.type == TokenType::kDimension) {
        if (top) shorter = ZeroLength(token, property);
        if (!shorter.empty()) {
          type = TokenType::kNumber;
        } else {
          shorter = ShorterNumber(token.text);
        }
      } else if (token.type == TokenType::kHash) {
        shorter = ShorterHexColor(token.text);
      }
      if (shorter.empty() || !ApartFromNeighbours(i, {shorter, type})) continue;
      rewrites_.push_back({static_cast<std::uint32_t>(i),
                           static_cast<std::uint32_t>(rewritten_.size()),
                           static_cast<std::uint32_t>(shorter.size()), type});
      rewritten_ += shorter;
    }
  }

  // Whether `shorter`, written for the token at `at`, stays apart from the
  // tokens either side where nothing stands between them ("0px.5px" would
  // become "0.5px"). The one before may be written shorter already.
  bool ApartFromNeighbours(std::size_t at, const Token& shorter) {
    if (at > 0 && !pieces_[at].whitespace && !pieces_[at].comment) {
      std::size_t rewrite = rewrites_.empty() ? 0 : rewrites_.size() - 1;
      const Token before = OutToken(at - 1, rewrite);
      if (!StayApart(before, shorter, css_.substr(pieces_[at].begin + pieces_[at].size), joined_)) {
        return false;
      }
    }
    const std::size_t next = at + 1;
    if (next < count_ && !pieces_[next].whitespace && !pieces_[next].comment) {
      const Token after = TokenAt(next);
      if (!StayApart(shorter, after, css_.substr(pieces_[next].begin + pieces_[next].size),
                     joined_)) {
        return false;
      }
    }
    return true;
  }

  // The token at `at` as it is written; `rewrite` walks rewrites_ along.
  Token OutToken(std::size_t at, std::size_t& rewrite) const {
    while (rewrite < rewrites_.size() && rewrites_[rewrite].index < at) ++rewrite;
    if (rewrite < rewrites_.size() && rewrites_[rewrite].index == at) {
      const Rewrite& r = rewrites_[rewrite];
      return {std::string_view(rewritten_).substr(r.at, r.size), r.type};
    }
    return TokenAt(at);
  }

  std::string Write() {
    std::string out;
    out.reserve(css_.size());
    std::size_t rewrite = 0;
    Token last;  // the token written last
    bool written = false;
    Gap gap = Gap::kNone;
    bool whitespace = false, comment = false;
    for (std::size_t i = 0; i <= count_; ++i) {
      const Piece& piece = pieces_[i];
      if (piece.gap == Gap::kVerbatim || piece.licence) {
        out.append(css_.substr(GapBegin(i), piece.begin - GapBegin(i)));
        gap = Gap::kNone;
        whitespace = comment = false;
        if (i < count_ && !piece.dropped) {
          last = OutToken(i, rewrite);
          out.append(last.text);
          written = true;
        }
        continue;
      }
      // A token that goes leaves what stood either side of it as one gap.
      gap = std::min(gap, piece.gap);
      whitespace = whitespace || piece.whitespace;
      comment = comment || piece.comment;
      if (i == count_) break;  // the end: nothing after it needs keeping apart
      if (piece.dropped) continue;
      const Token token = OutToken(i, rewrite);
      if (written && (whitespace || comment)) {
        const bool apart = StayApart(last, token, css_.substr(piece.begin + piece.size), joined_);
        if (whitespace && (gap == Gap::kSpace || !apart)) {
          out += ' ';
        } else if (!apart) {
          out += "/**/";
        }
      }
      out.append(token.text);
      last = token;
      written = true;
      gap = Gap::kNone;
      whitespace = comment = false;
    }
    return out;
  }

  // Whether `out` reads as the tokens written, and no others: their bytes
  // are copies, so their types and sizes tell.
  bool SameTokens(std::string_view out) const {
    Tokenizer tokenizer(out);
    std::size_t i = 0, rewrite = 0;
    for (Token token = tokenizer.Next(); token.type != TokenType::kEof; token = tokenizer.Next()) {
      if (token.type == TokenType::kWhitespace || token.type == TokenType::kComment) continue;
      while (i < count_ && pieces_[i].dropped) ++i;
      if (i == count_) return false;
      const Token written = OutToken(i, rewrite);
      if (token.type != written.type || token.text.size() != written.text.size()) return false;
      ++i;
    }
    while (i < count_ && pieces_[i].dropped) ++i;
    return i == count_;
  }

  // A token written in a shorter form, kept in rewritten_.
  struct Rewrite {
    std::uint32_t index = 0;  // among the pieces
    std::uint32_t at = 0;     // in rewritten_
    std::uint32_t size = 0;
    TokenType type = TokenType::kEof;
  };

  std::string_view css_;
  std::vector<Piece> pieces_;         // and one more for the end
  std::size_t count_ = 0;             // of the tokens among them
  std::vector<std::uint32_t> match_;  // for a token that opens a block, the one that closes it
  std::string joined_;                // room for StayApart
  std::vector<Rewrite> rewrites_;     // in the order of their tokens
  std::string rewritten_;
};

}  // namespace

std::string MinifyStyleSheet(std::string_view css) {
  return Minifier(css).Run();
}

}  // namespace skarvel::css
