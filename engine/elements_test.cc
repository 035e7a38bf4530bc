#include "engine/elements.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace skarvel {
namespace {

// The lookup reads sixteen bytes whatever the name's length: what follows the
// name in the buffer must never change the answer.
ElementInfo LookUp(const std::string& name, char after) {
  std::array<std::uint8_t, 32> buffer;
  buffer.fill(static_cast<std::uint8_t>(after));
  std::memcpy(buffer.data(), name.data(), name.size());
  return ElementInfoAt(buffer.data(), name.size());
}

TEST(ElementsTest, KnowsNamesInAnyCaseAndWhateverFollows) {
  struct Case {
    const char* name;
    const char* known_as;  // lower case, or nullptr for a name the scan does not know
  };
  const Case cases[] = {
      {"p", "p"},
      {"TD", "td"},
      {"BlockQuote", "blockquote"},  // longer than a word
      {"plaintext", "plaintext"},
      {"FIGCAPTION", "figcaption"},
      {"basefont", "basefont"},  // exactly a word
      {"h6", "h6"},
      {"pp", nullptr},
      {"t", nullptr},
      {"tdx", nullptr},
      {"h7", nullptr},
      {"h\x11", nullptr},   // would read as "h1" were bytes folded by a bare OR
      {"d\xC9v", nullptr},  // 0xC9 is no "I"
      {"blockquotes", nullptr},
      {"basefonts", nullptr},
      {"my-element", nullptr},
      {"averyveryverylongname", nullptr},
  };
  for (const Case& c : cases) {
    for (char after : {'\0', 'x', '>', ' '}) {
      SCOPED_TRACE(std::string(c.name) + " followed by byte " + std::to_string(int{after}));
      const ElementInfo found = LookUp(c.name, after);
      if (c.known_as == nullptr) {
        EXPECT_EQ(found.id, 0);
      } else {
        const ElementInfo expected = ElementNamed(c.known_as);
        EXPECT_NE(expected.id, 0);
        EXPECT_EQ(found.id, expected.id);
        EXPECT_EQ(found.flags, expected.flags);
        EXPECT_EQ(found.block, expected.block);
      }
    }
  }
  EXPECT_EQ(ElementNamed("tr").block, BlockRole::kRow);
  EXPECT_EQ(ElementNamed("a").formatting, 1);
  EXPECT_EQ(ElementInfoAt(reinterpret_cast<const std::uint8_t*>("p>______________"), 0).id, 0);
}

}  // namespace
}  // namespace skarvel
