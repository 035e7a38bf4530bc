// What a "<" begins, read without writing: tags, comments, end tags.
// Part of the scanner: included by engine/scanner.cc alone.
#pragma once

#include "engine/html/scanner_class.h"

namespace skarvel::html {

// What the "<" at `at` begins; the last answer is kept, since the scan
// often asks twice: once to decide the whitespace before it.
template <bool kBest>
inline const MarkupAt& Scanner<kBest>::ReadMarkup(std::size_t at) {
  if (ahead_.markup_at != at) {
    ReadMarkupAt(at, ahead_.markup);
    ahead_.markup_at = at;
  }
  return ahead_.markup;
}

// Fills in `markup` field by field: a whole answer built apart and copied
// in would be read back before its parts reach memory, which stalls.
template <bool kBest>
inline void Scanner<kBest>::ReadMarkupAt(std::size_t at, MarkupAt& markup) {
  markup.kind = Markup::kBogusComment;
  markup.effect = TagEffect::kInline;
  markup.hidden = markup.moves_content = markup.dropped = false;
  markup.inline_by_attributes = markup.keeps_whitespace = false;
  // Tag open state (13.2.5.6).
  const std::uint8_t next = at + 1 < end_ ? buf_[at + 1] : 0;
  std::size_t name = 0;
  if (IsLetter(next)) {
    markup.kind = Markup::kStartTag;
    name = at + 1;
  } else if (next == '/') {
    // End tag open state (13.2.5.7). "</" and no letter: a browser hides it
    // up to the next ">", as a bogus comment (13.2.5.41), or as nothing at
    // all where the ">" comes at once.
    if (at + 2 >= end_ || !IsLetter(buf_[at + 2])) {
      markup.dropped = at + 2 < end_ && buf_[at + 2] == '>';
      return;
    }
    markup.kind = Markup::kEndTag;
    name = at + 2;
  } else if (next == '!') {
    // Markup declaration open state (13.2.5.42); anything but a comment or
    // a DOCTYPE is a bogus comment (13.2.5.41) to the next ">".
    if (TextAt(at, kCommentOpen)) {
      markup.kind = Markup::kComment;
    } else if (FoldedTextAt(at, "<!doctype")) {
      // Only the first thing in a page is a DOCTYPE; later ones are dropped.
      markup.kind = Markup::kDoctype;
      markup.dropped = tree_.open_blocks.BodyStarted();
      markup.effect = markup.dropped ? TagEffect::kTransparent : TagEffect::kBreaks;
    }
    return;
  } else {
    // "<?" is a bogus comment (13.2.5.41); anything else, text.
    if (next != '?') markup.kind = Markup::kText;
    return;
  }
  // Tag name state (13.2.5.8).
  const std::size_t name_end = Find<kEndsTagName>(name + 1);
  markup.name_begin = name;
  markup.name_end = name_end;
  markup.element = ElementInfoAt(buf_ + name, name_end - name);
  if (markup.kind == Markup::kEndTag) {
    const bool last =
        markup.element.block == BlockRole::kBody ||
        (markup.element.block == BlockRole::kDocument && !(markup.element.flags & kIsHead));
    markup.effect = tree_.open_blocks.EndTagEffect(
        markup.element, last && NothingShownFrom(ReadTag<TagPolicy::kFind>(name_end).close + 1));
    if (markup.effect == TagEffect::kBreaks && StyledInline(markup.element)) {
      markup.effect = TagEffect::kInline;
    }
    // Of inline elements only the formatting ones are followed; any other
    // end tag may close nothing.
    markup.dropped = markup.element.block == BlockRole::kInline
                         ? !tree_.open_formatting.IsOpen(markup.element)
                         : tree_.open_blocks.EndTagDropped(markup.element);
    return;
  }
  std::size_t tag_end = name_end + 1;
  if ((markup.element.flags & kBreaksText) && name_end < end_ && buf_[name_end] != '>' &&
      (markup.element.block == BlockRole::kTable || WordInTag(name_end, words_.hidden))) {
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
  markup.effect = tree_.open_blocks.StartTagEffect(markup.element, markup.hidden);
  markup.dropped = markup.element.block != BlockRole::kInline &&
                   tree_.open_blocks.StartTagDropped(markup.element);
  StyleStartTag(markup, name_end);
}

// Whether the page's CSS may make the element inline-level, where its end
// tag closes it: by its name, or by the attributes of a start tag of its
// name still open.
template <bool kBest>
inline bool Scanner<kBest>::StyledInline(const ElementInfo& element) const {
  return style_.EveryElementInline() || style_.InlineByName(element) ||
         tree_.styled.EndClosesStyled(element.id);
}

// What the page's CSS does to the element whose start tag `markup` is: a
// box that may be inline-level lets the whitespace beside its tags show,
// and an element that may keep its whitespace is copied as PRE is.
template <bool kBest>
inline void Scanner<kBest>::StyleStartTag(MarkupAt& markup, std::size_t name_end) {
  const ElementInfo& element = markup.element;
  if (markup.effect == TagEffect::kBreaks &&
      (style_.EveryElementInline() || style_.InlineByName(element))) {
    markup.effect = TagEffect::kInline;
  }
  // Protected elements keep what they hold already; void ones hold nothing.
  const bool may_keep = !(element.flags & (kRawText | kKeepsWhitespace | kIsPlaintext | kIsVoid));
  if (may_keep) {
    markup.keeps_whitespace =
        element.id != 0
            ? style_.KeepsById(element)
            : style_.KeepsPlainNames() &&
                  style_.KeepsPlainName(
                      ElementName(buf_ + markup.name_begin, name_end - markup.name_begin).View());
  }
  const bool ask_inline = markup.effect == TagEffect::kBreaks;
  const bool ask_keep = may_keep && !markup.keeps_whitespace;
  if (!ask_inline && !ask_keep) return;
  if (name_end >= end_ || buf_[name_end] == '>') return;  // no attributes
  const auto asked = [&](const css::Subjects& subjects) {
    return (!subjects.classes.empty() && WordInTag(name_end, words_.class_name)) ||
           (!subjects.ids.empty() && WordInTag(name_end, words_.id));
  };
  if (!(ask_inline && asked(style_.InlineSubjects())) &&
      !(ask_keep && asked(style_.KeepingSubjects())) && !WordInTag(name_end, words_.style)) {
    return;
  }
  const TagRead found = ReadTag<TagPolicy::kFind>(name_end);
  const std::string_view class_value = ValueOf(found.class_value);
  const std::string_view id_value = ValueOf(found.id_value);
  bool inline_level = ask_inline && style_.InlineByAttributes(class_value, id_value);
  bool keeps = ask_keep && style_.KeepsByAttributes(class_value, id_value);
  if (found.style_value.begin != kNowhere) {
    const css::DeclarationEffect declared = css::ReadStyleAttribute(ValueOf(found.style_value));
    inline_level = inline_level || (ask_inline && declared.inline_level);
    keeps = keeps || (ask_keep && declared.keeps_whitespace);
  }
  if (inline_level) {
    markup.effect = TagEffect::kInline;
    markup.inline_by_attributes = true;
  }
  markup.keeps_whitespace = markup.keeps_whitespace || keeps;
}

// Whether a word of `words` may stand in the tag whose attributes begin at
// `at`: before its first ">", or after it where that ">" may be inside a
// quoted value. A tag's attributes are read for a word such as HIDDEN only
// where the word may be among them: most pages hold it nowhere, or far from
// most tags.
template <bool kBest>
inline bool Scanner<kBest>::WordInTag(std::size_t at, WordCursor& words) {
  const std::size_t word = words.From(at, end_);
  if (word >= end_) return false;
  bool may_go_on = false;
  const std::size_t close = FirstGreater(at, may_go_on);
  return word < close || may_go_on;
}

// The first ">" of the tag whose attributes begin at `name_end`, and in
// `may_go_on` whether the tag may go on past it, the ">" being in a value.
template <bool kBest>
inline std::size_t Scanner<kBest>::FirstGreater(std::size_t name_end, bool& may_go_on) {
  if (ahead_.tag_at != name_end) {
    ahead_.tag_at = name_end;
    ahead_.tag_close = FindByte(name_end, end_, '>');
    ahead_.tag_may_go_on = QuoteMayOpenValue(name_end, ahead_.tag_close, '"') ||
                           QuoteMayOpenValue(name_end, ahead_.tag_close, '\'');
  }
  may_go_on = ahead_.tag_may_go_on;
  return ahead_.tag_close;
}

// Whether the last `quote` between `at` and `close` may open an attribute's
// value, as the before attribute value state (13.2.5.35) opens one: after
// an "=" and whitespace. A ">" inside a value is after the value's opening
// quote and no other of its kind; where that quote has no "=" before it,
// the first ">" ends the tag.
template <bool kBest>
inline bool Scanner<kBest>::QuoteMayOpenValue(std::size_t at, std::size_t close,
                                              std::uint8_t quote) const {
  std::size_t before = FindLastByte(at, close, quote);
  if (before == kNowhere) return false;
  while (before > at && kWhitespace[buf_[before - 1]]) --before;
  return before > at && buf_[before - 1] == '=';
}

// Whether a tag that a table holds as its own begins at `at`, past
// whitespace and comments, which a table holds too: a table part's start
// tag, or the table's end tag.
template <bool kBest>
inline bool Scanner<kBest>::TableContentAt(std::size_t at) const {
  at = SkipSpacesAndComments<CommentsSkipped::kAll>(at);
  if (at == kNowhere) return true;
  if (at + 2 >= end_ || buf_[at] != '<') return false;
  if (EndTagAt(at, "table")) return true;
  const std::size_t name = at + 1;
  if (!IsLetter(buf_[name])) return false;
  const std::size_t name_end = Find<kEndsTagName>(name + 1);
  const ElementInfo element = ElementInfoAt(buf_ + name, name_end - name);
  return element.table == TableRole::kRowGroup || element.table == TableRole::kCell ||
         element.block == BlockRole::kColumnGroup || element.block == BlockRole::kColumn;
}

// The comment that begins at `at`, ended the way a browser ends it: the
// comment states, 13.2.5.43 to 13.2.5.52.
template <bool kBest>
inline Comment Scanner<kBest>::ReadComment(std::size_t at) const {
  const std::size_t body = at + kCommentOpen.size();
  std::size_t end = 0;
  if (body < end_ && buf_[body] == '>') {
    end = body + 1;  // <!-->: comment start state (13.2.5.43)
  } else if (body + 1 < end_ && buf_[body] == '-' && buf_[body + 1] == '>') {
    end = body + 2;  // <!--->: comment start dash state (13.2.5.44)
  } else if (body < ahead_.comment_end_missing) {
    // Comment end state (13.2.5.51) at "-->", comment end bang state
    // (13.2.5.52) at "--!>"; a third "-" leaves the first in the comment.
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
    ahead_.comment_end_missing = std::min(ahead_.comment_end_missing, body);
    return {CommentKind::kUnterminated, end_};
  }
  const bool kept = TextAt(body, "#") || TextAt(body, "!") || FoldedTextAt(body, "[if") ||
                    FoldedTextAt(body, "<![endif]") || FoldedTextAt(body, "noindex-->") ||
                    FoldedTextAt(body, "/noindex-->") || HoldsStyleTag(body, end);
  return {kept ? CommentKind::kKept : CommentKind::kRemovable, end};
}

// Whether a STYLE or LINK tag stands between `at` and `end`. The page's CSS
// is found by a quick look that takes such tags in comments too, so a
// comment that holds one stays: a second run finds the same CSS.
template <bool kBest>
inline bool Scanner<kBest>::HoldsStyleTag(std::size_t at, std::size_t end) const {
  for (at = FindByte(at, end, '<'); at < end; at = FindByte(at + 1, end, '<')) {
    if (FoldedTextAt(at + 1, "style") || FoldedTextAt(at + 1, "link")) return true;
  }
  return false;
}

// Past the whitespace and the comments from `at` on; kNowhere where a
// comment that the file ends in begins, which hides all the rest.
template <bool kBest>
template <CommentsSkipped kWhich>
inline std::size_t Scanner<kBest>::SkipSpacesAndComments(std::size_t at) const {
  for (at = SkipSpaces(at); TextAt(at, kCommentOpen); at = SkipSpaces(at)) {
    const Comment comment = ReadComment(at);
    if (kWhich == CommentsSkipped::kRemovable && comment.kind != CommentKind::kRemovable) break;
    if (comment.kind == CommentKind::kUnterminated) return kNowhere;
    at = comment.end;
  }
  return at;
}

// Whether an end tag for the element `name` (lower case) begins at `at`.
template <bool kBest>
inline bool Scanner<kBest>::EndTagAt(std::size_t at, std::string_view name) const {
  if (!TextAt(at, kEndTagOpen) || !FoldedTextAt(at + kEndTagOpen.size(), name)) return false;
  const std::size_t after = at + kEndTagOpen.size() + name.size();
  return after < end_ && kEndsTagName[buf_[after]];
}

}  // namespace skarvel::html
