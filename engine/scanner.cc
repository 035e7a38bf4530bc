#include "engine/scanner.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>

#include "engine/elements.h"
#include "engine/html/html_bytes.h"
#include "engine/html/text_run.h"
#include "engine/open_blocks.h"
#include "engine/open_formatting.h"
#include "engine/references.h"

namespace skarvel {
namespace {

constexpr bool IsLetter(std::uint8_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

constexpr std::uint8_t Lower(std::uint8_t c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<std::uint8_t>(c + ('a' - 'A')) : c;
}

// Progress counts positions as if the page had this much room before it and
// after it.
constexpr std::size_t kProgressPad = 4;

// A position that no markup is read at.
constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);

constexpr std::string_view kCommentOpen = "<!--";
constexpr std::string_view kCommentClose = "-->";
constexpr std::string_view kEndTagOpen = "</";
constexpr std::string_view kCdataClose = "]]>";

// The progress value runs from 0 to kProgressSteps.
constexpr std::int64_t kProgressSteps = 11;

// What a "<" begins, the way a browser reads it.
enum class Markup {
  kText,  // no tag: the "<" is text
  kStartTag,
  kEndTag,
  kComment,       // "<!--"
  kDoctype,       // "<!DOCTYPE"
  kBogusComment,  // any other "<!", "<?" and "</": a comment up to the next ">"
};

struct MarkupAt {
  Markup kind;
  std::size_t name_begin = 0;  // of a tag
  std::size_t name_end = 0;
  ElementInfo element{};  // of a tag
  TagEffect effect = TagEffect::kInline;
  bool hidden = false;  // a start tag with a HIDDEN attribute, or a DIALOG
  // A browser makes no node of it and ends none: the text on either side of
  // it is one text node.
  bool dropped = false;
  // A TABLE start tag that content other than the table's own follows: a
  // browser moves that content out in front of the table, next to what
  // precedes it, and the whitespace between them stays.
  bool moves_content = false;
};

enum class CommentKind {
  kRemovable,
  kKept,  // read by servers, old browsers or search engines
  kUnterminated,
};

struct Comment {
  CommentKind kind;
  std::size_t end;  // just after its ">"
};

// Where the scan is, outside the tags it handles whole.
enum class Mode {
  kText,
  kRawText,         // inside an element whose text is never markup
  kKeepWhitespace,  // inside PRE and its like
  kVerbatim,        // the rest of the file is copied as it is
};

// What the text of a raw text element is, for finding its end.
enum class RawKind {
  kText,    // RAWTEXT and RCDATA (STYLE, TEXTAREA, TITLE...): no markup at all
  kScript,  // script data, which "<!--" escapes
};

// A tag that the HTML standard lets a page leave out, written last. It goes
// if what is written next is a tag before which a browser implies it.
struct OptionalTag {
  std::size_t begin = kNowhere;  // where it was written
  std::size_t end = kNowhere;    // just after it
  bool start = false;            // a start tag, without attributes
  OpenBlocks::Element closed;    // the element it ended, or began
  OpenBlocks::Element parent;    // what was open around an element it ended
  // The end tag of an element in it other than a P was left out: only a tag
  // that closes all that is open inside it may imply this one.
  bool holds_implied = false;
};

// The elements some rules name, which their roles do not tell apart.
struct NamedElements {
  std::uint8_t dt = ElementNamed("dt").id;
  std::uint8_t thead = ElementNamed("thead").id;
  std::uint8_t tbody = ElementNamed("tbody").id;
  std::uint8_t tfoot = ElementNamed("tfoot").id;
  std::uint8_t html = ElementNamed("html").id;
  std::uint8_t body = ElementNamed("body").id;
  std::uint8_t frameset = ElementNamed("frameset").id;
};

// One left-to-right pass over a page followed by PaddedPage::kTail, in place.
// The text before `write_` is the compacted text so far; the text from
// `read_` on is the rest of the file, unchanged. The write position never
// passes the read position.
//
// `kBest`: at the best level, which a page in XML syntax never gets. A type
// of its own, so that the default level's scan carries none of its work.
template <bool kBest>
class Scanner {
 public:
  Scanner(char* page, std::size_t size, ProgressDisplay& display, Syntax syntax)
      : xml_(syntax == Syntax::kXml),
        buf_(reinterpret_cast<std::uint8_t*>(page)),
        total_(size + kProgressPad),
        end_(size),
        read_(0),
        write_(0),
        last_greater_end_(LastGreaterEnd()),
        display_(display) {}

  ScanResult Run() {
    // A page that holds a form feed is left as it is. The tokenizer counts a
    // form feed as whitespace but CSS does not: Chromium draws it, drops a
    // text node of whitespace alone after it, and places glyphs and
    // underlines around it by the text nodes as they stand, in ways no rule
    // here can follow; and a form feed inside a tag, made a space, would
    // leave a second run to compact the rest.
    if (FindByte(read_, end_, '\f') < end_) mode_ = Mode::kVerbatim;
    if (end_ == 0) return {0, false};
    Housekeeping();
    for (;;) {
      // What is written must never reach what is yet to be read.
      assert(write_ <= read_);
      if (read_ > checkpoint_) {
        if (read_ >= end_) break;
        Housekeeping();
      }
      switch (mode_) {
        case Mode::kText:
          ScanText();
          break;
        case Mode::kRawText:
          ScanRawText();
          break;
        case Mode::kKeepWhitespace:
          ScanKeptWhitespace();
          break;
        case Mode::kVerbatim:
          CopyTo(std::min(checkpoint_ + 1, end_));
          break;
      }
    }
    // HTML's and BODY's end tags may go where nothing follows them.
    while (!optional_tags_.empty() && optional_tags_.back().end == write_ &&
           !optional_tags_.back().start &&
           (optional_tags_.back().closed.id == names_.html ||
            optional_tags_.back().closed.role == BlockRole::kBody)) {
      write_ = optional_tags_.back().begin;
      optional_tags_.pop_back();
    }
    return {write_, changed_ || write_ != end_};
  }

 private:
  std::size_t LastGreaterEnd() const {
    std::size_t at = end_;
    while (at > 0 && buf_[at - 1] != '>') --at;
    return at;
  }

  // Whether nothing a browser shows comes from `at` on: only whitespace,
  // comments and BODY and HTML end tags. Read forward, the way the scan
  // reads them, so that compacting what follows does not change the answer.
  bool NothingShownFrom(std::size_t at) {
    for (;;) {
      at = SkipSpaces(at);
      if (at >= end_) return true;
      if (TextAt(at, kCommentOpen)) {
        const Comment comment = ReadComment(at);
        if (comment.kind == CommentKind::kUnterminated) return true;
        at = comment.end;
      } else if (FoldedTextAt(at, "</body") || FoldedTextAt(at, "</html")) {
        if (at + 6 >= end_) return true;  // a tag the file ends in hides the rest
        if (!kEndsTagName[buf_[at + 6]]) return false;
        at = ReadTag<TagPolicy::kFind>(at + 6).close + 1;
      } else {
        return false;
      }
    }
  }

  // Output.

  void Put(std::uint8_t c) {
    changed_ |= buf_[write_] != c;
    buf_[write_++] = c;
  }

