/*
 * Tests that WordCursor answers as a binary search of its places would and that every kernel this
 * processor can run indexes a page as MarkCandidatesPlain does. Both tests draw from fixed seeds,
 * so a failure repeats run to run, and each failing assertion prints the round, position or page
 * that broke it.
 */
#include "engine/html/style_sources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace skarvel::html {
namespace {

// Places are drawn below kNone, so as the `none` answer it can never be mistaken for a real place.
constexpr std::size_t kNone = 1000;

// The cursor answers as a search of all the places would, whichever way
// the questions go: forward in small and large steps, repeated, and back.
TEST(WordCursorTest, AnswersAsASearchOfEveryPlace) {
  std::mt19937 random(7);
  for (int round = 0; round < 200; ++round) {
    WordPlaces words;
    for (std::size_t at = 0; at < kNone; ++at) {
      // About one position in twenty becomes a place, kept in rising order as WordCursor expects.
      if (random() % 20 == 0) words.places.push_back(at);
    }
    WordCursor cursor(words);
    std::size_t at = 0;
    for (int ask = 0; ask < 100; ++ask) {
      // Step 0 jumps anywhere, often back; 1 to 7 move forward by 0 to 29, capped at kNone + 5 so
      // questions past the last place occur; 8 and 9 ask the same position again.
      const unsigned step = random() % 10;
      if (step == 0) {
        at = random() % kNone;  // back, or far ahead
      } else if (step < 8) {
        at = std::min<std::size_t>(at + random() % 30, kNone + 5);
      }
      // The expected answer comes from a fresh search of all places, independent of the cursor's
      // saved position.
      const auto found = std::lower_bound(words.places.begin(), words.places.end(), at);
      const std::size_t expected = found == words.places.end() ? kNone : *found;
      ASSERT_EQ(cursor.From(at, kNone), expected) << "round " << round << ", at " << at;
    }
  }
}

TEST(WordCursorTest, AWordEverywhereIsAtEveryPlaceAndNoWordNowhere) {
  WordPlaces everywhere;
  everywhere.everywhere = true;
  WordCursor anywhere(everywhere);
  // An everywhere cursor returns the asked position itself, even when asked about an earlier one.
  EXPECT_EQ(anywhere.From(5, kNone), 5u);
  EXPECT_EQ(anywhere.From(2, kNone), 2u);
  WordPlaces none;
  WordCursor nowhere(none);
  // With no places at all, every question gets `none`.
  EXPECT_EQ(nowhere.From(0, kNone), kNone);
}

// Pages rich in the words and tags the index looks for, in both cases, cut
// at every length around a block's: every kernel this processor runs finds
// what the plain one finds.
TEST(IndexPageTest, EveryKernelFindsWhatThePlainOneFinds) {
  static constexpr const char* kPieces[] = {"<style>p{}</style>",
                                            "<STYLE>",
                                            "<link rel=stylesheet href=a.css>",
                                            "<base href=x/>",
                                            " hidden",
                                            " HIDDEN ",
                                            " style=",
                                            " class=",
                                            " id =",
                                            " ID=",
                                            "did",
                                            "dd",
                                            "yl",
                                            "cla",
                                            "<st",
                                            "<li",
                                            "<ba",
                                            "<",
                                            " ",
                                            "\n",
                                            "=",
                                            "\"",
                                            "'",
                                            "x",
                                            "/"};
  const CandidateKernels runnable = RunnableCandidateKernels();
  std::mt19937 random(3);
  for (int round = 0; round < 300; ++round) {
    std::string page;
    // Up to 199 pieces give pages from empty to a few thousand bytes, so whole blocks, windows and
    // a byte-by-byte tail all occur.
    const std::size_t pieces = random() % 200;
    for (std::size_t i = 0; i < pieces; ++i) page += kPieces[random() % std::size(kPieces)];
    const PageIndex plain = IndexPage(page, MarkCandidatesPlain);
    // Kernels from index 1 on are each compared with the result of MarkCandidatesPlain on the same
    // page.
    for (std::size_t k = 1; k < runnable.count; ++k) {
      const PageIndex index = IndexPage(page, runnable.kernels[k]);
      ASSERT_EQ(index.sources.style_texts, plain.sources.style_texts) << page;
      ASSERT_EQ(index.sources.linked, plain.sources.linked) << page;
      ASSERT_EQ(index.sources.base, plain.sources.base) << page;
      // Only `places` is compared: pages this short stay far below kMost, so `everywhere` stays
      // false.
      for (const auto words :
           {&PageIndex::hidden, &PageIndex::style, &PageIndex::class_name, &PageIndex::id}) {
        ASSERT_EQ((index.*words).places, (plain.*words).places) << page;
      }
    }
  }
}

}  // namespace
}  // namespace skarvel::html
