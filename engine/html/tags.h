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
      if (comment.kind == CommentKind::kRemovable &&
          (!spacing_.text_open || NoTextAfter(comment.end)) &&
          !ByteOrderMarkAfter(read_ == 0, comment.end)) {
        read_ = comment.end;  // whatever stood around it now meets
      } else if (comment.kind != CommentKind::kUnterminated) {
        CopyTo(comment.end);
        spacing_.after_break = spacing_.text_open = false;
      } else {
        where_.mode = Mode::kVerbatim;  // it hides the rest of the file from a browser
      }
      return;
    }
    case Markup::kDoctype:
      if (markup.effect == TagEffect::kBreaks) spacing_.after_break = true;
      CopyTo(After(read_, '>'));
      if (!markup.dropped) spacing_.text_open = false;
      return;
    case Markup::kBogusComment:
      // A CDATA section is text in XML and in SVG and MathML; elsewhere
      // it is a comment to a browser, which ends at the first ">".
      if ((xml_ || tree_.foreign_depth > 0) && TextAt(read_, "<![CDATA[")) {
        const std::size_t close = View(read_, end_).find(kCdataClose);
        if (close == std::string_view::npos) {
          where_.mode = Mode::kVerbatim;  // an unended section runs to the end of the file
          return;
        }
        CopyTo(read_ + close + kCdataClose.size());
        TextWritten();
        return;
      }
      CopyTo(After(read_, '>'));
      if (!markup.dropped) spacing_.text_open = false;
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
    where_.mode = Mode::kVerbatim;
    return;
  }
  if (TagReachesStyleText(tag)) {
    where_.mode = Mode::kVerbatim;
    return;
  }
  const bool start = tag.kind == Markup::kStartTag;
  const bool left_out = best_ && LeaveOutImplied(tag);
  const std::size_t written = write_;
  // What is open before the tag, where the tag may be one that goes.
  const bool optional = best_ && MayBeOptional(tag.element, start);
  const OpenBlocks::Element current =
      optional ? tree_.open_blocks.Current() : OpenBlocks::Element{};
  const OpenBlocks::Element below = optional ? tree_.open_blocks.Below(1) : OpenBlocks::Element{};
  if (!tag.dropped) spacing_.text_open = false;
  const std::uint16_t protects = kRawText | kKeepsWhitespace | kIsPlaintext;
  // A void element's "/" means nothing to a browser, but in foreign content.
  last_tag_.drop_slash =
      best_ && start && (tag.element.flags & kIsVoid) && tree_.foreign_depth == 0;
  // Taken before the tag is written over, as Protect takes its name.
  const ElementName styled_keep =
      start && tag.keeps_whitespace
          ? ElementName(buf_ + tag.name_begin, tag.name_end - tag.name_begin)
          : ElementName();
  const bool styled_keeps = start && tag.keeps_whitespace;
  const bool inline_by_attributes = start && tag.inline_by_attributes;
  if (start && (tag.element.flags & protects)) {
    // The start tag of a protected element is copied as it is, but at the
    // best level. The name is taken first: copying may write over the
    // bytes it was read from.
    Protect(tag);
    CopyTag(tag);
    if (where_.mode == Mode::kVerbatim) return;
  } else {
    CopyTo(tag.name_end);
    read_ = ReadTag<TagPolicy::kWrite>(tag.name_end).next;
    if (where_.mode == Mode::kVerbatim) return;
  }
  if (tag.effect != TagEffect::kTransparent)
    spacing_.after_break = tag.effect == TagEffect::kBreaks;
  const bool was_in_head = tree_.in_head;
  const bool before_body = !tree_.open_blocks.BodyStarted();
  Opened(tag, start);
  if (start && !(tag.element.flags & kIsVoid) && !last_tag_.self_closed) {
    tree_.styled.Start(tag.element.id, inline_by_attributes);
  } else if (!start) {
    tree_.styled.End(tag.element.id);
  }
  if (styled_keeps && !last_tag_.self_closed) {
    // Its whitespace may show: kept as PRE's is, to its end tag.
    where_.mode = Mode::kKeepWhitespace;
    where_.keep_depth = 1;
    where_.keep_name = styled_keep;
  }
  // Not after a space (or the line break written for one): the space was
  // kept for what this tag does, and next to another tag a second run
  // might take it away.
  const bool spaced = written > 0 && (buf_[written - 1] == ' ' || buf_[written - 1] == '\n');
  if (optional && !spaced &&
      (start ? MayLeaveOutStart(tag, written, before_body)
             : MayLeaveOutEnd(tag, current, below, was_in_head))) {
    optional_tags_.push_back({written,
                              write_,
                              start,
                              {tag.element.id, tag.element.block},
                              start ? OpenBlocks::Element{} : tree_.open_blocks.Current(),
                              left_out});
  }
  // A browser parses a TEMPLATE's content apart from the page, but not
  // every HTML5 parser does, and tools read pages too: from the first
  // one on, end tags stay.
  if (tag.element.block == BlockRole::kTemplate) tree_.template_seen = true;
  if (tag.element.flags & kBoundsImpliedEnds) {
    if (start && !last_tag_.self_closed) {
      ++tree_.bounds_open;
    } else if (!start && tree_.bounds_open > 0) {
      --tree_.bounds_open;
    }
  }
  if (tag.element.flags & kIsForeign) {
    if (start && !last_tag_.self_closed) {
      ++tree_.foreign_depth;
    } else if (!start && tree_.foreign_depth > 0) {
      --tree_.foreign_depth;
    }
  }
  if (tag.element.flags & kIsHead) {
    tree_.in_head = start && tag.effect == TagEffect::kBreaks;  // not a HEAD that is dropped
  } else if (!(tag.element.flags & kBelongsInHead)) {
    tree_.in_head = false;
  }
}

