// Tags the HTML standard lets a page leave out, at the best level.
// Part of the scanner: included by engine/scanner.cc alone.
#pragma once

#include "engine/html/scanner_class.h"

namespace skarvel::html {

// Whether the element's start or end tag is of a kind that may go.
template <bool kBest>
inline bool Scanner<kBest>::MayBeOptional(const ElementInfo& element, bool start) const {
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
template <bool kBest>
inline bool Scanner<kBest>::MayLeaveOutEnd(const MarkupAt& tag, OpenBlocks::Element current,
                                           OpenBlocks::Element below, bool was_in_head) const {
  if (tree_.foreign_depth > 0 || tree_.bounds_open > 0 || tree_.open_formatting.Any() ||
      tree_.template_seen) {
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
template <bool kBest>
inline bool Scanner<kBest>::MayLeaveOutStart(const MarkupAt& tag, std::size_t written,
                                             bool before_body) const {
  if (tree_.foreign_depth > 0 || write_ - written != tag.name_end - tag.name_begin + 2)
    return false;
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
template <bool kBest>
inline bool Scanner<kBest>::LeaveOutImplied(const MarkupAt& next) {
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
template <bool kBest>
inline bool Scanner<kBest>::Implies(const MarkupAt& next, const OptionalTag& end) const {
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
template <bool kBest>
inline bool Scanner<kBest>::ParagraphEndsWith(BlockRole role) {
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

}  // namespace skarvel::html
