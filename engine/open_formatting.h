// Which formatting elements a browser would open again at the next text.
//
// While a formatting element (A, B, FONT, ...) is left open, a browser keeps
// it in a list and opens a copy of it wherever text comes, whitespace
// included, and the blocks after that text go inside the copy. Removing that
// whitespace would change where the copies begin, and so the formatting of
// what follows. This keeps count of the list the way a browser keeps it,
// with the markers that table cells and their like put in it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/elements.h"

namespace skarvel {

class OpenFormatting {
 public:
  // Most tags are neither formatting elements nor table parts: they are
  // answered here, the rest out of line.
  void StartTag(const ElementInfo& element) {
    if (element.formatting || element.table != TableRole::kNone) FollowStartTag(element);
  }
  void EndTag(const ElementInfo& element) {
    if (element.formatting || element.table != TableRole::kNone) FollowEndTag(element);
  }

  // Whether text written now would make a browser open a copy of one.
  bool Any() const { return open_ > 0; }

  // Whether `element`, a formatting element, is open where its end tag would
  // close it.
  bool IsOpen(const ElementInfo& element) const {
    return element.formatting && counts_[element.formatting - 1u] > 0;
  }

 private:
  using Counts = std::array<std::uint32_t, kFormattingElements>;
  struct Level {
    TableRole role;
    Counts outside;  // the counts outside this level, back when it ends
  };
  // Deeper nesting than this is not followed: the counts then stay as they
  // are, which keeps whitespace that might have gone.
  static constexpr std::size_t kDeepest = 1024;

  void FollowStartTag(const ElementInfo& element);
  void FollowEndTag(const ElementInfo& element);
  void Enter(TableRole role, bool fenced);
  void Leave(TableRole role, bool restore);
  void SetCount(std::size_t index, std::uint32_t count);

  Counts counts_{};
  std::uint64_t open_ = 0;
  std::vector<Level> levels_;
  std::size_t unfollowed_ = 0;
};

}  // namespace skarvel
