/*
 * Compresses a page with libdeflate, brotli or zstd, as Compress picks by encoding, and names the
 * encodings --precompress accepts. Each helper sizes `compressed` to its library's worst-case
 * bound, compresses into it, and shrinks it to the size written, returning false on any failure.
 */
#include "cli/precompress.h"

#include <brotli/encode.h>
#include <libdeflate.h>
#include <zstd.h>

#include <memory>

namespace skarvel {
namespace {

constexpr EncodingName kEncodings[] = {
    {Encoding::kGzip, "gz"}, {Encoding::kBrotli, "br"}, {Encoding::kZstd, "zst"}};

bool Gzip(std::string_view data, std::string* compressed) {
  // Level 12 is libdeflate's highest; the unique_ptr frees the compressor on every return.
  const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(12), libdeflate_free_compressor);
  if (!compressor) return false;
  compressed->resize(libdeflate_gzip_compress_bound(compressor.get(), data.size()));
  const std::size_t size = libdeflate_gzip_compress(compressor.get(), data.data(), data.size(),
                                                    compressed->data(), compressed->size());
  compressed->resize(size);
  // libdeflate returns 0 when the output did not fit, so an empty result counts as failure.
  return size != 0;
}

bool Brotli(std::string_view data, std::string* compressed) {
  std::size_t size = BrotliEncoderMaxCompressedSize(data.size());
  // A bound of 0 means the input is too large for brotli to give one.
  if (size == 0) return false;
  compressed->resize(size);
  // Brotli reads size as the room available and writes back the number of bytes it produced.
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT,
                             data.size(), reinterpret_cast<const std::uint8_t*>(data.data()), &size,
                             reinterpret_cast<std::uint8_t*>(compressed->data()))) {
    return false;
  }
  compressed->resize(size);
  return true;
}

bool Zstd(std::string_view data, std::string* compressed) {
  compressed->resize(ZSTD_compressBound(data.size()));
  const std::size_t size =
      ZSTD_compress(compressed->data(), compressed->size(), data.data(), data.size(), 19);
  // ZSTD_compress returns an error code in the same size_t, told apart only by ZSTD_isError.
  if (ZSTD_isError(size)) return false;
  compressed->resize(size);
  return true;
}

}  // namespace

std::span<const EncodingName> Encodings() {
  return kEncodings;
}

bool CanPrecompress() {
  return true;
}

bool Compress(Encoding encoding, std::string_view data, std::string* compressed) {
  switch (encoding) {
    case Encoding::kGzip:
      return Gzip(data, compressed);
    case Encoding::kBrotli:
      return Brotli(data, compressed);
    case Encoding::kZstd:
      return Zstd(data, compressed);
  }
  // Reached only for a value outside the three enumerators.
  return false;
}

}  // namespace skarvel