  // Copies the bytes from `from` up to `to` to the output.
  void CopyRange(std::size_t from, std::size_t to) {
    const std::size_t count = to - from;
    CopyDown(buf_ + write_, buf_ + from, count);
    write_ += count;
  }

  // Copies the bytes from read_ up to `to`, and reads on from there.
  void CopyTo(std::size_t to) {
    CopyRange(read_, to);
    read_ = to;
  }

  // Reading.

  // Past the bytes of `kClass` from `at` on.
  template <const ByteClass& kClass>
  std::size_t Skip(std::size_t at) const {
    // Most runs are empty: one byte looked up first.
    if (at < end_ && !kClass[buf_[at]]) return at;
    if (at + ByteVector::kSize <= end_) {
      // Most runs are shorter than a vector: one look, then bytes.
      const std::uint32_t others =
          ~MemberBits<kClass>(ByteVector::Load(buf_ + at)) & ByteVector::kAllLanes;
      if (others != 0) return at + static_cast<std::size_t>(std::countr_zero(others));
      at += ByteVector::kSize;
    }
    while (at < end_ && kClass[buf_[at]]) ++at;
    return at;
  }

  std::size_t SkipSpaces(std::size_t at) const { return Skip<kWhitespace>(at); }

  bool TextAt(std::size_t at, std::string_view text) const {
    return at + text.size() <= end_ && std::memcmp(buf_ + at, text.data(), text.size()) == 0;
  }

  // `lower_text` in any letter case.
  bool FoldedTextAt(std::size_t at, std::string_view lower_text) const {
    if (at + lower_text.size() > end_) return false;
    for (std::size_t i = 0; i < lower_text.size(); ++i) {
      if (Lower(buf_[at + i]) != static_cast<std::uint8_t>(lower_text[i])) return false;
    }
    return true;
  }

  // The first `c` from `from` up to `to`, or `to`.
  std::size_t FindByte(std::size_t from, std::size_t to, std::uint8_t c) const {
    const void* found = std::memchr(buf_ + from, c, to - from);
    return found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - buf_) : to;
  }

  // The position just after the first `c` at or after `at`, or end_.
  std::size_t After(std::size_t at, std::uint8_t c) const {
    const std::size_t found = FindByte(at, end_, c);
    return found < end_ ? found + 1 : end_;
  }

  // The first byte of `kClass` from `at` on, or end_.
  template <const ByteClass& kClass>
  std::size_t Find(std::size_t at) const {
    // Many names are one letter long: one byte looked up first.
    if (at < end_ && kClass[buf_[at]]) return at;
    return static_cast<std::size_t>(
        FindMarked(buf_ + at, end_ - at, [](ByteVector x) { return MemberBits<kClass>(x); }) -
        buf_);
  }

  std::string_view View(std::size_t from, std::size_t to) const {
    return {reinterpret_cast<const char*>(buf_) + from, to - from};
  }

  // What the "<" at `at` begins; the last answer is kept, since the scan
  // often asks twice: once to decide the whitespace before it.
  const MarkupAt& ReadMarkup(std::size_t at) {
    if (markup_at_ != at) {
      ReadMarkupAt(at, markup_);
      markup_at_ = at;
    }
    return markup_;
  }

  // Fills in `markup` field by field: a whole answer built apart and copied
  // in would be read back before its parts reach memory, which stalls.
  void ReadMarkupAt(std::size_t at, MarkupAt& markup) {
    markup.kind = Markup::kBogusComment;
    markup.effect = TagEffect::kInline;
    markup.hidden = markup.moves_content = markup.dropped = false;
    const std::uint8_t next = at + 1 < end_ ? buf_[at + 1] : 0;
    std::size_t name = 0;
    if (IsLetter(next)) {
      markup.kind = Markup::kStartTag;
      name = at + 1;
    } else if (next == '/') {
      // "</" and no letter: a browser hides it up to the next ">", as a
      // comment, or as nothing at all where the ">" comes at once.
      if (at + 2 >= end_ || !IsLetter(buf_[at + 2])) {
        markup.dropped = at + 2 < end_ && buf_[at + 2] == '>';
        return;
      }
      markup.kind = Markup::kEndTag;
      name = at + 2;
    } else if (next == '!') {
      if (TextAt(at, kCommentOpen)) {
        markup.kind = Markup::kComment;
      } else if (FoldedTextAt(at, "<!doctype")) {
        // Only the first thing in a page is a DOCTYPE; later ones are dropped.
        markup.kind = Markup::kDoctype;
        markup.dropped = open_blocks_.BodyStarted();
        markup.effect = markup.dropped ? TagEffect::kTransparent : TagEffect::kBreaks;
      }
      return;
    } else {
      if (next != '?') markup.kind = Markup::kText;
      return;
    }
    const std::size_t name_end = Find<kEndsTagName>(name + 1);
    markup.name_begin = name;
    markup.name_end = name_end;
    markup.element = ElementInfoAt(buf_ + name, name_end - name);
    if (markup.kind == Markup::kEndTag) {
      const bool last =
          markup.element.block == BlockRole::kBody ||
          (markup.element.block == BlockRole::kDocument && !(markup.element.flags & kIsHead));
      markup.effect = open_blocks_.EndTagEffect(
          markup.element, last && NothingShownFrom(ReadTag<TagPolicy::kFind>(name_end).close + 1));
      // Of inline elements only the formatting ones are followed; any other
      // end tag may close nothing.
      markup.dropped = markup.element.block == BlockRole::kInline
                           ? !open_formatting_.IsOpen(markup.element)
                           : open_blocks_.EndTagDropped(markup.element);
      return;
    }
    std::size_t tag_end = name_end + 1;
    if ((markup.element.flags & kBreaksText) && name_end < end_ && buf_[name_end] != '>' &&
        (markup.element.block == BlockRole::kTable || HiddenWordFrom(name_end) < end_)) {
      const TagRead found = ReadTag<TagPolicy::kFind>(name_end);
      markup.hidden = found.hidden;
      tag_end = found.close + 1;
    }
    // A DIALOG is taken as hidden, open or not: an open one is drawn out of
    // the flow, and its tags separate nothing around it either.
    if (markup.element.block == BlockRole::kDialog) markup.hidden = true;
    if (markup.element.block == BlockRole::kTable) {
      markup.moves_content = !TableContentAt(tag_end);
    }
    markup.effect = open_blocks_.StartTagEffect(markup.element, markup.hidden);
    markup.dropped =
        markup.element.block != BlockRole::kInline && open_blocks_.StartTagDropped(markup.element);
  }

  // Where the word HIDDEN, in any letter case, first begins from `at` on,
  // or end_. A tag's attributes are read for HIDDEN only where the word may
  // be among them: most pages hold it nowhere, or far from most tags. The
  // last answer is kept for the places before it.
  std::size_t HiddenWordFrom(std::size_t at) const {
    if (at >= hidden_word_from_ && at <= hidden_word_) return hidden_word_;
    hidden_word_from_ = at;
    hidden_word_ = end_;
    // Found by its "dd": rare in text, and one look at two vectors.
    const ByteVector lower = ByteVector::Splat(0x20);
    const ByteVector d = ByteVector::Splat('d');
    for (std::size_t pair = at + 2; pair < end_; pair += ByteVector::kSize) {
      std::uint32_t marked = (((ByteVector::Load(buf_ + pair) | lower) == d) &
                              ((ByteVector::Load(buf_ + pair + 1) | lower) == d))
                                 .Mask();
      for (; marked != 0; marked &= marked - 1) {
        const std::size_t word = pair + static_cast<std::size_t>(std::countr_zero(marked)) - 2;
        if (FoldedTextAt(word, "hidden")) return hidden_word_ = word;
      }
    }
    return hidden_word_;
  }

