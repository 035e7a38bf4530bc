/*
 * Keeps a count of open formatting elements of each kind, plus a stack of levels that table, cell
 * and marker tags push. A fenced level saves the counts outside it and starts again from zero.
 * Leaving with restore brings those counts back and sums them into open_. SetCount keeps open_
 * equal to the sum of counts_ between levels. Levels past kDeepest are not pushed; they are
 * tallied in unfollowed_ instead.
 */
#include "engine/open_formatting.h"

namespace skarvel {

void OpenFormatting::FollowStartTag(const ElementInfo& element) {
  switch (element.table) {
    case TableRole::kTable:
      Enter(TableRole::kTable, false);
      break;
    case TableRole::kCell:
      Leave(TableRole::kCell, true);  // a cell's start ends the cell before it
      Enter(TableRole::kCell, true);
      break;
    case TableRole::kRowGroup:
      // A row group's start leaves any open cell level, restoring the counts outside that cell.
      Leave(TableRole::kCell, true);
      break;
    case TableRole::kMarker:
      Enter(TableRole::kMarker, true);
      break;
    case TableRole::kNone:
      break;
  }
  if (element.formatting) {
    // formatting is 1-based with 0 meaning none; formatting 1 gives index 0, which is set to 1
    // rather than raised.
    const std::size_t index = element.formatting - 1u;
    // A second A ends the first; the others pile up.
    SetCount(index, index == 0 ? 1 : counts_[index] + 1);
  }
}

void OpenFormatting::FollowEndTag(const ElementInfo& element) {
  switch (element.table) {
    case TableRole::kTable:
      // The cell level is left first so that the table level is on top when Leave checks its role.
      Leave(TableRole::kCell, true);
      Leave(TableRole::kTable, false);
      break;
    case TableRole::kCell:
    case TableRole::kMarker:
      Leave(element.table, true);
      break;
    case TableRole::kRowGroup:
      Leave(TableRole::kCell, true);
      break;
    case TableRole::kNone:
      break;
  }
  if (element.formatting) {
    const std::size_t index = element.formatting - 1u;
    // Checking for a positive count keeps a stray end tag from wrapping the unsigned count below
    // zero.
    if (counts_[index] > 0) SetCount(index, counts_[index] - 1);
  }
}

void OpenFormatting::Enter(TableRole role, bool fenced) {
  if (levels_.size() >= kDeepest) {
    ++unfollowed_;
    return;
  }
  levels_.push_back({role, counts_});
  // A table's level is unfenced and left without restore, so counts go through it unchanged.
  if (fenced) {
    counts_ = {};
    open_ = 0;
  }
}

void OpenFormatting::Leave(TableRole role, bool restore) {
  if (unfollowed_ > 0) {
    if (role != TableRole::kCell) --unfollowed_;
    return;
  }
  // Only a level of the same role on top is left, so an end tag with no such level changes
  // nothing.
  if (levels_.empty() || levels_.back().role != role) return;
  if (restore) {
    counts_ = levels_.back().outside;
    open_ = 0;
    for (std::uint32_t count : counts_) open_ += count;
  }
  levels_.pop_back();
}

void OpenFormatting::SetCount(std::size_t index, std::uint32_t count) {
  // If open_ is 3 and counts_[index] goes from 2 to 1, open_ becomes 3 - 2 + 1 = 2.
  open_ = open_ - counts_[index] + count;
  counts_[index] = count;
}

}  // namespace skarvel
