// A build without the compression libraries: --precompress is refused.
#include "cli/precompress.h"

namespace skarvel {
namespace {

constexpr EncodingName kEncodings[] = {
    {Encoding::kGzip, "gz"}, {Encoding::kBrotli, "br"}, {Encoding::kZstd, "zst"}};

}  // namespace

std::span<const EncodingName> Encodings() {
  return kEncodings;
}

bool CanPrecompress() {
  return false;
}

bool Compress(Encoding, std::string_view, std::string*) {
  return false;
}

}  // namespace skarvel
