// Tags and comments as the scan meets them, and what they open and close.
// Part of the scanner: included by engine/scanner.cc alone.
#pragma once

#include "engine/html/scanner_class.h"

namespace skarvel::html {

template <bool kBest>
inline void Scanner<kBest>::ScanMarkup() {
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

template <bool kBest>
inline void Scanner<kBest>::ScanTag(const MarkupAt& tag) {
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

// Copies a tag inside an element whose content is kept as it is: the tag
// as it stands, or compacted at the best level, since whitespace inside a
// tag is never text.
template <bool kBest>
inline void Scanner<kBest>::CopyTag(const MarkupAt& tag) {
  if (best_) {
    CopyTo(tag.name_end);
    read_ = ReadTag<TagPolicy::kWrite>(tag.name_end).next;
  } else {
    CopyTo(ReadTag<TagPolicy::kCopy>(tag.name_end).next);
  }
}

// Follows what the tag just read opens and closes.
template <bool kBest>
inline void Scanner<kBest>::Opened(const MarkupAt& tag, bool start) {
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

template <bool kBest>
inline void Scanner<kBest>::Protect(const MarkupAt& tag) {
  if (tag.element.flags & kIsPlaintext) {
    mode_ = Mode::kVerbatim;
  } else if (tag.element.flags & kKeepsWhitespace) {
    mode_ = Mode::kKeepWhitespace;
    keep_depth_ = 1;
    keep_name_ = ElementName(buf_ + tag.name_begin, tag.name_end - tag.name_begin);
  } else {
    mode_ = Mode::kRawText;
    raw_name_ = ElementName(buf_ + tag.name_begin, tag.name_end - tag.name_begin);
    raw_kind_ = (tag.element.flags & kIsScript) ? RawKind::kScript : RawKind::kText;
  }
}

}  // namespace skarvel::html