  // Whether a tag that a table holds as its own begins at `at`, past
  // whitespace and comments, which a table holds too: a table part's start
  // tag, or the table's end tag.
  bool TableContentAt(std::size_t at) const {
    for (at = SkipSpaces(at); TextAt(at, kCommentOpen); at = SkipSpaces(at)) {
      const Comment comment = ReadComment(at);
      if (comment.kind == CommentKind::kUnterminated) return true;
      at = comment.end;
    }
    if (at + 2 >= end_ || buf_[at] != '<') return false;
    if (EndTagAt(at, "table")) return true;
    const std::size_t name = at + 1;
    if (!IsLetter(buf_[name])) return false;
    const std::size_t name_end = Find<kEndsTagName>(name + 1);
    const ElementInfo element = ElementInfoAt(buf_ + name, name_end - name);
    return element.table == TableRole::kRowGroup || element.table == TableRole::kCell ||
           element.block == BlockRole::kColumnGroup || element.block == BlockRole::kColumn;
  }

  // The comment that begins at `at`, ended the way a browser ends it.
  Comment ReadComment(std::size_t at) const {
    const std::size_t body = at + kCommentOpen.size();
    std::size_t end = 0;
    if (body < end_ && buf_[body] == '>') {
      end = body + 1;  // <!-->
    } else if (body + 1 < end_ && buf_[body] == '-' && buf_[body + 1] == '>') {
      end = body + 2;  // <!--->
    } else if (body < comment_end_missing_) {
      const std::string_view rest = View(body, end_);
      for (std::size_t dashes = rest.find("--"); dashes != std::string_view::npos;
           dashes = rest.find("--", dashes + 1)) {
        const std::size_t after = body + dashes + 2;
        if (after < end_ && buf_[after] == '>') {
          end = after + 1;
        } else if (TextAt(after, "!>")) {
          end = after + 2;
        }
        if (end != 0) break;
      }
    }
    if (end == 0) {
      // No comment that begins later can end either.
      comment_end_missing_ = std::min(comment_end_missing_, body);
      return {CommentKind::kUnterminated, end_};
    }
    const bool kept = TextAt(body, "#") || TextAt(body, "!") || FoldedTextAt(body, "[if") ||
                      FoldedTextAt(body, "<![endif]") || FoldedTextAt(body, "noindex-->") ||
                      FoldedTextAt(body, "/noindex-->");
    return {kept ? CommentKind::kKept : CommentKind::kRemovable, end};
  }

  // Running text.

  void ScanText() {
    const std::uint8_t c = buf_[read_];
    if (c == '<') {
      ScanMarkup();
    } else if (kWhitespace[c]) {
      ScanWhitespace();
    } else {
      const std::size_t limit = std::min(checkpoint_ + 1, end_) - read_;
      const bool references = best_ && AmpersandAhead(limit);
      std::size_t count = CopyTextRun(buf_ + read_, buf_ + write_, limit);
      // A space the file ends in reads as quiet text before the tail; it
      // touches the end of the file, where whitespace goes.
      if (read_ + count == end_ && buf_[end_ - 1] == ' ' && count > 1) --count;
      read_ += count;
      write_ += count;
      if (references) ShortenReferencesWritten(write_ - count, count == limit);
      TextWritten();
    }
  }

  // Whether an "&" lies in the `count` bytes from read_ on, which are not
  // yet read: the place of the next one is kept, since most text has none.
  bool AmpersandAhead(std::size_t count) {
    if (ampersand_ < read_) {
      ampersand_ = FindByte(read_, end_, '&');
    }
    return ampersand_ - read_ < count;
  }

  // Writes the references in the text just copied, from `from` to write_,
  // in their shortest form. Where the checkpoint ended the copy (`cut`), a
  // reference it cut in two is copied on to its end first, so that every
  // reference is read whole wherever the checkpoints fall.
  void ShortenReferencesWritten(std::size_t from, bool cut) {
    if (cut) {
      const std::size_t begins = from + CutReference(buf_ + from, write_ - from);
      while (begins < write_ && write_ - begins < kLongestReference && read_ < end_) {
        const std::uint8_t c = buf_[read_];
        if (c != ';' && !MayContinueReference(c)) break;
        buf_[write_++] = buf_[read_++];
        if (c == ';') break;
      }
    }
    // (The tail is nothing that follows, whatever its bytes.)
    const std::uint8_t next = read_ < end_ ? buf_[read_] : ' ';
    write_ = from + ShortenReferences(buf_ + from, write_ - from, next);
  }

  void TextWritten() {
    after_break_ = false;
    text_open_ = true;
    in_head_ = false;  // text ends HEAD
    if (!open_blocks_.BodyStarted()) {
      open_blocks_.TextWritten();
      markup_at_ = kNowhere;  // what a tag does may have changed
    }
  }

  // A run of whitespace, with the comments that go within it, becomes one
  // space, or nothing where it touches the start or end of the file or a tag
  // around which no browser shows whitespace, or lies between tags in HEAD.
  //
  void ScanWhitespace() {
    const bool file_start = read_ == 0;
    std::size_t at = SkipSpaces(read_);
    const std::size_t first_comment = at;
    while (TextAt(at, kCommentOpen)) {
      const Comment comment = ReadComment(at);
      if (comment.kind != CommentKind::kRemovable) break;
      at = SkipSpaces(comment.end);
    }
    read_ = at;
    if (at >= end_) return;
    // While a formatting element is left open, a browser opens it again at
    // whitespace, and what follows lands inside the copy: the space stays.
    const bool reopens = open_formatting_.Any();
    // Text in a table itself is moved out in front of the table with the
    // whitespace around it, where that whitespace is shown.
    const bool fosters = open_blocks_.Fosters();
    const bool text_next = buf_[at] != '<' || ReadMarkup(at).kind == Markup::kText;
    // In an inline element moved out in front of a table, it lands beside
    // what else the table moves out, whatever tags come between: it stays.
    const bool fostered = open_blocks_.InFosteredInline();
    if (!fostered && after_break_ && !reopens && !(fosters && text_next) &&
        !ByteOrderMarkAfter(file_start, at)) {
      return;
    }
    if (!fostered && !text_next) {
      const MarkupAt& next = ReadMarkup(at);
      if (in_head_ || (!reopens && next.effect == TagEffect::kBreaks && !(fosters && text_open_) &&
                       !next.moves_content)) {
        return;
      }
    }
    // The space ends the text node before the comments, which stay where
    // that node has glyphs and more text follows them.
    if (at != first_comment && text_open_ && text_next) read_ = first_comment;
    Put(' ');
  }

