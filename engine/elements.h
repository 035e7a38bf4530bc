// What the scan needs to know about an element, by its name.
#pragma once

#include <cstdint>
#include <string_view>

namespace skarvel {

enum ElementFlag : std::uint8_t {
  // No browser shows whitespace next to its tags: block-level and document elements.
  kBreaksText = 1 << 0,
  // May stand in HEAD, so its tags keep the scan there.
  kBelongsInHead = 1 << 1,
  // Its start tag opens HEAD.
  kIsHead = 1 << 2,
  // Text up to its end tag is never markup and is copied unchanged.
  kRawText = 1 << 3,
  // SCRIPT: raw text, with the escapes that "<!--" and "<script" make in it.
  kIsScript = 1 << 4,
  // Its whitespace counts, tags inside it included: copied unchanged up to the
  // end tag that closes it, counting nested ones.
  kKeepsWhitespace = 1 << 5,
  // Everything after its start tag is text, to the end of the file.
  kIsPlaintext = 1 << 6,
};

// The flags of the element named `name`, in any letter case; 0 for names the
// scan treats as inline, unknown and custom elements among them.
std::uint8_t ElementFlags(std::string_view name);

}  // namespace skarvel
