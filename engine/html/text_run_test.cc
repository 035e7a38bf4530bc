#include "engine/html/text_run.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace skarvel {
namespace {

// The scan's kernels over each vector type that this machine runs, held
// against the byte-by-byte rules they stand for.
template <typename Vector>
class KernelTest : public testing::Test {};

#ifdef SKARVEL_SSE2
using Vectors = testing::Types<ScalarVector, Sse2Vector>;
#else
using Vectors = testing::Types<ScalarVector>;
#endif
TYPED_TEST_SUITE(KernelTest, Vectors);

struct ByteClassCase {
  const char* name;
  const ByteClass& byte_class;
};

const std::vector<ByteClassCase>& Classes() {
  static const std::vector<ByteClassCase> classes = {
      {"whitespace", kWhitespace},
      {"stops text", kStopsText},
      {"may stop text", kMayStopText},
      {"ends a tag name", kEndsTagName},
      {"ends an attribute name", kEndsAttributeName},
      {"ends a bare value", kEndsBareValue},
      {"quote or unsafe", kQuoteOrUnsafe},
  };
  return classes;
}

template <typename Vector>
std::uint32_t MemberBitsOf(const ByteClass& byte_class, Vector x) {
  if (&byte_class == &kWhitespace) return MemberBits<kWhitespace>(x);
  if (&byte_class == &kStopsText) return MemberBits<kStopsText>(x);
  if (&byte_class == &kMayStopText) return MemberBits<kMayStopText>(x);
  if (&byte_class == &kEndsTagName) return MemberBits<kEndsTagName>(x);
  if (&byte_class == &kEndsAttributeName) return MemberBits<kEndsAttributeName>(x);
  if (&byte_class == &kEndsBareValue) return MemberBits<kEndsBareValue>(x);
  return MemberBits<kQuoteOrUnsafe>(x);
}

// Long random text of the bytes that matter to the scan, padded as a page is.
std::string RandomText(std::mt19937& random, std::size_t size) {
  static const std::string alphabet = "ab \t\n\r\f\v<>=\"'`/&\xA0";
  std::string text(size, 'x');
  for (char& c : text) {
    if (random() % 3 == 0) c = alphabet[random() % alphabet.size()];
  }
  return text;
}

// Each class's vector form marks exactly the bytes its table holds, in every
// lane, whatever stands in the other lanes.
TYPED_TEST(KernelTest, VectorFormsMarkWhatTheTablesHold) {
  for (const ByteClassCase& c : Classes()) {
    for (unsigned first = 0; first < 256; ++first) {
      std::array<std::uint8_t, TypeParam::kSize> bytes;
      std::uint32_t expected = 0;
      for (std::size_t lane = 0; lane < bytes.size(); ++lane) {
        bytes[lane] = static_cast<std::uint8_t>(first + lane * 17);
        if (c.byte_class[bytes[lane]]) expected |= 1u << lane;
      }
      EXPECT_EQ(MemberBitsOf(c.byte_class, TypeParam::Load(bytes.data())), expected)
          << c.name << ", from byte " << first;
    }
  }
}

// Runs of members, with and without a hole, and lone members, each tested
// apart by the vector form.
TYPED_TEST(KernelTest, ByteClassesFindTheirRuns) {
  static constexpr ByteClass kSample{1, 2, 3, 5, 6, 9, 200, 255};
  static_assert(kSample.RunCount() == 4);
  static_assert(kSample.RunAt(0).low == 1 && kSample.RunAt(0).high == 6 &&
                kSample.RunAt(0).hole == 4);
  static_assert(kSample.RunAt(1).low == 9 && kSample.RunAt(1).hole == -1);
  for (unsigned c = 0; c < 256; ++c) {
    const std::uint32_t bits = MemberBits<kSample>(TypeParam::Splat(static_cast<std::uint8_t>(c)));
    EXPECT_EQ(bits, kSample[static_cast<std::uint8_t>(c)] ? 0xFFFFu : 0u) << c;
  }
}

// Finding the first byte of a class stops where a byte-by-byte search does,
// from every place in long random text.
TYPED_TEST(KernelTest, FindMarkedStopsAtTheFirstMember) {
  std::mt19937 random(11);
  const std::string text = RandomText(random, 20000) + std::string(TypeParam::kSize, 'x');
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t size = text.size() - TypeParam::kSize;
  for (const ByteClassCase& c : Classes()) {
    std::size_t next = size;  // the first member at or after `at`
    for (std::size_t at = size; at-- > 0;) {
      if (c.byte_class[bytes[at]]) next = at;
      const std::uint8_t* found = FindMarked<TypeParam>(
          bytes + at, size - at, [&c](TypeParam x) { return MemberBitsOf(c.byte_class, x); });
      ASSERT_EQ(static_cast<std::size_t>(found - bytes), next) << c.name << " from " << at;
    }
  }
}

// Finding the last of a byte gives what a byte-by-byte search back gives,
// over every span of random text that ends at a few places.
TYPED_TEST(KernelTest, FindLastByteFindsTheLastOne) {
  std::mt19937 random(13);
  const std::string text = RandomText(random, 3000);
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  for (const std::uint8_t c : {'"', '\'', '<', 'x'}) {
    for (const std::size_t to :
         {std::size_t{0}, std::size_t{1}, std::size_t{17}, std::size_t{600}, text.size()}) {
      const std::uint8_t* last = nullptr;  // the last `c` from `from` on
      for (std::size_t from = to + 1; from-- > 0;) {
        if (from < to && bytes[from] == c && last == nullptr) last = bytes + from;
        ASSERT_EQ(FindLastByte<TypeParam>(bytes + from, bytes + to, c), last)
            << c << " from " << from << " to " << to;
      }
    }
  }
}

// The vector copy of running text stops where the byte-by-byte rule does,
// and copies what it passes, over long random text.
TYPED_TEST(KernelTest, CopyTextRunStopsWhereTheRuleDoes) {
  std::mt19937 random(7);
  const std::string text = RandomText(random, 30000) + std::string(TypeParam::kSize + 1, '<');
  const auto* from = reinterpret_cast<const std::uint8_t*>(text.data());
  const std::size_t size = text.size() - TypeParam::kSize - 1;
  std::vector<std::uint8_t> copy(text.size() + TypeParam::kSize);
  for (std::size_t at = 0; at < size; ++at) {
    if (!IsQuietText(from[at], from[at + 1])) continue;
    std::size_t expected = at;
    while (expected < size && IsQuietText(from[expected], from[expected + 1])) ++expected;
    const std::size_t copied = CopyTextRun<TypeParam>(from + at, copy.data(), size - at);
    // The vector form may stop early at a VT, never late.
    ASSERT_LE(at + copied, expected) << "from " << at;
    if (text.substr(at, expected - at).find('\v') == std::string::npos) {
      ASSERT_EQ(at + copied, expected) << "from " << at;
    }
    ASSERT_EQ(std::string(copy.begin(), copy.begin() + static_cast<std::ptrdiff_t>(copied)),
              text.substr(at, copied));
  }
}

// Copying down, whole vectors where the two places lie far enough apart,
// gives what memmove gives.
TYPED_TEST(KernelTest, CopyDownCopiesWhatMemmoveCopies) {
  std::mt19937 random(5);
  for (int round = 0; round < 2000; ++round) {
    std::string text = RandomText(random, 300);
    std::string expected = text;
    const std::size_t to = random() % 100;
    const std::size_t from = to + random() % 100;
    const std::size_t count = random() % (text.size() - TypeParam::kSize - from);
    std::memmove(expected.data() + to, expected.data() + from, count);
    CopyDown<TypeParam>(reinterpret_cast<std::uint8_t*>(text.data()) + to,
                        reinterpret_cast<const std::uint8_t*>(text.data()) + from, count);
    ASSERT_EQ(text.substr(to, count), expected.substr(to, count))
        << "from " << from << " to " << to << ", " << count << " bytes";
  }
}

}  // namespace
}  // namespace skarvel
