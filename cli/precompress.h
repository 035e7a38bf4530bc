// Compressed copies of a page beside it, for web servers that send such a
// copy in its place (nginx's gzip_static and brotli_static, Caddy's
// precompressed): page.html.gz, page.html.br, page.html.zst.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace skarvel {

enum class Encoding { kGzip, kBrotli, kZstd };

struct EncodingName {
  Encoding encoding;
  std::string_view name;  // as --precompress takes it, and the copy's extension
};

// Every encoding, in the order copies are written.
std::span<const EncodingName> Encodings();

// Whether this build can compress: the POSIX program is built with
// libdeflate, brotli and zstd where they are found.
bool CanPrecompress();

// `data` compressed as hard as the encoding goes: gzip at libdeflate's
// highest level, brotli at quality 11, zstd at level 19. False where it
// could not be (no memory, or no support in this build).
bool Compress(Encoding encoding, std::string_view data, std::string* compressed);

}  // namespace skarvel
