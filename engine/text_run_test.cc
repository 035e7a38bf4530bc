#include "engine/text_run.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace skarvel {
namespace {

using VectorMarks = std::uint32_t (*)(ByteVector);

struct ByteClassCase {
  const char* name;
  const std::array<bool, 256>& table;
  VectorMarks marks;
};

// Each class's vector form marks exactly the bytes its table holds, in every
// lane, whatever stands in the other lanes.
TEST(TextRunTest, VectorFormsMarkWhatTheTablesHold) {
  const std::vector<ByteClassCase> cases = {
      {"whitespace", kIsSpace, SpaceBytes},
      {"ends a tag name", kEndsTagName, TagNameEndBytes},
      {"ends an attribute name", kEndsAttributeName, AttributeNameEndBytes},
      {"ends a bare value", kEndsBareValue, BareValueEndBytes},
      {"quote or unsafe", kQuoteOrUnsafe, QuoteOrUnsafeBytes},
  };
  for (const ByteClassCase& c : cases) {
    for (unsigned first = 0; first < 256; ++first) {
      std::array<std::uint8_t, ByteVector::kSize> bytes;
      std::uint32_t expected = 0;
      for (std::size_t lane = 0; lane < bytes.size(); ++lane) {
        bytes[lane] = static_cast<std::uint8_t>(first + lane * 17);
        if (c.table[bytes[lane]]) expected |= 1u << lane;
      }
      EXPECT_EQ(c.marks(ByteVector::Load(bytes.data())), expected)
          << c.name << ", from byte " << first;
    }
  }
}

// The vector copy of running text stops where the byte-by-byte rule does, on
// long random text of the bytes that matter.
TEST(TextRunTest, CopyTextRunStopsWhereTheRuleDoes) {
  std::mt19937 random(7);
  const std::string alphabet = "ab \t\n\r\f\v<>&\xA0";
  for (int round = 0; round < 2000; ++round) {
    std::string text(2 + random() % 200, 'x');
    for (char& c : text) {
      if (random() % 4 == 0) c = alphabet[random() % alphabet.size()];
    }
    if (!IsQuietText(static_cast<std::uint8_t>(text[0]), static_cast<std::uint8_t>(text[1]))) {
      continue;
    }
    const std::size_t limit = text.size() - 1;
    text.append(ByteVector::kSize + 1, '<');
    std::size_t expected = 0;
    while (expected < limit && IsQuietText(static_cast<std::uint8_t>(text[expected]),
                                           static_cast<std::uint8_t>(text[expected + 1]))) {
      ++expected;
    }
    std::string copy(text.size(), '\0');
    const auto* from = reinterpret_cast<const std::uint8_t*>(text.data());
    auto* to = reinterpret_cast<std::uint8_t*>(copy.data());
    const std::size_t copied = CopyTextRun(from, to, limit);
    // The vector form may stop early at a VT, never late.
    ASSERT_LE(copied, expected) << text;
    if (text.substr(0, expected).find('\v') == std::string::npos) {
      ASSERT_EQ(copied, expected) << text;
    }
    EXPECT_EQ(copy.substr(0, copied), text.substr(0, copied));
  }
}

}  // namespace
}  // namespace skarvel
