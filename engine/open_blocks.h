// Which block boxes a tag really opens or closes.
//
// A browser drops tags that do not fit where they stand: a table cell's
// tags outside any table, an end tag with no such element open, a second
// BODY or FORM. Such a tag makes no box, so the whitespace beside it is what
// it would be without it. This follows a browser's stack of open elements
// for the elements that make blocks and for those that bound the search of
// an end tag, with the ends a browser implies (an LI closing the LI before
// it, a cell closing the cell before it, an end tag closing what is open
// inside its element). Where it cannot follow, it answers so that the
// whitespace stays: a tag it is unsure of draws nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/elements.h"

namespace skarvel {

// What a tag does to the whitespace beside it.
enum class TagEffect : std::uint8_t {
  kInline,       // the whitespace beside it is text a reader sees
  kBreaks,       // a box begins or ends there: the whitespace beside it goes
  kTransparent,  // nothing is drawn: the whitespace either side is one run
};

class OpenBlocks {
 public:
  // `hidden`: the start tag has a HIDDEN attribute, or is a DIALOG. Most tags
  // are of inline elements, which the scan meets often: they are answered
  // here, the rest out of line.
  TagEffect StartTagEffect(const ElementInfo& element, bool hidden) const {
    if (!(element.flags & (kBreaksText | kDrawsNothing)) && hidden_ == 0) return TagEffect::kInline;
    return BlockStartEffect(element, hidden);
  }
  // `at_end`: only whitespace, comments and such end tags follow it in the file.
  TagEffect EndTagEffect(const ElementInfo& element, bool at_end) const {
    if (!(element.flags & (kBreaksText | kDrawsNothing)) && hidden_ == 0) return TagEffect::kInline;
    return BlockEndEffect(element, at_end);
  }

  void StartTag(const ElementInfo& element, bool hidden, bool self_closed) {
    if (element.block == BlockRole::kInline && body_started_ && !InForeign()) {
      if (fostered_inline_ > 0 || Fosters()) ++fostered_inline_;
      return;
    }
    fostered_inline_ = 0;
    BlockStart(element, hidden, self_closed);
  }
  void EndTag(const ElementInfo& element) {
    if (element.block != BlockRole::kInline) {
      fostered_inline_ = 0;
      BlockEnd(element);
    } else if (fostered_inline_ > 0) {
      --fostered_inline_;
    }
  }

  // The element on top of a browser's stack of open elements, of those this
  // follows, or none (id 0) where it cannot tell: nothing followed is open,
  // the nesting is too deep, an inline element moved out of a table is, or
  // a browser may have closed it already.
  struct Element {
    std::uint8_t id = 0;
    BlockRole role = BlockRole::kInline;
  };
  Element Current() const { return Below(0); }
  // The same for the element `depth` places below the top.
  Element Below(std::size_t depth) const {
    if (stack_.size() <= depth || unfollowed_ > 0 || fostered_inline_ > 0) return {};
    const Open& open = stack_[stack_.size() - 1 - depth];
    if (open.unsure) return {};
    return {open.id, open.role};
  }
  // Whether an inline element that a table moved out in front of it may be
  // open: what is written now goes into it, beside whatever else the table
  // moves out, before or after, so its whitespace may show.
  bool InFosteredInline() const { return fostered_inline_ > 0; }

  // Whether a browser drops the tag: it makes no element and ends none, so
  // the text on either side of it is one text node. Asked of tags this
  // follows; where unsure, the answer is that it is dropped.
  bool StartTagDropped(const ElementInfo& element) const;
  bool EndTagDropped(const ElementInfo& element) const;

  // Whether a browser acts on a table tag at all: a table part's start tag
  // outside any table, or a table tag's end tag with no such element open in
  // its table, is dropped.
  bool TableTagCounts(const ElementInfo& element, bool start) const {
    if (element.table == TableRole::kNone || element.table == TableRole::kMarker) return true;
    return TableTagAt(element, start);
  }

  // Text other than whitespace ends HEAD, whatever follows.
  void TextWritten() { body_started_ = true; }

  bool BodyStarted() const { return body_started_; }

  // Whether text written now would be moved out of a table, in front of it:
  // the whitespace around it then is text beside whatever precedes the table.
  bool Fosters() const {
    if (stack_.empty() || hidden_ > 0) return false;
    const BlockRole top = stack_.back().role;
    return top == BlockRole::kTable || top == BlockRole::kRowGroup || top == BlockRole::kRow;
  }

 private:
  struct Open {
    std::uint8_t id;
    BlockRole role;
    bool hidden;
    bool unsure;  // a browser may have closed it already
  };
  // Deeper nesting than this is not followed, and from there on every tag
  // that would close or open a block is taken as one that draws nothing.
  static constexpr std::size_t kDeepest = 1024;

  enum class Scope { kDefault, kListItem, kTable };

  // Where in the stack the nearest open element that `matches` accepts is,
  // looking down from the top as far as the scope reaches; npos if none.
  template <typename Matches>
  std::size_t Find(Matches matches, Scope scope) const;
  std::size_t FindTable() const;
  TagEffect BlockStartEffect(const ElementInfo& element, bool hidden) const;
  TagEffect BlockEndEffect(const ElementInfo& element, bool at_end) const;
  void BlockStart(const ElementInfo& element, bool hidden, bool self_closed);
  void BlockEnd(const ElementInfo& element);
  bool TableTagAt(const ElementInfo& element, bool start) const;
  bool InTableMode() const;
  bool InForeign() const { return !stack_.empty() && stack_.back().role == BlockRole::kForeign; }
  // The tag's element as it would end, or npos when the tag closes nothing.
  std::size_t Closes(const ElementInfo& element) const;
  std::size_t FindClosed(const ElementInfo& element) const;

  void Push(const ElementInfo& element, bool hidden);
  void PopTo(std::size_t at);  // pops the element at `at` and all above it
  void PopAbove(std::size_t at);

  std::vector<Open> stack_;
  std::size_t hidden_ = 0;      // hidden elements open: inside one, no tag is drawn
  std::size_t paragraphs_ = 0;  // P elements on the stack
  std::size_t unfollowed_ = 0;
  bool body_started_ = false;
  bool form_open_ = false;
  // Inline start tags since one was moved out of a table, less their end
  // tags; a block or table tag clears the browser's stack back to the table.
  std::size_t fostered_inline_ = 0;
  // The last answer of Closes, for the element of id closes_for_, kept until
  // the stack or the form changes.
  static constexpr std::uint16_t kNoElement = 0xFFFF;
  mutable std::uint16_t closes_for_ = kNoElement;
  mutable std::size_t closes_ = 0;
};

}  // namespace skarvel