  void ScanMarkup() {
    const MarkupAt& markup = ReadMarkup(read_);
    switch (markup.kind) {
      case Markup::kText:
        Put('<');
        ++read_;
        TextWritten();
        return;
      case Markup::kComment: {
        const Comment comment = ReadComment(read_);
        if (comment.kind == CommentKind::kRemovable && (!text_open_ || NoTextAfter(comment.end)) &&
            !ByteOrderMarkAfter(read_ == 0, comment.end)) {
          read_ = comment.end;  // whatever stood around it now meets
        } else if (comment.kind != CommentKind::kUnterminated) {
          CopyTo(comment.end);
          after_break_ = text_open_ = false;
        } else {
          mode_ = Mode::kVerbatim;  // it hides the rest of the file from a browser
        }
        return;
      }
      case Markup::kDoctype:
        if (markup.effect == TagEffect::kBreaks) after_break_ = true;
        CopyTo(After(read_, '>'));
        if (!markup.dropped) text_open_ = false;
        return;
      case Markup::kBogusComment:
        // A CDATA section is text in XML and in SVG and MathML; elsewhere
        // it is a comment to a browser, which ends at the first ">".
        if ((xml_ || foreign_depth_ > 0) && TextAt(read_, "<![CDATA[")) {
          const std::size_t close = View(read_, end_).find(kCdataClose);
          if (close == std::string_view::npos) {
            mode_ = Mode::kVerbatim;  // an unended section runs to the end of the file
            return;
          }
          CopyTo(read_ + close + kCdataClose.size());
          TextWritten();
          return;
        }
        CopyTo(After(read_, '>'));
        if (!markup.dropped) text_open_ = false;
        return;
      case Markup::kStartTag:
      case Markup::kEndTag:
        ScanTag(markup);
        return;
    }
  }

  // Whether a byte-order mark at `at` would come first in the file if what
  // stands before it from the start went. Anywhere else it is text, a
  // zero-width no-break space; first, it is read as the page's encoding mark.
  bool ByteOrderMarkAfter(bool file_start, std::size_t at) const {
    return file_start && TextAt(at, "\xEF\xBB\xBF");
  }

  // Whether nothing but markup or the end of the file comes from `at`, just
  // after a comment: whitespace there would go, since the comment, kept,
  // would leave the scan after a tag. A comment between two pieces of text,
  // whitespace included, keeps them apart as two text nodes, and a browser
  // lays out each node's glyphs from its own start, so joining them can move
  // glyphs by a fraction of a pixel; it also keeps "&amp" and "<" from
  // joining what follows into a reference or a tag. So a comment goes only
  // where no text touches it on one side.
  bool NoTextAfter(std::size_t at) {
    bool spaced = false;
    for (;;) {
      const std::size_t from = at;
      at = SkipSpaces(at);
      spaced = spaced || at != from;
      if (at >= end_) return true;
      if (buf_[at] != '<') return false;
      const MarkupAt& next = ReadMarkup(at);
      if (next.kind == Markup::kText) return false;
      if (next.kind == Markup::kComment) {
        const Comment comment = ReadComment(at);
        if (comment.kind == CommentKind::kRemovable) {
          at = comment.end;
          continue;
        }
      }
      if (next.dropped && next.effect != TagEffect::kBreaks) {
        // Text after it would join the text before the comment. (A BODY or
        // HTML end tag that ends what is shown is dropped too, but nothing
        // shown follows it.)
        const std::size_t close = next.kind == Markup::kStartTag || next.kind == Markup::kEndTag
                                      ? ReadTag<TagPolicy::kFind>(next.name_end).close
                                      : After(at, '>') - 1;
        if (close >= end_) return true;
        at = close + 1;
        continue;
      }
      return !spaced || in_head_ ||
             (!open_formatting_.Any() && next.effect == TagEffect::kBreaks && !next.moves_content);
    }
  }

  // Tags.

  void ScanTag(const MarkupAt& tag) {
    if (read_ >= last_greater_end_) {
      // No ">" ends this tag: a browser drops it and the rest of the file.
      mode_ = Mode::kVerbatim;
      return;
    }
    const bool start = tag.kind == Markup::kStartTag;
    const bool left_out = best_ && LeaveOutImplied(tag);
    const std::size_t written = write_;
    // What is open before the tag, where the tag may be one that goes.
    const bool optional = best_ && MayBeOptional(tag.element, start);
    const OpenBlocks::Element current = optional ? open_blocks_.Current() : OpenBlocks::Element{};
    const OpenBlocks::Element below = optional ? open_blocks_.Below(1) : OpenBlocks::Element{};
    if (!tag.dropped) text_open_ = false;
    const std::uint16_t protects = kRawText | kKeepsWhitespace | kIsPlaintext;
    // A void element's "/" means nothing to a browser, but in foreign content.
    drop_slash_ = best_ && start && (tag.element.flags & kIsVoid) && foreign_depth_ == 0;
    if (start && (tag.element.flags & protects)) {
      // The start tag of a protected element is copied as it is, but at the
      // best level. The name is taken first: copying may write over the
      // bytes it was read from.
      Protect(tag);
      CopyTag(tag);
      if (mode_ == Mode::kVerbatim) return;
    } else {
      CopyTo(tag.name_end);
      read_ = ReadTag<TagPolicy::kWrite>(tag.name_end).next;
      if (mode_ == Mode::kVerbatim) return;
    }
    if (tag.effect != TagEffect::kTransparent) after_break_ = tag.effect == TagEffect::kBreaks;
    const bool was_in_head = in_head_;
    const bool before_body = !open_blocks_.BodyStarted();
    Opened(tag, start);
    // Not after a space: the space was kept for what this tag does, and
    // next to another tag a second run might take it away.
    const bool spaced = written > 0 && buf_[written - 1] == ' ';
    if (optional && !spaced &&
        (start ? MayLeaveOutStart(tag, written, before_body)
               : MayLeaveOutEnd(tag, current, below, was_in_head))) {
      optional_tags_.push_back({written,
                                write_,
                                start,
                                {tag.element.id, tag.element.block},
                                start ? OpenBlocks::Element{} : open_blocks_.Current(),
                                left_out});
    }
    // A browser parses a TEMPLATE's content apart from the page, but not
    // every HTML5 parser does, and tools read pages too: from the first
    // one on, end tags stay.
    if (tag.element.block == BlockRole::kTemplate) template_seen_ = true;
    if (tag.element.flags & kBoundsImpliedEnds) {
      if (start && !self_closed_) {
        ++bounds_open_;
      } else if (!start && bounds_open_ > 0) {
        --bounds_open_;
      }
    }
    if (tag.element.flags & kIsForeign) {
      if (start && !self_closed_) {
        ++foreign_depth_;
      } else if (!start && foreign_depth_ > 0) {
        --foreign_depth_;
      }
    }
    if (tag.element.flags & kIsHead) {
      in_head_ = start && tag.effect == TagEffect::kBreaks;  // not a HEAD that is dropped
    } else if (!(tag.element.flags & kBelongsInHead)) {
      in_head_ = false;
    }
  }

  // Whether the element's start or end tag is of a kind that may go.
  bool MayBeOptional(const ElementInfo& element, bool start) const {
    switch (element.block) {
      case BlockRole::kDocument:
      case BlockRole::kBody:
        return true;
      case BlockRole::kRowGroup:
      case BlockRole::kListItem:
      case BlockRole::kDefinition:
      case BlockRole::kParagraph:
      case BlockRole::kCell:
      case BlockRole::kRow:
        return !start;
      default:
        return false;
    }
  }

