// The classes of bytes HTML's tokenizer reads by: its whitespace, and the
// bytes that end a tag's name, an attribute's name and a value.
#pragma once

#include "engine/common/byte_class.h"

namespace skarvel {

// Whitespace in HTML: space, TAB, LF, CR and FF. No other byte, 0xA0 included.
inline constexpr ByteClass kWhitespace{' ', '\t', '\n', '\r', '\f'};

// Bytes that end a tag's name.
inline constexpr ByteClass kEndsTagName = kWhitespace.With({'/', '>'});

// Bytes that end an attribute's name.
inline constexpr ByteClass kEndsAttributeName = kEndsTagName.With({'='});

// Bytes that end an attribute value without quotes.
inline constexpr ByteClass kEndsBareValue = kWhitespace.With({'>'});

// Bytes that a double-quoted attribute value must not hold to go without its
// quotes (the HTML standard's rule for unquoted values), and the closing quote.
inline constexpr ByteClass kQuoteOrUnsafe = kWhitespace.With({'"', '\'', '=', '<', '>', '`'});

}  // namespace skarvel
