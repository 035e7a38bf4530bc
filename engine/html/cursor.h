// Reading and writing the page in place: the write position never passes the read position.
// Part of the scanner: included by engine/scanner.cc alone.
#pragma once

#include "engine/html/scanner_class.h"

namespace skarvel::html {

template <bool kBest>
inline void Scanner<kBest>::Put(std::uint8_t c) {
  changed_ |= buf_[write_] != c;
  buf_[write_++] = c;
}

// Copies the bytes from `from` up to `to` to the output.
template <bool kBest>
inline void Scanner<kBest>::CopyRange(std::size_t from, std::size_t to) {
  const std::size_t count = to - from;
  CopyDown(buf_ + write_, buf_ + from, count);
  write_ += count;
}

// Copies the bytes from read_ up to `to`, and reads on from there.
template <bool kBest>
inline void Scanner<kBest>::CopyTo(std::size_t to) {
  CopyRange(read_, to);
  read_ = to;
}

// Past the bytes of `kClass` from `at` on.
template <bool kBest>
template <const ByteClass& kClass>
inline std::size_t Scanner<kBest>::Skip(std::size_t at) const {
  // Most runs are empty: one byte looked up first.
  if (at < end_ && !kClass[buf_[at]]) return at;
  if (at + ByteVector::kSize <= end_) {
    // Most runs are shorter than a vector: one look, then bytes.
    const std::uint32_t others =
        ~MemberBits<kClass>(ByteVector::Load(buf_ + at)) & ByteVector::kAllLanes;
    if (others != 0) return at + static_cast<std::size_t>(std::countr_zero(others));
    at += ByteVector::kSize;
  }
  while (at < end_ && kClass[buf_[at]]) ++at;
  return at;
}

template <bool kBest>
inline std::size_t Scanner<kBest>::SkipSpaces(std::size_t at) const {
  return Skip<kWhitespace>(at);
}

template <bool kBest>
inline bool Scanner<kBest>::TextAt(std::size_t at, std::string_view text) const {
  return at + text.size() <= end_ && std::memcmp(buf_ + at, text.data(), text.size()) == 0;
}

// `lower_text` in any letter case.
template <bool kBest>
inline bool Scanner<kBest>::FoldedTextAt(std::size_t at, std::string_view lower_text) const {
  if (at + lower_text.size() > end_) return false;
  for (std::size_t i = 0; i < lower_text.size(); ++i) {
    if (Lower(buf_[at + i]) != static_cast<std::uint8_t>(lower_text[i])) return false;
  }
  return true;
}

// The first `c` from `from` up to `to`, or `to`.
template <bool kBest>
inline std::size_t Scanner<kBest>::FindByte(std::size_t from, std::size_t to,
                                            std::uint8_t c) const {
  const void* found = std::memchr(buf_ + from, c, to - from);
  return found ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - buf_) : to;
}

// The last `c` from `from` up to `to`, or kNowhere.
template <bool kBest>
inline std::size_t Scanner<kBest>::FindLastByte(std::size_t from, std::size_t to,
                                                std::uint8_t c) const {
  const std::uint8_t* found = skarvel::FindLastByte(buf_ + from, buf_ + to, c);
  return found ? static_cast<std::size_t>(found - buf_) : kNowhere;
}

// The position just after the first `c` at or after `at`, or end_.
template <bool kBest>
inline std::size_t Scanner<kBest>::After(std::size_t at, std::uint8_t c) const {
  const std::size_t found = FindByte(at, end_, c);
  return found < end_ ? found + 1 : end_;
}

// The first byte of `kClass` from `at` on, or end_.
template <bool kBest>
template <const ByteClass& kClass>
inline std::size_t Scanner<kBest>::Find(std::size_t at) const {
  // Many names are one letter long: one byte looked up first.
  if (at < end_ && kClass[buf_[at]]) return at;
  return static_cast<std::size_t>(
      FindMarked(buf_ + at, end_ - at, [](ByteVector x) { return MemberBits<kClass>(x); }) - buf_);
}

template <bool kBest>
inline std::string_view Scanner<kBest>::View(std::size_t from, std::size_t to) const {
  return {reinterpret_cast<const char*>(buf_) + from, to - from};
}

}  // namespace skarvel::html
