#include "engine/references.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace skarvel {
namespace {

constexpr bool IsAlphanumeric(std::uint8_t c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

// Punctuation that means nothing more written out in running text: not "&"
// and "<", which may begin a reference or a tag; not "#" and ";", which may
// finish one with an "&" before them; not "!", "/" and "?", which after a
// "<" begin markup.
constexpr auto kPlainPunctuation = [] {
  std::array<bool, 256> plain{};
  for (const char c : std::string_view("\"$%'()*+,-.:=>@[\\]^_`{|}~")) {
    plain[static_cast<std::uint8_t>(c)] = true;
  }
  return plain;
}();

// Whether the character `c`, followed by the byte `after`, reads the same
// written out in running text.
bool MayWriteOut(std::uint32_t c, std::uint8_t after) {
  if (c < 256 && kPlainPunctuation[c]) return true;
  if (c == '&') return !IsAlphanumeric(after) && after != '#';
  if (c == '<') return !IsAlphanumeric(after) && after != '!' && after != '/' && after != '?';
  return false;
}

// The digits of a numeric reference, in `view` after its "&#": where they
// end, how many there are, and their value, which stops growing past the
// last character there is.
struct NumericReference {
  std::size_t end = 0;
  std::size_t digits = 0;
  std::uint32_t value = 0;
};

NumericReference ReadNumber(std::string_view view) {
  const bool hex = view.size() > 2 && (view[2] == 'x' || view[2] == 'X');
  NumericReference number;
  std::size_t at = hex ? 3 : 2;
  const std::size_t first = at;
  for (; at < view.size(); ++at) {
    const auto c = static_cast<std::uint8_t>(view[at]);
    std::uint32_t digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (hex && (c | 0x20) >= 'a' && (c | 0x20) <= 'f') {
      digit = (c | 0x20) - 'a' + 10;
    } else {
      break;
    }
    number.value = std::min<std::uint32_t>(number.value * (hex ? 16 : 10) + digit, 0x110000);
  }
  number.end = at;
  number.digits = at - first;
  return number;
}

struct Reference {
  std::size_t length = 0;  // 0: no reference this rewrites
  std::uint32_t character = 0;
};

// The reference at `text`, which begins with "&", if it is one that
// ShortenReferences may rewrite and ends within `length`.
Reference ReadReference(const std::uint8_t* text, std::size_t length) {
  const std::string_view view(reinterpret_cast<const char*>(text),
                              std::min(length, kLongestReference));
  static constexpr std::pair<std::string_view, char> kNamed[] = {
      {"&gt;", '>'}, {"&lt;", '<'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
  for (const auto& [name, c] : kNamed) {
    if (view.starts_with(name)) return {name.size(), static_cast<std::uint8_t>(c)};
  }
  if (view.size() < 4 || view[1] != '#') return {};
  const NumericReference number = ReadNumber(view);
  if (number.digits == 0 || number.end >= view.size() || view[number.end] != ';' ||
      number.value > 0x7F) {
    return {};
  }
  return {number.end + 1, number.value};
}

}  // namespace

std::size_t ShortenReferences(std::uint8_t* text, std::size_t length, std::uint8_t next) {
  const void* first = std::memchr(text, '&', length);
  if (!first) return length;
  std::size_t read = static_cast<std::size_t>(static_cast<const std::uint8_t*>(first) - text);
  std::size_t write = read;
  while (read < length) {
    if (text[read] == '&') {
      const Reference reference = ReadReference(text + read, length - read);
      if (reference.length != 0) {
        const std::size_t end = read + reference.length;
        const std::uint8_t after = end < length ? text[end] : next;
        if (MayWriteOut(reference.character, after)) {
          text[write++] = static_cast<std::uint8_t>(reference.character);
          read = end;
          continue;
        }
      }
    }
    text[write++] = text[read++];
  }
  return write;
}

bool BeginsReferenceBeyondAscii(const std::uint8_t* text, std::size_t length) {
  const std::string_view view(reinterpret_cast<const char*>(text), length);
  if (!view.starts_with("&#")) return false;
  const NumericReference number = ReadNumber(view);
  return number.digits > 0 && number.value > 0x7F;
}

bool MayContinueReference(std::uint8_t c) {
  return IsAlphanumeric(c) || c == '#';
}

std::size_t CutReference(const std::uint8_t* text, std::size_t length) {
  const std::size_t from = length > kLongestReference ? length - kLongestReference : 0;
  for (std::size_t at = length; at-- > from;) {
    if (text[at] == '&') return at;
    if (!MayContinueReference(text[at])) return length;
  }
  return length;
}

}  // namespace skarvel