  // Whether the end tag just written is one that the HTML standard lets a
  // page leave out where what follows implies it. `current` and `below` were
  // the top two elements open before it.
  // Only where the scan follows the browser's stack to that element: no
  // formatting element, BUTTON or SELECT open, and no foreign content.
  bool MayLeaveOutEnd(const MarkupAt& tag, OpenBlocks::Element current, OpenBlocks::Element below,
                      bool was_in_head) const {
    if (foreign_depth_ > 0 || bounds_open_ > 0 || open_formatting_.Any() || template_seen_) {
      return false;
    }
    const ElementInfo& element = tag.element;
    // HEAD's, BODY's and HTML's may go even where a browser ignores them.
    if (tag.dropped && element.block != BlockRole::kDocument && element.block != BlockRole::kBody) {
      return false;
    }
    switch (element.block) {
      case BlockRole::kDocument:
        // HEAD's while the scan is in it; HTML's at the end of the file.
        return (element.flags & kIsHead) ? was_in_head : true;
      case BlockRole::kBody:
        return true;
      case BlockRole::kListItem:
      case BlockRole::kDefinition:
      case BlockRole::kCell:
        // A P left open in it is closed by whatever implies its end.
        return current.id == element.id ||
               (current.role == BlockRole::kParagraph && below.id == element.id);
      case BlockRole::kParagraph:
      case BlockRole::kRow:
      case BlockRole::kRowGroup:
        return current.id == element.id;
      default:
        return false;
    }
  }

  // Whether the start tag just written from `written` on is one that the
  // HTML standard lets a page leave out where what follows implies it: one of
  // HTML, HEAD and BODY without attributes. (TBODY's stays: the scan follows
  // a table's row group only where its start tag is written.)
  bool MayLeaveOutStart(const MarkupAt& tag, std::size_t written, bool before_body) const {
    if (foreign_depth_ > 0 || write_ - written != tag.name_end - tag.name_begin + 2) return false;
    const ElementInfo& element = tag.element;
    // Only before the body begins: a stray one later
    // does nothing, but what the scan decided around the tags before it may
    // have looked at it.
    return before_body &&
           (element.block == BlockRole::kDocument || element.block == BlockRole::kBody);
  }

  // Takes the optional tags written last back out, the last first, while
  // `next`, written right after them, implies them. Returns whether it left
  // out an end tag of an element other than a P.
  bool LeaveOutImplied(const MarkupAt& next) {
    bool left_out = false;
    while (!optional_tags_.empty()) {
      const OptionalTag tag = optional_tags_.back();
      if (tag.end != write_) {
        optional_tags_.clear();  // something was written after it
        break;
      }
      if (!Implies(next, tag)) break;
      optional_tags_.pop_back();
      write_ = tag.begin;
      left_out = left_out || (!tag.start && tag.closed.role != BlockRole::kParagraph);
    }
    return left_out;
  }

  // Whether a browser implies the optional tag `end` where `next` follows
  // it directly.
  bool Implies(const MarkupAt& next, const OptionalTag& end) const {
    // (HTML's and BODY's end tags may go before each other though these are
    // dropped.)
    const bool closes_page = end.closed.role == BlockRole::kBody || end.closed.id == names_.html;
    if (next.dropped && !closes_page) return false;
    const bool start = next.kind == Markup::kStartTag;
    const ElementInfo& element = next.element;
    // The end tag of the element around it: nothing more is in it.
    const bool parent_ends = !start && end.parent.id != 0 && element.id == end.parent.id;
    bool implied = false;
    if (end.start) {
      if (end.closed.id == names_.html) {
        implied = true;  // anything but a comment
      } else if (end.closed.role == BlockRole::kDocument) {
        implied = start;  // HEAD's, before an element
      } else {
        // BODY's, before an element that does not belong in HEAD, and that
        // is no FRAMESET, which only a body not yet begun takes.
        implied = start && !(element.flags & kBelongsInHead) && element.id != names_.frameset &&
                  element.block != BlockRole::kDocument && element.block != BlockRole::kBody;
      }
      return implied;
    }
    switch (end.closed.role) {
      // An LI, DD or DT start tag closes the one before it only across
      // elements that are not special, such as the ones left open inside.
      case BlockRole::kListItem:
        implied = start ? element.block == BlockRole::kListItem && !end.holds_implied
                        : parent_ends && end.parent.role == BlockRole::kList;
        break;
      case BlockRole::kDefinition:
        implied = start ? element.block == BlockRole::kDefinition && !end.holds_implied
                        : parent_ends && end.closed.id != names_.dt;
        break;
      case BlockRole::kParagraph:
        implied = start ? (element.flags & kEndsParagraph) != 0
                        : parent_ends && ParagraphEndsWith(end.parent.role);
        break;
      case BlockRole::kCell:
        implied = start ? element.block == BlockRole::kCell
                        : parent_ends && end.parent.role == BlockRole::kRow;
        break;
      case BlockRole::kRow:
        implied = start ? element.block == BlockRole::kRow
                        : parent_ends && (end.parent.role == BlockRole::kRowGroup ||
                                          end.parent.role == BlockRole::kTable);
        break;
      case BlockRole::kRowGroup:
        if (start) {
          implied = end.closed.id != names_.tfoot &&
                    (element.id == names_.tbody || element.id == names_.tfoot);
        } else {
          implied =
              parent_ends && end.closed.id != names_.thead && end.parent.role == BlockRole::kTable;
        }
        break;
      case BlockRole::kDocument:
        if (end.closed.id != names_.html) {
          // HEAD's, before a tag that starts the body.
          implied = start && !(element.flags & kBelongsInHead);
          break;
        }
        [[fallthrough]];
      case BlockRole::kBody:
        // HTML's and BODY's before the other, or another of their own:
        // these make no node.
        implied = !start && (element.id == names_.html || element.id == names_.body);
        break;
      default:
        break;
    }
    return implied;
  }

  // Whether the end tag of an element with `role` ends a P in it as its own
  // end tag would: those that close what is open inside them.
  static bool ParagraphEndsWith(BlockRole role) {
    switch (role) {
      case BlockRole::kBlock:
      case BlockRole::kPassable:
      case BlockRole::kListItem:
      case BlockRole::kDefinition:
      case BlockRole::kCell:
      case BlockRole::kCaption:
        return true;
      default:
        return false;
    }
  }

  // Copies a tag inside an element whose content is kept as it is: the tag
  // as it stands, or compacted at the best level, since whitespace inside a
  // tag is never text.
  void CopyTag(const MarkupAt& tag) {
    if (best_) {
      CopyTo(tag.name_end);
      read_ = ReadTag<TagPolicy::kWrite>(tag.name_end).next;
    } else {
      CopyTo(ReadTag<TagPolicy::kCopy>(tag.name_end).next);
    }
  }

  // Follows what the tag just read opens and closes.
  void Opened(const MarkupAt& tag, bool start) {
    ElementInfo element = tag.element;
    // A dropped table tag puts no marker among the formatting elements.
    if (!open_blocks_.TableTagCounts(element, start)) element.table = TableRole::kNone;
    if (start) {
      open_formatting_.StartTag(element);
      open_blocks_.StartTag(element, tag.hidden, self_closed_);
    } else {
      open_formatting_.EndTag(element);
      open_blocks_.EndTag(element);
    }
    markup_at_ = kNowhere;  // what the next tag does may have changed
  }

