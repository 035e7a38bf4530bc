#include "engine/open_blocks.h"

namespace skarvel {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

using enum BlockRole;

// The elements whose end tag, written where they are not open, a browser
// looks for no further: all followed ones but LEGEND and SVG or MATH.
bool IsSpecial(BlockRole role) {
  return role != kOther && role != kForeign;
}

bool IsTablePart(BlockRole role) {
  return role == kRowGroup || role == kRow || role == kCell || role == kCaption ||
         role == kColumnGroup || role == kColumn;
}

// Start tags that end an open P first.
bool ClosesParagraph(BlockRole role) {
  switch (role) {
    case kBlock:
    case kPassable:
    case kParagraph:
    case kListItem:
    case kDefinition:
    case kHeading:
    case kList:
    case kDialog:
    case kForm:
    case kVoid:
      return true;
    default:
      return false;
  }
}

// Elements that open a stack entry of their own.
bool StaysOpen(BlockRole role) {
  switch (role) {
    case kInline:
    case kOption:
    case kLineBreak:
    case kVoid:
    case kColumn:
    case kColumnGroup:
    case kDocument:
    case kBody:
      return false;
    default:
      return true;
  }
}

}  // namespace

template <typename Matches>
std::size_t OpenBlocks::Find(Matches matches, Scope scope) const {
  for (std::size_t i = stack_.size(); i-- > 0;) {
    const Open& open = stack_[i];
    if (matches(open)) return i;
    switch (open.role) {
      case kTable:
      case kTemplate:
        return kNone;
      case kBoundary:
      case kCell:
      case kCaption:
        if (scope != Scope::kTable) return kNone;
        break;
      case kList:
        if (scope == Scope::kListItem) return kNone;
        break;
      default:
        break;
    }
  }
  return kNone;
}

std::size_t OpenBlocks::FindTable() const {
  return Find([](const Open& open) { return open.role == kTable; }, Scope::kTable);
}

// Text and tags are read as they are in a table itself, not in one of its cells.
bool OpenBlocks::InTableMode() const {
  for (std::size_t i = stack_.size(); i-- > 0;) {
    switch (stack_[i].role) {
      case kTable:
        return true;
      case kCell:
      case kCaption:
      case kTemplate:
        return false;
      default:
        break;
    }
  }
  return false;
}

TagEffect OpenBlocks::BlockStartEffect(const ElementInfo& element, bool hidden) const {
  if (element.flags & kDrawsNothing) return TagEffect::kTransparent;
  if (hidden_ > 0) return TagEffect::kTransparent;
  if (!(element.flags & kBreaksText)) return TagEffect::kInline;
  if (hidden || unfollowed_ > 0) return TagEffect::kTransparent;
  // Inside SVG or MathML, other names make elements of that language.
  if (InForeign() && !(element.flags & kLeavesForeign)) return TagEffect::kTransparent;
  switch (element.block) {
    case kDocument:
    case kBody:
      return body_started_ ? TagEffect::kTransparent : TagEffect::kBreaks;
    case kForm:
      // A FORM in a table itself is closed at once and shown as nothing.
      return form_open_ || InTableMode() ? TagEffect::kTransparent : TagEffect::kBreaks;
    default:
      if (IsTablePart(element.block) && FindTable() == kNone) return TagEffect::kTransparent;
      return TagEffect::kBreaks;
  }
}

// The scan asks this for an end tag up to three times before the tag moves
// the stack: for its effect, whether a table tag counts, and what it closes.
std::size_t OpenBlocks::Closes(const ElementInfo& element) const {
  if (closes_for_ != element.id) {
    closes_ = FindClosed(element);
    closes_for_ = element.id;
  }
  return closes_;
}

std::size_t OpenBlocks::FindClosed(const ElementInfo& element) const {
  if (InForeign()) return kNone;
  const auto same = [&element](const Open& open) { return open.id == element.id; };
  switch (element.block) {
    case kListItem:
      return Find(same, Scope::kListItem);
    case kHeading:
      return Find([](const Open& open) { return open.role == kHeading; }, Scope::kDefault);
    case kTable:
    case kRowGroup:
    case kRow:
    case kCell:
    case kCaption:
    case kTemplate:
      return Find(same, Scope::kTable);
    case kForm:
      return form_open_ ? Find(same, Scope::kDefault) : kNone;
    case kParagraph:
    case kBlock:
    case kPassable:
    case kDefinition:
    case kList:
    case kDialog:
    case kBoundary:
      return Find(same, Scope::kDefault);
    case kOther:
      for (std::size_t i = stack_.size(); i-- > 0;) {
        if (same(stack_[i])) return i;
        if (IsSpecial(stack_[i].role)) return kNone;
      }
      return kNone;
    default:
      return kNone;
  }
}

bool OpenBlocks::StartTagDropped(const ElementInfo& element) const {
  if (unfollowed_ > 0) return true;
  if (InForeign()) return false;
  switch (element.block) {
    case kDocument:
      // Text before an HTML or HEAD tag has opened both already.
      return !(element.flags & kIsHead) || body_started_;
    case kBody:
      return body_started_;
    case kForm:
      return form_open_;
    default:
      return IsTablePart(element.block) && FindTable() == kNone;
  }
}

