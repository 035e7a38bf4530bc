// The scanner: one left-to-right pass over a page that compacts it in place.
// Its parts are defined in the other headers of this folder, all included
// by engine/scanner.cc into one translation unit, so that the compiler
// inlines across them as it did when they were one file.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cstdint>
#include <cstring>
#include "engine/css/whitespace_style.h"
#include "engine/elements.h"
#include "engine/html/element_style.h"
#include "engine/html/html_bytes.h"
#include "engine/html/style_sources.h"
#include "engine/html/styled_elements.h"
#include "engine/html/text_run.h"
#include "engine/open_blocks.h"
#include "engine/open_formatting.h"
#include "engine/progress.h"
#include "engine/references.h"
#include "engine/scanner.h"

namespace skarvel::html {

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
  // The page's CSS, by the tag's CLASS, ID or STYLE attribute, may make
  // the element inline-level: its end tag keeps the whitespace beside it too.
  bool inline_by_attributes = false;
  // The page's CSS may make the element keep its whitespace.
  bool keeps_whitespace = false;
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

// Which comments SkipSpacesAndComments passes over.
enum class CommentsSkipped {
  kAll,
  kRemovable,  // it stops at a comment that stays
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

// An element's name in lower case, its first 16 bytes at most: taken from
// a tag before copying the tag may write over the bytes it was read from.
class ElementName {
 public:
  ElementName() = default;
  ElementName(const std::uint8_t* name, std::size_t length) : length_(std::min(length, kLongest)) {
    for (std::size_t i = 0; i < length_; ++i) bytes_[i] = static_cast<char>(Lower(name[i]));
  }

  std::string_view View() const { return {bytes_.data(), length_}; }

 private:
  static constexpr std::size_t kLongest = 16;
  std::array<char, kLongest> bytes_{};
  std::size_t length_ = 0;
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
  Scanner(char* page, std::size_t size, ProgressDisplay& display, Syntax syntax,
          const PageIndex& index, const ElementStyle& style)
      : xml_(syntax == Syntax::kXml),
        buf_(reinterpret_cast<std::uint8_t*>(page)),
        total_(size + kProgressPad),
        end_(size),
        read_(0),
        write_(0),
        last_greater_end_(LastGreaterEnd()),
        index_(index),
        style_(style),
        words_{WordCursor(index.hidden), WordCursor(index.style), WordCursor(index.class_name),
               WordCursor(index.id)},
        display_(display) {}

  ScanResult Run();

 private:
  // The pass (scan_pass.h).
  std::size_t LastGreaterEnd() const;
  void CheckStyleText();
  bool NothingShownFrom(std::size_t at);

  // Reading and writing in place (cursor.h).
  void Put(std::uint8_t c);
  void CopyRange(std::size_t from, std::size_t to);
  void CopyTo(std::size_t to);
  template <const ByteClass& kClass>
  std::size_t Skip(std::size_t at) const;
  std::size_t SkipSpaces(std::size_t at) const;
  bool TextAt(std::size_t at, std::string_view text) const;
  bool FoldedTextAt(std::size_t at, std::string_view lower_text) const;
  std::size_t FindByte(std::size_t from, std::size_t to, std::uint8_t c) const;
  std::size_t FindLastByte(std::size_t from, std::size_t to, std::uint8_t c) const;
  std::size_t After(std::size_t at, std::uint8_t c) const;
  template <const ByteClass& kClass>
  std::size_t Find(std::size_t at) const;
  std::string_view View(std::size_t from, std::size_t to) const;
  template <typename Span>
  std::string_view ValueOf(const Span& span) const {
    return span.begin == kNowhere ? std::string_view() : View(span.begin, span.end);
  }

  // What a "<" begins (markup_reader.h).
  const MarkupAt& ReadMarkup(std::size_t at);
  void ReadMarkupAt(std::size_t at, MarkupAt& markup);
  bool WordInTag(std::size_t at, WordCursor& words);
  bool QuoteMayOpenValue(std::size_t at, std::size_t close, std::uint8_t quote) const;
  std::size_t FirstGreater(std::size_t name_end, bool& may_go_on);
  void StyleStartTag(MarkupAt& markup, std::size_t name_end);
  bool StyledInline(const ElementInfo& element) const;
  bool TableContentAt(std::size_t at) const;
  Comment ReadComment(std::size_t at) const;
  bool HoldsStyleTag(std::size_t at, std::size_t end) const;
  template <CommentsSkipped kWhich>
  std::size_t SkipSpacesAndComments(std::size_t at) const;
  bool EndTagAt(std::size_t at, std::string_view name) const;