// Copies a tag inside an element whose content is kept as it is: the tag
// as it stands, or compacted at the best level, since whitespace inside a
// tag is never text.
template <bool kBest>
inline void Scanner<kBest>::CopyTag(const MarkupAt& tag) {
  if (best_ && !TagReachesStyleText(tag)) {
    CopyTo(tag.name_end);
    read_ = ReadTag<TagPolicy::kWrite>(tag.name_end).next;
  } else {
    CopyTo(ReadTag<TagPolicy::kCopy>(tag.name_end).next);
  }
}

// Where the first of what the page's quick look took for STYLE elements'
// text begins from `at` on, or kNowhere.
template <bool kBest>
inline std::size_t Scanner<kBest>::StyleTextFrom(std::size_t at) const {
  const auto& texts = index_.sources.style_texts;
  for (std::size_t i = style_text_; i < texts.size(); ++i) {
    const auto from =
        static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(texts[i].data()) - buf_);
    if (from >= at) return from;
  }
  return kNowhere;
}

// Whether the tag `tag` reaches into what the page's quick look took for a
// STYLE element: a "<style" in one of its attribute names or values, or a
// STYLE tag whose first ">" is in a value, so that the look took text for
// CSS that begins inside the tag. Compacting the tag would change what the
// look finds there, and a second run would find other CSS; the rest of the
// page is copied as it is, as where the scan finds itself inside such text;
// inside an element copied as it is, the tag is.
template <bool kBest>
inline bool Scanner<kBest>::TagReachesStyleText(const MarkupAt& tag) {
  const std::size_t from = StyleTextFrom(read_ + 1);
  if (from == kNowhere) return false;
  bool may_go_on = false;
  const std::size_t close = FirstGreater(tag.name_end, may_go_on);
  if (close >= from) return false;
  // The STYLE tag the text follows, read as the look read it.
  const bool own = close + 1 == from && tag.kind == Markup::kStartTag &&
                   tag.name_end - tag.name_begin == 5 && FoldedTextAt(tag.name_begin, "style");
  if (close + 1 == from && !own) return true;  // the look's STYLE tag is inside this one
  // A tag ends at its first ">" unless that is in a value.
  if (!may_go_on) return false;
  const std::size_t tag_end = ReadTag<TagPolicy::kFind>(tag.name_end).next;
  return own ? tag_end > from : tag_end >= from;
}

// Follows what the tag just read opens and closes.
template <bool kBest>
inline void Scanner<kBest>::Opened(const MarkupAt& tag, bool start) {
  ElementInfo element = tag.element;
  // A dropped table tag puts no marker among the formatting elements.
  if (!tree_.open_blocks.TableTagCounts(element, start)) element.table = TableRole::kNone;
  if (start) {
    tree_.open_formatting.StartTag(element);
    tree_.open_blocks.StartTag(element, tag.hidden, last_tag_.self_closed);
  } else {
    tree_.open_formatting.EndTag(element);
    tree_.open_blocks.EndTag(element);
  }
  ahead_.markup_at = kNowhere;  // what the next tag does may have changed
}

template <bool kBest>
inline void Scanner<kBest>::Protect(const MarkupAt& tag) {
  if (tag.element.flags & kIsPlaintext) {
    where_.mode = Mode::kVerbatim;
  } else if (tag.element.flags & kKeepsWhitespace) {
    where_.mode = Mode::kKeepWhitespace;
    where_.keep_depth = 1;
    where_.keep_name = ElementName(buf_ + tag.name_begin, tag.name_end - tag.name_begin);
  } else {
    where_.mode = Mode::kRawText;
    where_.raw_name = ElementName(buf_ + tag.name_begin, tag.name_end - tag.name_begin);
    where_.raw_kind = (tag.element.flags & kIsScript) ? RawKind::kScript : RawKind::kText;
    where_.minify_css = best_ && StyleHoldsCss(tag);
    where_.minify_json = best_ && ScriptHoldsJson(tag);
    where_.minify_script = best_ && ScriptHoldsJavaScript(tag, where_.module);
  }
}