  void Protect(const MarkupAt& tag) {
    if (tag.element.flags & kIsPlaintext) {
      mode_ = Mode::kVerbatim;
    } else if (tag.element.flags & kKeepsWhitespace) {
      mode_ = Mode::kKeepWhitespace;
      keep_depth_ = 1;
      keep_name_length_ = std::min(tag.name_end - tag.name_begin, keep_name_.size());
      for (std::size_t i = 0; i < keep_name_length_; ++i) {
        keep_name_[i] = static_cast<char>(Lower(buf_[tag.name_begin + i]));
      }
    } else {
      mode_ = Mode::kRawText;
      raw_name_length_ = std::min(tag.name_end - tag.name_begin, raw_name_.size());
      for (std::size_t i = 0; i < raw_name_length_; ++i) {
        raw_name_[i] = static_cast<char>(Lower(buf_[tag.name_begin + i]));
      }
      raw_kind_ = (tag.element.flags & kIsScript) ? RawKind::kScript : RawKind::kText;
    }
  }

  // What the last attribute read left, which decides what may be written
  // next, following the tokenizer's states for attributes.
  struct AttributeState {
    bool bare_value = false;  // what was written last is a value without quotes
    bool bare_name = false;   // what was written last is an attribute's name alone
    bool alt = false;         // the attribute read last is ALT, whose value keeps its quotes
    bool slash = false;       // what was read last is the "/" of "/>"
  };

  // What ReadTag does with what it reads.
  enum class TagPolicy {
    kWrite,  // writes the tag compacted as it goes
    kCopy,   // reads it to its end, for a copy as it stands
    kFind,   // only finds its end and a HIDDEN attribute, changing nothing
  };

  // What reading a tag found.
  struct TagRead {
    // After the tag's ">"; or, for a tag the file ends in, where the rest of
    // the file is copied as it is from.
    std::size_t next = 0;
    std::size_t close = 0;  // where the tag's ">" is, as far as it was read
    bool hidden = false;    // a HIDDEN attribute, as far as it was read
  };

  // Reads the attributes of a tag from `at`, just after its name, to the end
  // of the tag, following the tokenizer's states for attributes (HTML
  // standard, 13.2.5.32 to 13.2.5.40): the one reader of tags, so that what
  // a tag is taken to hold never depends on why it is read. With kWrite the
  // scan writes them compacted as it goes, and a byte once written may no
  // longer be read where it came from. A tag that the file ends in is no tag
  // to a browser: from where that shows, the rest of the file is copied as
  // it is (but with kFind, which changes nothing).
  template <TagPolicy kPolicy>
  TagRead ReadTag(std::size_t at) {
    constexpr bool compact = kPolicy == TagPolicy::kWrite;
    constexpr bool find = kPolicy == TagPolicy::kFind;
    AttributeState state;
    TagRead read;
    for (;;) {
      const std::size_t space = at;
      at = BeforeAttributeName(at);
      read.close = at + (at + 1 < end_ && buf_[at] == '/');
      if (at >= end_) {
        if constexpr (!find) mode_ = Mode::kVerbatim;
        read.next = space;
        return read;
      }
      if (buf_[at] == '>') {
        if constexpr (compact) Put('>');
        if constexpr (!find) self_closed_ = state.slash;
        read.next = at + 1;
        return read;
      }
      if (buf_[at] == '/') {
        if (at + 1 < end_) {
          at = SelfClosingStartTag<compact>(at, state);
          continue;
        }
        if constexpr (find) return read;  // a "/" the file ends in
      }
      const std::size_t name = at;
      at = AttributeName<compact>(at, at > space, state);
      if constexpr (find) {
        if (at - name == 6 && FoldedTextAt(name, "hidden")) read.hidden = true;
      }
      // After attribute name state (13.2.5.34): whitespace, then "=" or not.
      const std::size_t equals = SkipSpaces(at);
      if (equals >= end_ || buf_[equals] != '=') continue;
      at = BeforeAttributeValue<compact>(equals, state);
      if (at >= end_) {
        if constexpr (find) return read;  // an "=" the file ends in
        continue;
      }
      const std::uint8_t quote = buf_[at];
      if (quote == '"' || quote == '\'') {
        const std::size_t value = at;
        at = AttributeValueQuoted<kPolicy>(at, state);
        if (at == kNowhere) {
          if constexpr (!find) mode_ = Mode::kVerbatim;
          read.next = value;
          return read;
        }
        // After attribute value (quoted) state (13.2.5.39): the next
        // attribute's name, "/" or ">" is read from here as after a space.
      } else if (quote != '>') {
        at = AttributeValueUnquoted<compact>(at, state);
      }
    }
  }

  // Before attribute name state (13.2.5.32): past whitespace, and any "/"
  // that no ">" follows, which a browser skips.
  std::size_t BeforeAttributeName(std::size_t at) const {
    for (at = SkipSpaces(at); at + 1 < end_ && buf_[at] == '/' && buf_[at + 1] != '>';) {
      at = SkipSpaces(at + 1);
    }
    return at;
  }

  // Self-closing start tag state (13.2.5.40): the "/" of "/>" at `at`.
  template <bool compact>
  std::size_t SelfClosingStartTag(std::size_t at, AttributeState& state) {
    // The space stays where the slash would otherwise join a bare value.
    if constexpr (compact) {
      if (!drop_slash_) {
        if (state.bare_value) Put(' ');
        Put('/');
      }
    }
    state.bare_value = state.bare_name = false;
    state.slash = true;
    return at + 1;
  }

  // Attribute name state (13.2.5.33): an attribute's name from `at`: its
  // first byte, whatever it is, then up to whitespace, "/", ">" or "=".
  // Returns where it ends.
  template <bool compact>
  std::size_t AttributeName(std::size_t name, bool had_space, AttributeState& state) {
    const std::size_t end = Find<kEndsAttributeName>(name + 1);
    // Read before the name is written: writing may cover where it was.
    state.alt = end - name == 3 && FoldedTextAt(name, "alt");
    if constexpr (compact) {
      // After a name, "=" would begin its value rather than a new name.
      if (had_space) Put(state.bare_name && buf_[name] == '=' ? '/' : ' ');
      CopyRange(name, end);
    }
    state.bare_value = false;
    state.bare_name = true;
    return end;
  }

  // Before attribute value state (13.2.5.35): the "=" at `equals`, and
  // whitespace after it. Returns where the value begins.
  template <bool compact>
  std::size_t BeforeAttributeValue(std::size_t equals, AttributeState& state) {
    state.bare_name = false;
    if constexpr (compact) Put('=');
    return SkipSpaces(equals + 1);
  }