  // Running text (running_text.h).
  void ScanText();
  bool AmpersandAhead(std::size_t count);
  void ShortenReferencesWritten(std::size_t from, bool cut);
  void TextWritten();
  bool ByteOrderMarkAfter(bool file_start, std::size_t at) const;

  // Whitespace (whitespace.h).
  void ScanWhitespace();
  bool LineBreakStays(std::size_t run, std::size_t at) const;
  bool ReferenceBeyondAsciiEndsAt(std::size_t end) const;
  bool NoTextAfter(std::size_t at);
  // In HEAD, where whitespace between tags goes, unless the page's CSS
  // may lay out any element, HEAD's own included.
  bool InHeadUnstyled() const { return tree_.in_head && !style_.EveryElementInline(); }

  // Tags and comments (tags.h).
  void ScanMarkup();
  void ScanTag(const MarkupAt& tag);
  void CopyTag(const MarkupAt& tag);
  bool TagReachesStyleText(const MarkupAt& tag);
  std::size_t StyleTextFrom(std::size_t at) const;
  void Opened(const MarkupAt& tag, bool start);
  void Protect(const MarkupAt& tag);

  // Optional tags, at the best level (optional_tags.h).
  bool MayBeOptional(const ElementInfo& element, bool start) const;
  bool MayLeaveOutEnd(const MarkupAt& tag, OpenBlocks::Element current, OpenBlocks::Element below,
                      bool was_in_head) const;
  bool MayLeaveOutStart(const MarkupAt& tag, std::size_t written, bool before_body) const;
  bool LeaveOutImplied(const MarkupAt& next);
  bool Implies(const MarkupAt& next, const OptionalTag& end) const;
  static bool ParagraphEndsWith(BlockRole role);

  // A tag's attributes (tag_reader.h).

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

  // Where an attribute's value is, if the tag has the attribute.
  struct ValueSpan {
    std::size_t begin = kNowhere;
    std::size_t end = kNowhere;
  };

  // What reading a tag found.
  struct TagRead {
    // After the tag's ">"; or, for a tag the file ends in, where the rest of
    // the file is copied as it is from.
    std::size_t next = 0;
    std::size_t close = 0;  // where the tag's ">" is, as far as it was read
    bool hidden = false;    // a HIDDEN attribute, as far as it was read
    // With kFind: the attributes the page's CSS may ask about.
    ValueSpan class_value;
    ValueSpan id_value;
    ValueSpan style_value;
    ValueSpan type_value;      // and the TYPE of a STYLE or SCRIPT element
    ValueSpan language_value;  // and the LANGUAGE of a SCRIPT
    bool src = false;          // a SRC attribute, as far as it was read
  };

  template <TagPolicy kPolicy>
  TagRead ReadTag(std::size_t at);
  std::size_t BeforeAttributeName(std::size_t at) const;
  template <bool compact>
  std::size_t SelfClosingStartTag(std::size_t at, AttributeState& state);
  template <bool compact>
  std::size_t AttributeName(std::size_t name, bool had_space, AttributeState& state);
  template <bool compact>
  std::size_t BeforeAttributeValue(std::size_t equals, AttributeState& state);
  template <TagPolicy kPolicy>
  std::size_t AttributeValueQuoted(std::size_t at, AttributeState& state);
  template <bool compact>
  std::size_t AttributeValueUnquoted(std::size_t at, AttributeState& state);
  bool QuotesCanGo(std::size_t value, std::size_t close) const;
  bool EndsBareValue(std::size_t at) const;