bool OpenBlocks::EndTagDropped(const ElementInfo& element) const {
  if (unfollowed_ > 0) return true;
  switch (element.block) {
    case kParagraph:  // makes an empty P where none is open
    case kLineBreak:  // read as <br>
      return false;
    case kDocument:
    case kBody:
      return true;
    case kForeign:
      return !(InForeign() && stack_.back().id == element.id);
    default:
      return Closes(element) == kNone;
  }
}

bool OpenBlocks::TableTagAt(const ElementInfo& element, bool start) const {
  if (unfollowed_ > 0) return true;
  if (start) return element.block == kTable || FindTable() != kNone;
  return Closes(element) != kNone;
}

TagEffect OpenBlocks::BlockEndEffect(const ElementInfo& element, bool at_end) const {
  if (element.flags & kDrawsNothing) return TagEffect::kTransparent;
  if (!(element.flags & kBreaksText)) return TagEffect::kInline;
  if (hidden_ > 0 || unfollowed_ > 0) return TagEffect::kTransparent;
  switch (element.block) {
    case kParagraph:  // makes an empty P where none is open
    case kLineBreak:  // read as <br>
      return TagEffect::kBreaks;
    case kDocument:
    case kBody:
      // After the page's content, whitespace shows nowhere; before it, an
      // end tag of BODY or HTML leaves the text after it in the body.
      if (element.flags & kIsHead) {
        return body_started_ ? TagEffect::kTransparent : TagEffect::kBreaks;
      }
      return at_end ? TagEffect::kBreaks : TagEffect::kTransparent;
    default:
      return Closes(element) == kNone ? TagEffect::kTransparent : TagEffect::kBreaks;
  }
}

void OpenBlocks::BlockStart(const ElementInfo& element, bool hidden, bool self_closed) {
  const BlockRole role = element.block;
  if (role == kDocument) return;
  if (!(element.flags & kBelongsInHead)) body_started_ = true;
  if (InForeign()) {
    if (!(element.flags & kLeavesForeign)) {
      if (role == kForeign && !self_closed) Push(element, false);
      return;
    }
    while (InForeign()) PopTo(stack_.size() - 1);
  }
  if (role == kForm) {
    if (form_open_) return;  // dropped
    form_open_ = true;
    closes_for_ = kNoElement;
    if (InTableMode()) return;
  }
  if (IsTablePart(role)) {
    const std::size_t table = FindTable();
    if (table == kNone) return;  // dropped
    // A cell ends the cell before it, a row the row before it, and any other
    // table part all that is open in the table.
    std::size_t keep = table;
    if (role == kCell || role == kRow) {
      for (std::size_t i = stack_.size(); i-- > table + 1;) {
        const BlockRole open = stack_[i].role;
        if (open == kRowGroup || (role == kCell && open == kRow)) {
          keep = i;
          break;
        }
      }
    }
    PopAbove(keep);
  } else if (role == kTable && InTableMode()) {
    PopTo(FindTable());  // a table in a table's own content ends that table
  }
  if (role == kListItem || role == kDefinition) {
    for (std::size_t i = stack_.size(); i-- > 0;) {
      if (stack_[i].role == role) {
        PopTo(i);
        break;
      }
      if (IsSpecial(stack_[i].role) && stack_[i].role != kPassable &&
          stack_[i].role != kParagraph) {
        break;
      }
    }
  }
  if (role == kTable && paragraphs_ > 0) {
    // A TABLE ends an open P only outside quirks mode, which this does not
    // know: whether the P is still open is unsure from here on.
    for (Open& open : stack_) open.unsure = open.unsure || open.role == kParagraph;
  }
  if (ClosesParagraph(role) && paragraphs_ > 0) {
    const std::size_t paragraph =
        Find([](const Open& open) { return open.role == kParagraph; }, Scope::kDefault);
    if (paragraph != kNone) PopTo(paragraph);
  }
  if (role == kHeading && !stack_.empty() && stack_.back().role == kHeading) {
    PopTo(stack_.size() - 1);
  }
  if (StaysOpen(role) && !(role == kForeign && self_closed)) {
    Push(element, hidden || role == kTemplate);
  }
}

void OpenBlocks::BlockEnd(const ElementInfo& element) {
  if (element.block == kForeign) {
    if (InForeign() && stack_.back().id == element.id) PopTo(stack_.size() - 1);
    return;
  }
  const std::size_t closed = Closes(element);
  if (element.block == kForm) {
    form_open_ = false;
    closes_for_ = kNoElement;
  }
  if (closed != kNone) PopTo(closed);
}

void OpenBlocks::Push(const ElementInfo& element, bool hidden) {
  closes_for_ = kNoElement;
  if (unfollowed_ > 0 || stack_.size() >= kDeepest) {
    ++unfollowed_;
    return;
  }
  stack_.push_back({element.id, element.block, hidden, false});
  hidden_ += hidden;
  paragraphs_ += element.block == kParagraph;
}

void OpenBlocks::PopTo(std::size_t at) {
  PopAbove(at);
  const Open& open = stack_.back();
  hidden_ -= open.hidden;
  paragraphs_ -= open.role == kParagraph;
  stack_.pop_back();
}

void OpenBlocks::PopAbove(std::size_t at) {
  closes_for_ = kNoElement;
  while (stack_.size() > at + 1) {
    const Open& open = stack_.back();
    hidden_ -= open.hidden;
    paragraphs_ -= open.role == kParagraph;
    stack_.pop_back();
  }
}

}  // namespace skarvel
