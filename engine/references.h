// Character references in running text written in their shortest form.
#pragma once

#include <cstddef>
#include <cstdint>

namespace skarvel {

// Rewrites, in place, the character references in the `length` bytes of
// running text at `text` that stand for a character that reads the same
// written out: ">", quotes and most ASCII punctuation; "&" and "<" only where
// what follows cannot make them begin a reference or a tag. `next` is the
// byte after the text. Returns the text's new length. A reference cut off by
// the end of the text is left as it is.
std::size_t ShortenReferences(std::uint8_t* text, std::size_t length, std::uint8_t next);

// Where the last "&" in the `length` bytes at `text` begins a reference that
// the text's end may have cut off, or `length` where none does.
std::size_t CutReference(const std::uint8_t* text, std::size_t length);

// Whether the `length` bytes at `text` begin with a numeric reference
// ("&#" and decimal digits, or "&#x" and hexadecimal ones) to a character
// outside ASCII, which no rewriting here writes out.
bool BeginsReferenceBeyondAscii(const std::uint8_t* text, std::size_t length);

// Whether `c` may stand in a reference between its "&" and its ";".
bool MayContinueReference(std::uint8_t c);

// The longest reference ShortenReferences rewrites.
inline constexpr std::size_t kLongestReference = 10;  // "&#x00003E;"

}  // namespace skarvel