  // Raw text elements (raw_text.h).
  bool CopyToNextLess();
  void ScanRawText();
  bool StyleHoldsCss(const MarkupAt& tag);
  bool ScriptHoldsJson(const MarkupAt& tag);
  bool ScriptHoldsJavaScript(const MarkupAt& tag, bool& module);
  void MinifyScriptText(std::size_t end);
  void MinifyStyleText(std::size_t end);
  void MinifyScriptJson(std::size_t end);
  void WriteSmaller(std::string_view smaller, std::size_t end);
  std::size_t RawTextEnd(std::size_t at, std::string_view name) const;
  std::size_t ScriptDataEnd(std::size_t at, std::string_view name) const;

  // Elements that keep whitespace (kept_whitespace.h).
  void ScanKeptWhitespace();

  // Progress (scan_progress.h).
  std::int64_t StepDeficit() const;
  void Housekeeping();

  // What looking ahead found, kept so that no place is looked at twice.
  struct Lookahead {
    // No comment whose body begins here or later ends: the scan looks ahead
    // at comments out of order, so this is a place, not a flag.
    std::size_t comment_end_missing = kNowhere;
    // What the "<" at markup_at begins.
    std::size_t markup_at = kNowhere;
    MarkupAt markup{};
    // The first "&" from where it was last looked for; looked for again once
    // read_ passes it.
    std::size_t ampersand = 0;
    // The tag whose attributes begin at tag_at: its first ">", and whether
    // that may be inside a value. Asked about several times for one tag.
    std::size_t tag_at = kNowhere;
    std::size_t tag_close = 0;
    bool tag_may_go_on = false;
  };

  // What a browser would have open at the read position.
  struct Tree {
    bool in_head = false;
    OpenFormatting open_formatting;
    OpenBlocks open_blocks;
    std::size_t foreign_depth = 0;  // SVG and MATH elements open
    std::size_t bounds_open = 0;    // BUTTON and SELECT elements open, or more
    bool template_seen = false;
    StyledElements styled;
  };

  // What decides whether whitespace written now shows.
  struct Spacing {
    // It would touch the start of the file or a tag around which no browser
    // shows it.
    bool after_break = true;
    // Text other than whitespace was written since the last tag or comment
    // kept: the text node it began is still open.
    bool text_open = false;
  };

  // How the tag read last ended.
  struct LastTag {
    bool self_closed = false;  // with "/>"
    bool drop_slash = false;   // and the "/" goes
  };

  // Where the scan is, and the protected element it is in.
  struct Where {
    Mode mode = Mode::kText;
    ElementName raw_name;
    RawKind raw_kind = RawKind::kText;
    bool minify_css = false;     // the raw text is a STYLE element's CSS, made smaller
    bool minify_json = false;    // or a SCRIPT element's JSON
    bool minify_script = false;  // or its JavaScript,
    bool module = false;         // a module's
    std::size_t keep_depth = 0;
    ElementName keep_name;  // of the element that keeps whitespace
  };

  // Where the words that attributes are named by stand next, as the scan
  // moves on.
  struct WordsAhead {
    WordCursor hidden;
    WordCursor style;
    WordCursor class_name;
    WordCursor id;
  };

  struct ProgressState {
    std::int64_t next_step = 1;
    std::size_t checkpoint = 0;
    int blocks = 0;
  };

  const bool xml_;  // XML syntax: attribute values keep their quotes
  static constexpr bool best_ = kBest;
  const NamedElements names_;
  std::uint8_t* const buf_;
  const std::size_t total_;  // the length that progress is counted against
  const std::size_t end_;    // where the page ends and its tail begins
  std::size_t read_;
  std::size_t write_;
  const std::size_t last_greater_end_;  // just after the file's last ">", or 0
  const PageIndex& index_;              // where words that attributes are named by stand
  const ElementStyle& style_;           // what the page's CSS does to its elements
  WordsAhead words_;
  mutable Lookahead ahead_;
  Tree tree_;
  Spacing spacing_;
  LastTag last_tag_;
  Where where_;
  // Optional tags written one right after the other, the last on top; at the
  // best level only.
  std::vector<OptionalTag> optional_tags_;
  ProgressState progress_;
  // The STYLE text of the page's index that the scan is at or before, and
  // where it is next looked at.
  std::size_t style_text_ = 0;
  std::size_t next_style_check_ = 0;
  bool changed_ = false;  // a byte was written over with another
  ProgressDisplay& display_;
};

}  // namespace skarvel::html
