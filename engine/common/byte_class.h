// Sets of byte values the scan looks for, each defined once by its members.
// Both forms come from that definition: a 256-entry table for one byte, and
// a vector form that marks sixteen bytes at once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "engine/common/byte_vector.h"

namespace skarvel {

class ByteClass {
 public:
  // A run of consecutive byte values, less at most one value inside it: the
  // vector form tests a run in three steps and takes a lone hole out in two,
  // which is fewer than testing the values one by one.
  struct Run {
    std::uint8_t low = 0;
    std::uint8_t high = 0;
    int hole = -1;  // the one value inside the run that is not a member, or -1
  };
  static constexpr std::size_t kMostRuns = 16;

  constexpr ByteClass(std::initializer_list<std::uint8_t> members) {
    for (std::uint8_t c : members) table_[c] = true;
    FindRuns();
  }

  // This class and `members` as well.
  constexpr ByteClass With(std::initializer_list<std::uint8_t> members) const {
    ByteClass more = *this;
    for (std::uint8_t c : members) more.table_[c] = true;
    more.FindRuns();
    return more;
  }

  constexpr bool operator[](std::uint8_t c) const { return table_[c]; }
  constexpr const std::array<bool, 256>& Table() const { return table_; }
  constexpr std::size_t RunCount() const { return run_count_; }
  constexpr Run RunAt(std::size_t i) const { return runs_[i]; }

 private:
  constexpr void FindRuns() {
    run_count_ = 0;
    for (int c = 0; c < 256;) {
      if (!table_[c]) {
        ++c;
        continue;
      }
      Run run{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c), -1};
      for (++c; c < 256; ++c) {
        if (table_[c]) {
          run.high = static_cast<std::uint8_t>(c);
        } else if (run.hole < 0 && c + 1 < 256 && table_[c + 1]) {
          run.hole = c;
        } else {
          break;
        }
      }
      if (run_count_ == kMostRuns) throw "a byte class of more runs than kMostRuns";
      runs_[run_count_++] = run;
    }
  }

  std::array<bool, 256> table_{};
  std::array<Run, kMostRuns> runs_{};
  std::size_t run_count_ = 0;
};

namespace byte_class_internal {

template <const ByteClass& kClass, std::size_t kIndex, typename Vector>
inline Vector RunMarks(Vector x) {
  constexpr ByteClass::Run kRun = kClass.RunAt(kIndex);
  if constexpr (kRun.low == kRun.high) {
    return x == Vector::Splat(kRun.low);
  } else if constexpr (kRun.hole < 0) {
    return x.Between(kRun.low, kRun.high);
  } else {
    return x.Between(kRun.low, kRun.high) ^
           (x == Vector::Splat(static_cast<std::uint8_t>(kRun.hole)));
  }
}

template <const ByteClass& kClass, typename Vector, std::size_t... kIndex>
inline Vector Marks(Vector x, std::index_sequence<kIndex...>) {
  return (RunMarks<kClass, kIndex>(x) | ...);
}

}  // namespace byte_class_internal

// Each byte of `x` that belongs to `kClass` set to all ones, the others zero.
template <const ByteClass& kClass, typename Vector>
inline Vector Members(Vector x) {
  static_assert(kClass.RunCount() > 0);
  return byte_class_internal::Marks<kClass>(x, std::make_index_sequence<kClass.RunCount()>{});
}

// Bit i set where byte i of `x` belongs to `kClass`.
template <const ByteClass& kClass, typename Vector>
inline std::uint32_t MemberBits(Vector x) {
  return Members<kClass>(x).Mask();
}

}  // namespace skarvel
