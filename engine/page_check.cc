/*
 * Decides whether a file's bytes may be compacted as a page. CheckPage first looks for a wide
 * encoding by byte-order mark or by the pattern of zero bytes, then for binary control bytes, and
 * only for a file whose name does not mark it as a page, for an HTML signature at the start. Apart
 * from the byte-order marks, each test looks at no more than the first kSniffLength bytes. The
 * extension matchers compare the part of a name after its last dot-delimited suffix without regard
 * to ASCII letter case.
 */
#include "engine/page_check.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace skarvel {
namespace {

// How much of a file sniffing looks at: the sniffing standard's resource header.
constexpr std::size_t kSniffLength = 1445;

// Folds only ASCII A to Z; every other byte, including those above 0x7F, passes unchanged, so
// matching is byte-wise and does not depend on the locale.
char Lower(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c;
}

// Vertical tab (0x0B) is not among these five bytes.
bool IsSniffSpace(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

template <typename Extension>
bool HasAnyExtension(std::string_view name, std::span<const Extension> extensions) {
  return std::any_of(extensions.begin(), extensions.end(), [name](std::string_view extension) {
    // The name must hold at least one byte before the dot: "html" and ".html" both fail against
    // "html" (4 and 5 are not above 5). An empty extension never matches.
    if (extension.empty() || name.size() <= extension.size() + 1) return false;
    // The byte just before the suffix must be the dot, so "a.phtml" does not end in "html".
    if (name[name.size() - extension.size() - 1] != '.') return false;
    const std::string_view end = name.substr(name.size() - extension.size());
    return std::equal(end.begin(), end.end(), extension.begin(), extension.end(),
                      [](char a, char b) { return Lower(a) == Lower(b); });
  });
}

// The HTML signatures of the sniffing standard, in lower case; each must be
// followed by a space or ">" (here also by the other whitespace bytes, which
// pages put there as often).
constexpr std::array<std::string_view, 17> kHtmlSignatures = {
    "<!doctype html", "<html", "<head",  "<script", "<iframe", "<h1",   "<div", "<font",
    "<table",         "<a",    "<style", "<title",  "<b",      "<body", "<br",  "<p",
    "<!--",
};

}  // namespace

bool HasExtension(std::string_view name, std::span<const std::string> extensions) {
  return HasAnyExtension(name, extensions);
}

bool HasExtension(std::string_view name, std::span<const std::string_view> extensions) {
  return HasAnyExtension(name, extensions);
}

std::string_view WideEncoding(std::string_view content) {
  const auto starts = [content](std::string_view mark) { return content.starts_with(mark); };
  using namespace std::string_view_literals;
  // The UTF-32LE mark begins with the UTF-16LE mark, so it must be tested first, or it would be
  // read as UTF-16LE.
  if (starts("\xFF\xFE\0\0"sv)) return "UTF-32LE";
  if (starts("\0\0\xFE\xFF"sv)) return "UTF-32BE";
  if (starts("\xFF\xFE"sv)) return "UTF-16LE";
  if (starts("\xFE\xFF"sv)) return "UTF-16BE";
  // Without a mark: ASCII characters, which markup is made of, leave zero
  // bytes in the same places of most groups of two or four bytes.
  const std::size_t length = std::min(content.size(), kSniffLength) & ~std::size_t{3};
  // The length is rounded down to whole groups of four bytes; with fewer than four there is
  // nothing to count.
  if (length < 4) return {};
  std::array<std::size_t, 4> zeros{};
  // zeros[k] counts the zero bytes at offset k of every four-byte group.
  for (std::size_t i = 0; i < length; ++i) zeros[i % 4] += content[i] == '\0';
  const std::size_t groups = length / 4;
  // "most" means at least three quarters of the groups and "few" at most a tenth. For
  // "<\0\0\0p\0\0\0>\0\0\0" there are 3 groups and zeros is {0, 3, 3, 3}: few(0) holds (0 <= 3),
  // and most(3) holds (12 >= 9), so the result is UTF-32LE.
  const auto most = [groups](std::size_t count) { return count * 4 >= groups * 3; };
  const auto few = [groups](std::size_t count) { return count * 10 <= groups; };
  if (few(zeros[0]) && most(zeros[1]) && most(zeros[2]) && most(zeros[3])) return "UTF-32LE";
  if (most(zeros[0]) && most(zeros[1]) && most(zeros[2]) && few(zeros[3])) return "UTF-32BE";
  if (few(zeros[0]) && few(zeros[2]) && most(zeros[1]) && most(zeros[3])) return "UTF-16LE";
  if (most(zeros[0]) && most(zeros[2]) && few(zeros[1]) && few(zeros[3])) return "UTF-16BE";
  return {};
}

bool SniffsAsHtml(std::string_view content) {
  content = content.substr(0, kSniffLength);
  // The mark is looked for after the cut to kSniffLength bytes.
  if (content.starts_with("\xEF\xBB\xBF")) content.remove_prefix(3);
  const std::size_t start =
      std::find_if_not(content.begin(), content.end(), IsSniffSpace) - content.begin();
  content.remove_prefix(start);
  return std::any_of(kHtmlSignatures.begin(), kHtmlSignatures.end(), [content](auto signature) {
    // A byte must follow the signature, so content that ends right after "<p" does not match.
    if (content.size() <= signature.size()) return false;
    const char after = content[signature.size()];
    // The signatures are already lower case, so only the content's byte is folded.
    return std::equal(signature.begin(), signature.end(), content.begin(),
                      [](char a, char b) { return a == Lower(b); }) &&
           (after == '>' || IsSniffSpace(after));
  });
}

bool HasBinaryBytes(std::string_view content) {
  content = content.substr(0, kSniffLength);
  return std::any_of(content.begin(), content.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x08 || byte == 0x0B || (byte >= 0x0E && byte <= 0x1A) ||
           (byte >= 0x1C && byte <= 0x1F);
  });
}

// The wide-encoding test comes first because the zero bytes of UTF-16 or UTF-32 text would
// otherwise count as binary. The binary test applies even to files named as pages. Only the sniff
// depends on the name. Empty content yields kPage when named and kNotAPage when not.
PageCheck CheckPage(bool named_as_page, std::string_view content) {
  if (const std::string_view encoding = WideEncoding(content); !encoding.empty()) {
    return {PageKind::kWideEncoding, encoding};
  }
  if (HasBinaryBytes(content)) return {PageKind::kBinary, {}};
  if (!named_as_page && !SniffsAsHtml(content)) return {PageKind::kNotAPage, {}};
  // The default PageCheck is kPage with no encoding.
  return {};
}

}  // namespace skarvel
