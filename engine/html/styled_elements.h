// Elements that the page's CSS makes inline-level by their start tag's
// attributes (a class, an ID, a STYLE attribute), followed to their own end
// tags: the end tag of a plain element of the same name inside one must
// not count as its end.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace skarvel::html {

class StyledElements {
 public:
  // A start tag of element `id` that opens an element; `styled`: the CSS
  // makes it inline-level by its attributes.
  void Start(std::uint8_t id, bool styled) {
    // Depths count from where the first styled element opened: outside
    // it, nothing needs counting.
    if (!styled && styled_.empty()) return;
    const std::uint32_t depth = ++open_[id];
    if (styled) styled_.push_back({id, depth});
  }

  // Whether the end tag of element `id` may close a styled one: it closes
  // the innermost open element of its name, or one outside it where end
  // tags were left out.
  bool EndClosesStyled(std::uint8_t id) const {
    for (auto it = styled_.rbegin(); it != styled_.rend(); ++it) {
      if (it->id == id) return it->depth >= open_[id];
    }
    return false;
  }

  void End(std::uint8_t id) {
    if (styled_.empty()) return;
    const std::uint32_t depth = open_[id];
    std::erase_if(styled_, [&](const Opened& o) { return o.id == id && o.depth >= depth; });
    if (depth > 0) --open_[id];
    if (styled_.empty()) open_.fill(0);
  }

 private:
  struct Opened {
    std::uint8_t id;
    std::uint32_t depth;  // elements of its name open, itself among them
  };
  // By element id: start tags of its name since the first styled element
  // opened, less the end tags since.
  std::array<std::uint32_t, 256> open_{};
  std::vector<Opened> styled_;  // in the order they opened
};

}  // namespace skarvel::html
