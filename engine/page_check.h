// Whether a file is a page that compacting can only make smaller: the rest
// (images, plain text, pages in an encoding whose characters are not single
// bytes) would be damaged, so they are left alone.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace skarvel {

enum class PageKind {
  kPage,
  kNotAPage,      // neither named as a page nor sniffed as HTML
  kBinary,        // binary data bytes near its start
  kWideEncoding,  // UTF-16 or UTF-32, whose characters span several bytes
};

struct PageCheck {
  PageKind kind = PageKind::kPage;
  std::string_view encoding;  // for kWideEncoding: "UTF-16LE", "UTF-32BE"…
};

// The extensions of pages, without the dot, as `-r` takes them by default.
inline constexpr std::string_view kPageExtensions[] = {"htm", "html", "shtm", "shtml", "xhtml"};

// Whether `name` ends with "." and one of `extensions`, in any letter case.
bool HasExtension(std::string_view name, std::span<const std::string> extensions);
bool HasExtension(std::string_view name, std::span<const std::string_view> extensions);

// The encoding a byte-order mark or the pattern of zero bytes at the start of
// `content` shows, when it is one whose characters span several bytes.
std::string_view WideEncoding(std::string_view content);

// Sniffs the start of `content` as the MIME-sniffing standard does for HTML:
// after whitespace, a tag such as "<!DOCTYPE HTML", "<HTML", "<P" or "<!--".
bool SniffsAsHtml(std::string_view content);

// Whether the start of `content` holds a binary data byte (the sniffing
// standard's: a control byte other than TAB, LF, FF, CR and ESC).
bool HasBinaryBytes(std::string_view content);

// Extensions of pages in XML syntax, and of those in HTML syntax.
inline constexpr std::string_view kXmlPageExtensions[] = {"xhtml", "xht"};
inline constexpr std::string_view kHtmlPageExtensions[] = {"htm", "html", "shtm", "shtml"};

// What `content` is, for a file that its name does (or does not) say is a page.
PageCheck CheckPage(bool named_as_page, std::string_view content);

}  // namespace skarvel