  // Attribute value (double- and single-quoted) states (13.2.5.36 and
  // 13.2.5.37): a value in quotes from `at`, its opening quote. Returns the
  // position after its closing quote, or kNowhere where none follows.
  template <TagPolicy kPolicy>
  std::size_t AttributeValueQuoted(std::size_t at, AttributeState& state) {
    constexpr bool compact = kPolicy == TagPolicy::kWrite;
    const std::uint8_t quote = buf_[at];
    if constexpr (kPolicy == TagPolicy::kFind) {
      const std::size_t close = FindByte(at + 1, end_, quote);
      return close == end_ ? kNowhere : close + 1;
    }
    // A double-quoted value is read once for both its end and whether it
    // could do without its quotes.
    std::size_t close = at + 1;
    if (quote == '"' || best_) close = Find<kQuoteOrUnsafe>(close);
    const bool safe = close < end_ && buf_[close] == quote;
    if (!safe) {
      close = FindByte(close, end_, quote);
      if (close == end_) return kNowhere;
    }
    if constexpr (compact) {
      if (best_ && close == at + 1 && EndsBareValue(close + 1)) {
        // An empty value is what the name alone gives: the "=" goes too.
        --write_;
        state.bare_name = true;
        return close + 1;
      }
      if (safe && (best_ || !state.alt) && !xml_ && QuotesCanGo(at + 1, close)) {
        CopyRange(at + 1, close);
        state.bare_value = true;
      } else {
        CopyRange(at, close + 1);
      }
    }
    return close + 1;
  }

  // Attribute value (unquoted) state (13.2.5.38): a value without quotes
  // from `at`. Returns where it ends.
  template <bool compact>
  std::size_t AttributeValueUnquoted(std::size_t at, AttributeState& state) {
    const std::size_t end = Find<kEndsBareValue>(at);
    if constexpr (compact) CopyRange(at, end);
    state.bare_value = true;
    return end;
  }

  // Whether the double-quoted value from `value` to `close`, which holds no
  // byte that needs quotes, reads the same without them.
  bool QuotesCanGo(std::size_t value, std::size_t close) const {
    return value != close && EndsBareValue(close + 1);
  }

  // Whether the byte at `at` would end a value written without quotes
  // before it as the closing quote did: the next attribute needs no space.
  bool EndsBareValue(std::size_t at) const {
    if (at >= end_) return false;
    const std::uint8_t after = buf_[at];
    return kWhitespace[after] || after == '>' || after == '/';
  }

  // Whether an end tag for the element `name` (lower case) begins at `at`.
  bool EndTagAt(std::size_t at, std::string_view name) const {
    if (!TextAt(at, kEndTagOpen) || !FoldedTextAt(at + kEndTagOpen.size(), name)) return false;
    const std::size_t after = at + kEndTagOpen.size() + name.size();
    return after < end_ && kEndsTagName[buf_[after]];
  }

  // Protected elements.

  // Up to the next "<" (or the checkpoint), and what it begins.
  bool CopyToNextLess() {
    const std::size_t stop = std::min(checkpoint_ + 1, end_);
    const std::size_t less = FindByte(read_, stop, '<');
    CopyTo(less);
    return less < stop;
  }

  // The text of a raw text element, handed over whole: its end is found
  // first, reading only, and the text up to there is one span.
  void ScanRawText() {
    const std::string_view name(raw_name_.data(), raw_name_length_);
    const std::size_t end =
        raw_kind_ == RawKind::kScript ? ScriptDataEnd(read_, name) : RawTextEnd(read_, name);
    CopyTo(end);
    if (end < end_) mode_ = Mode::kText;  // the end tag is compacted as any other
  }

  // Where the end tag of the RAWTEXT or RCDATA element `name` (lower case)
  // begins from `at` on, or end_ (RAWTEXT and RCDATA states, 13.2.5.2 and
  // 13.2.5.3, with their end tag states).
  std::size_t RawTextEnd(std::size_t at, std::string_view name) const {
    for (;; ++at) {
      at = FindByte(at, end_, '<');
      if (at == end_ || EndTagAt(at, name)) return at;
    }
  }

  // Where the SCRIPT element's end tag begins from `at` on, or end_, as the
  // script data states read it (13.2.5.4 and 13.2.5.15 to 13.2.5.31): text
  // escapes with "<!--", then "<script" and "</script" inside it nest, and
  // only "-->" leads back out.
  std::size_t ScriptDataEnd(std::size_t at, std::string_view name) const {
    enum class State { kData, kEscaped, kDoubleEscaped };
    State state = State::kData;
    std::size_t comment_close = 0;  // the "-->" that ends the escape
    for (;;) {
      if (state == State::kData) {
        at = FindByte(at, end_, '<');
        if (at == end_) return end_;
      } else {
        if (comment_close < at) {
          const std::size_t found = View(at, end_).find(kCommentClose);
          comment_close = found == std::string_view::npos ? end_ : at + found;
        }
        const std::size_t less = FindByte(at, comment_close, '<');
        if (less == comment_close) {
          at = std::min(comment_close + kCommentClose.size(), end_);
          state = State::kData;
          continue;
        }
        at = less;
      }
      // At a "<".
      if (EndTagAt(at, name)) {
        if (state != State::kDoubleEscaped) return at;
        state = State::kEscaped;
        at += kEndTagOpen.size() + name.size();
        continue;
      }
      if (state == State::kData && TextAt(at, kCommentOpen)) {
        std::size_t after = at + kCommentOpen.size();
        while (after < end_ && buf_[after] == '-') ++after;
        if (after < end_ && buf_[after] == '>') {
          at = after + 1;  // "<!-->" escapes nothing
          continue;
        }
        state = State::kEscaped;
        at += kCommentOpen.size();
        continue;
      }
      if (state == State::kEscaped && FoldedTextAt(at + 1, name)) {
        const std::size_t after = at + 1 + name.size();
        if (after < end_ && kEndsTagName[buf_[after]]) {
          state = State::kDoubleEscaped;
          at = after;
          continue;
        }
      }
      ++at;
    }
  }

  // PRE and its like: everything is copied up to the end tag that closes the
  // outermost one, as a browser reads it: tags whole, so that no "</pre>" in
  // an attribute value counts, comments and the text of SCRIPT and its like
  // whole, and only the tags of the element that opened the mode nesting.
  void ScanKeptWhitespace() {
    if (buf_[read_] != '<') {
      const std::size_t from = write_;
      const bool references = best_ && AmpersandAhead(end_ - read_);
      const bool less = CopyToNextLess();
      if (references) ShortenReferencesWritten(from, !less);
      return;
    }
    const MarkupAt& markup = ReadMarkup(read_);
    switch (markup.kind) {
      case Markup::kText:
        CopyTo(read_ + 1);
        return;
      case Markup::kComment: {
        const Comment comment = ReadComment(read_);
        if (comment.kind == CommentKind::kUnterminated) {
          mode_ = Mode::kVerbatim;
        } else {
          CopyTo(comment.end);
        }
        return;
      }
      case Markup::kDoctype:
      case Markup::kBogusComment:
        CopyTo(After(read_, '>'));
        return;
      case Markup::kStartTag:
      case Markup::kEndTag:
        break;
    }
    const bool start = markup.kind == Markup::kStartTag;
    if (start && (markup.element.flags & kIsPlaintext)) {
      mode_ = Mode::kVerbatim;
      return;
    }
    const std::string_view kept(keep_name_.data(), keep_name_length_);
    if (markup.name_end - markup.name_begin == kept.size() &&
        FoldedTextAt(markup.name_begin, kept)) {
      if (start) {
        ++keep_depth_;
      } else if (--keep_depth_ == 0) {
        mode_ = Mode::kText;  // the end tag is compacted as any other
        return;
      }
    }
    // The name of a raw text element is taken first: copying may write over
    // the bytes it was read from.
    const bool raw = start && (markup.element.flags & kRawText);
    std::array<char, 16> raw_name{};
    std::size_t raw_length = 0;
    if (raw) {
      raw_length = std::min(markup.name_end - markup.name_begin, raw_name.size());
      for (std::size_t i = 0; i < raw_length; ++i) {
        raw_name[i] = static_cast<char>(Lower(buf_[markup.name_begin + i]));
      }
    }
    drop_slash_ = best_ && start && (markup.element.flags & kIsVoid) && foreign_depth_ == 0;
    CopyTag(markup);
    if (mode_ == Mode::kVerbatim) return;
    Opened(markup, start);
    if (!raw) return;
    // Its text is no markup up to its own end tag.
    const std::size_t end = RawTextEnd(read_, std::string_view(raw_name.data(), raw_length));
    if (end == end_) {
      mode_ = Mode::kVerbatim;
      return;
    }
    CopyTo(end);
  }