// Whether the SCRIPT start tag `tag` opens a classic script or a module
// that the scan may make smaller: no TYPE, an empty one or a JavaScript
// MIME type (or "module"), any case, whitespace around it; no LANGUAGE but
// "javascript" where TYPE is missing; no SRC; in an HTML page outside SVG
// and MathML. Read before the tag is written over.
template <bool kBest>
inline bool Scanner<kBest>::ScriptHoldsJavaScript(const MarkupAt& tag, bool& module) {
  module = false;
  if (xml_ || tree_.foreign_depth > 0 || !(tag.element.flags & kIsScript) ||
      tag.name_end - tag.name_begin != 6 || !FoldedTextAt(tag.name_begin, "script")) {
    return false;
  }
  const TagRead read = ReadTag<TagPolicy::kFind>(tag.name_end);
  if (read.src) return false;
  const auto trimmed = [&](ValueSpan value, std::size_t& begin, std::size_t& end) {
    begin = value.begin;
    end = value.end;
    while (begin < end && kWhitespace[buf_[begin]]) ++begin;
    while (end > begin && kWhitespace[buf_[end - 1]]) --end;
  };
  std::size_t begin = 0, end = 0;
  if (read.type_value.begin == kNowhere) {
    if (read.language_value.begin == kNowhere) return true;
    trimmed(read.language_value, begin, end);
    return end == begin || (end - begin == 10 && FoldedTextAt(begin, "javascript"));
  }
  trimmed(read.type_value, begin, end);
  if (end == begin) return true;
  const auto is = [&](std::string_view type) {
    return end - begin == type.size() && FoldedTextAt(begin, type);
  };
  if (is("module")) {
    module = true;
    return true;
  }
  for (const std::string_view type :
       {"application/ecmascript", "application/javascript", "application/x-ecmascript",
        "application/x-javascript", "text/ecmascript", "text/javascript", "text/javascript1.0",
        "text/javascript1.1", "text/javascript1.2", "text/javascript1.3", "text/javascript1.4",
        "text/javascript1.5", "text/jscript", "text/livescript", "text/x-ecmascript",
        "text/x-javascript"}) {
    if (is(type)) return true;
  }
  return false;
}

// Whether the SCRIPT start tag `tag` opens JSON that the scan may make
// smaller: a data block or import map of a JSON type (application/json,
// application/ld+json and any "+json", importmap, speculationrules; any
// case, whitespace around it), without SRC, in an HTML page outside SVG
// and MathML. Read before the tag is written over.
template <bool kBest>
inline bool Scanner<kBest>::ScriptHoldsJson(const MarkupAt& tag) {
  if (xml_ || tree_.foreign_depth > 0 || !(tag.element.flags & kIsScript) ||
      tag.name_end - tag.name_begin != 6 || !FoldedTextAt(tag.name_begin, "script")) {
    return false;
  }
  const TagRead read = ReadTag<TagPolicy::kFind>(tag.name_end);
  if (read.src || read.type_value.begin == kNowhere) return false;
  std::size_t begin = read.type_value.begin, end = read.type_value.end;
  while (begin < end && kWhitespace[buf_[begin]]) ++begin;
  while (end > begin && kWhitespace[buf_[end - 1]]) --end;
  const auto is = [&](std::string_view type) {
    return end - begin == type.size() && FoldedTextAt(begin, type);
  };
  return is("application/json") || is("importmap") || is("speculationrules") ||
         (end - begin > 5 && FoldedTextAt(end - 5, "+json"));
}

// Whether the STYLE start tag `tag` opens CSS that the scan may make
// smaller: in an HTML page, outside SVG and MathML, with no TYPE or the
// empty one or "text/css" (any case), as a browser applies it. Read before
// the tag is written over.
template <bool kBest>
inline bool Scanner<kBest>::StyleHoldsCss(const MarkupAt& tag) {
  if (xml_ || tree_.foreign_depth > 0 || tag.name_end - tag.name_begin != 5 ||
      !FoldedTextAt(tag.name_begin, "style")) {
    return false;
  }
  const TagRead read = ReadTag<TagPolicy::kFind>(tag.name_end);
  if (read.type_value.begin == kNowhere) return true;
  const std::size_t length = read.type_value.end - read.type_value.begin;
  return length == 0 || (length == 8 && FoldedTextAt(read.type_value.begin, "text/css"));
}

}  // namespace skarvel::html
