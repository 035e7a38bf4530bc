// A page in memory, followed by the room the scan needs.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "engine/common/byte_vector.h"

namespace skarvel {

class PaddedPage {
 public:
  // What follows the page. The scan reads whole vectors, up to a vector
  // past the page's last byte, and its copies may write as far.
  // These bytes hold no whitespace and no "<", so that nothing read past the
  // end is text or markup to it.
  static constexpr std::string_view kTail = "4321432143214321";
  static_assert(kTail.size() >= ByteVector::kSize);

  PaddedPage() = default;

  // Room for a page of up to `capacity` bytes, to be written at Body() and
  // then sized with Resize.
  explicit PaddedPage(std::size_t capacity)
      : data_(std::make_unique_for_overwrite<char[]>(capacity + kTail.size())),
        capacity_(capacity) {
    Resize(capacity);
  }

  // A copy of `page`.
  explicit PaddedPage(std::string_view page) : PaddedPage(page.size()) {
    std::memcpy(data_.get(), page.data(), page.size());
  }

  char* Body() { return data_.get(); }
  std::size_t Size() const { return size_; }
  std::string_view Page() const { return {data_.get(), size_}; }

  // Makes the page its first `size` bytes, at most its capacity.
  void Resize(std::size_t size) {
    assert(size <= capacity_);
    size_ = size;
    std::memcpy(data_.get() + size_, kTail.data(), kTail.size());
  }

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  [[maybe_unused]] std::size_t capacity_ = 0;  // read by assertions alone
};

}  // namespace skarvel