  // Progress.

  // The progress value is floor(S * pos / L), S being kProgressSteps, where
  // pos counts from 1 the position reached in the text being compacted and L
  // is its length. Rather than divide at every position, keep the value the
  // next step needs: it is reached when the deficit next * (L - pos) -
  // (S - next) * pos falls to 0 or below. Each byte the scan takes in lowers
  // the deficit by S at most, so no step can come before read_ passes the
  // checkpoint.
  std::int64_t StepDeficit() const {
    const auto scan_pos = static_cast<std::int64_t>(write_ + kProgressPad + 1);
    const auto rest = static_cast<std::int64_t>(total_ - read_ - 1);
    return next_step_ * rest - (kProgressSteps - next_step_) * scan_pos;
  }

  void Housekeeping() {
    std::int64_t deficit = StepDeficit();
    if (deficit <= 0) {
      const auto scan_pos = static_cast<std::int64_t>(write_ + kProgressPad + 1);
      const auto length = static_cast<std::int64_t>(write_ + total_ - read_ + kProgressPad);
      next_step_ = kProgressSteps * scan_pos / length + 1;
      ++blocks_;
      display_.DrawBlock(blocks_);
      deficit = StepDeficit();
    }
    const auto safe =
        static_cast<std::size_t>(std::max<std::int64_t>(deficit - 1, 0) / kProgressSteps);
    checkpoint_ = std::min(read_ + safe, end_ - 1);
  }

  const bool xml_;  // XML syntax: attribute values keep their quotes
  static constexpr bool best_ = kBest;
  const NamedElements names_;
  std::uint8_t* const buf_;
  const std::size_t total_;  // the length that progress is counted against
  const std::size_t end_;    // where the page ends and its tail begins
  std::size_t read_;
  std::size_t write_;
  // No comment whose body begins here or later ends: the scan looks ahead
  // at comments out of order, so this is a place, not a flag.
  mutable std::size_t comment_end_missing_ = static_cast<std::size_t>(-1);
  const std::size_t last_greater_end_;  // just after the file's last ">", or 0
  // The word HIDDEN first begins at hidden_word_ from hidden_word_from_ on.
  mutable std::size_t hidden_word_from_ = 1;
  mutable std::size_t hidden_word_ = 0;
  std::size_t markup_at_ = kNowhere;
  MarkupAt markup_{};

  Mode mode_ = Mode::kText;
  // Whitespace written now would touch the start of the file or a tag around
  // which no browser shows it.
  bool after_break_ = true;
  bool in_head_ = false;
  // Text other than whitespace was written since the last tag or comment
  // kept: the text node it began is still open.
  bool text_open_ = false;
  OpenFormatting open_formatting_;
  OpenBlocks open_blocks_;
  std::size_t foreign_depth_ = 0;  // SVG and MATH elements open
  std::size_t bounds_open_ = 0;    // BUTTON and SELECT elements open, or more
  bool template_seen_ = false;
  // The first "&" from where it was last looked for; looked for again once
  // read_ passes it.
  std::size_t ampersand_ = 0;
  // Optional tags written one right after the other, the last on top.
  std::vector<OptionalTag> optional_tags_;
  bool self_closed_ = false;  // the last tag read ended with "/>"
  bool drop_slash_ = false;   // the "/" of "/>" of the tag read goes

  // The protected element the scan is in.
  std::array<char, 16> raw_name_{};
  std::size_t raw_name_length_ = 0;
  RawKind raw_kind_ = RawKind::kText;
  std::size_t keep_depth_ = 0;
  std::array<char, 16> keep_name_{};  // of the element that keeps whitespace
  std::size_t keep_name_length_ = 0;

  std::int64_t next_step_ = 1;
  std::size_t checkpoint_ = 0;
  int blocks_ = 0;
  bool changed_ = false;  // a byte was written over with another
  ProgressDisplay& display_;
};

// XML where the first markup, after whitespace, byte-order marks and
// comments, is an XML declaration. Compacting takes only whitespace and
// comments away before it, so a second run finds the same.
Syntax SyntaxOfContent(std::string_view content) {
  for (;;) {
    if (!content.empty() && kWhitespace[static_cast<std::uint8_t>(content.front())]) {
      content.remove_prefix(1);
    } else if (content.starts_with("\xEF\xBB\xBF")) {
      content.remove_prefix(3);
    } else if (content.starts_with(kCommentOpen)) {
      const std::size_t end = std::min(content.find("-->", 2), content.find("--!>", 4));
      if (end == std::string_view::npos) break;
      content.remove_prefix(end + (content[end + 2] == '!' ? 4 : 3));
    } else {
      break;
    }
  }
  return content.starts_with("<?xml") ? Syntax::kXml : Syntax::kHtml;
}

ScanResult CompactPadded(char* page, std::size_t size, ProgressDisplay& display, Syntax syntax,
                         Level level) {
  if (syntax == Syntax::kByContent) syntax = SyntaxOfContent(std::string_view(page, size));
  if (level == Level::kBest && syntax == Syntax::kHtml) {
    return Scanner<true>(page, size, display, syntax).Run();
  }
  return Scanner<false>(page, size, display, syntax).Run();
}

}  // namespace

ScanResult Compact(PaddedPage& page, ProgressDisplay& display, Syntax syntax, Level level) {
  const ScanResult result = CompactPadded(page.Body(), page.Size(), display, syntax, level);
  page.Resize(result.length);
  return result;
}

ScanResult Compact(std::string& page, ProgressDisplay& display, Syntax syntax, Level level) {
  const std::size_t size = page.size();
  page.append(PaddedPage::kTail);
  const ScanResult result = CompactPadded(page.data(), size, display, syntax, level);
  page.resize(result.length);
  return result;
}

std::string CompactText(std::string_view content, ProgressDisplay& display, Level level) {
  std::string page;
  page.reserve(content.size() + PaddedPage::kTail.size());
  page.append(content);
  Compact(page, display, Syntax::kByContent, level);
  return page;
}

std::string CompactText(std::string_view content, Level level) {
  NoProgress none;
  return CompactText(content, none, level);
}

}  // namespace skarvel
