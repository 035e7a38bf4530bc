#include "engine/style_sheets.h"

#include <algorithm>

#include "engine/html/style_sources.h"
#include "engine/padded_page.h"

namespace skarvel {
namespace {

// Imports deeper than this are taken as a sheet that cannot be read.
constexpr int kDeepestImport = 16;

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && IsAsciiSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsAsciiSpace(text.back())) text.remove_suffix(1);
  return text;
}

// Whether an address names a scheme ("https:", "data:") or a host ("//host"):
// nothing a file in the tree can stand for.
bool IsRemote(std::string_view address) {
  if (address.starts_with("//") || address.starts_with("\\\\")) return true;
  for (std::size_t i = 0; i < address.size(); ++i) {
    const char c = address[i];
    if (c == ':') return i > 0;
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'))) {
      return false;
    }
  }
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string decoded;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() + 0 && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      decoded += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      decoded += text[i];
    }
  }
  return decoded;
}

}  // namespace

std::string StyleSheets::FolderOf(const std::string& path) const {
  const std::size_t last = path.find_last_of(file_system_.PathSeparators());
  return last == std::string::npos ? std::string() : path.substr(0, last + 1);
}

StyleSheets::Resolved StyleSheets::Resolve(std::string_view address, const std::string& folder,
                                           const std::string& root) const {
  Resolved resolved;
  address = Trimmed(address);
  address = address.substr(0, address.find_first_of("?#"));
  if (address.empty() || IsRemote(address)) return resolved;
  const std::string decoded = PercentDecoded(address);
  const std::string_view separators = file_system_.PathSeparators();
  // A name that ends in a separator is a folder, no sheet.
  if (separators.find(decoded.back()) != std::string_view::npos) return resolved;
  // The path from the root, its ".." taken as a web server takes them: none
  // goes above the root. How far above it they would go, read as files are.
  std::vector<std::string> parts;
  std::size_t above = 0;
  const auto add = [&](std::string_view text) {
    std::size_t at = 0;
    while (at <= text.size()) {
      std::size_t end = text.find_first_of(separators, at);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view part = text.substr(at, end - at);
      if (part == "..") {
        if (parts.empty()) {
          ++above;
        } else {
          parts.pop_back();
        }
      } else if (!part.empty() && part != ".") {
        parts.emplace_back(part);
      }
      at = end + 1;
    }
  };
  const bool from_root = separators.find(decoded.front()) != std::string_view::npos;
  if (!from_root) {
    if (!folder.starts_with(root)) return resolved;
    add(std::string_view(folder).substr(root.size()));
  }
  add(decoded);
  if (parts.empty()) return resolved;
  std::string below_root;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) below_root += separators.front();
    below_root += parts[i];
  }
  resolved.path = root + below_root;
  if (above > 0) {
    // The same address read from a folder, past the root: "../css/a.css"
    // from the root's own pages.
    std::string outside = root;
    for (std::size_t i = 0; i < above; ++i) {
      outside += "..";
      outside += separators.front();
    }
    resolved.outside = outside + below_root;
  }
  return resolved;
}

std::shared_ptr<const StyleSheets::Sheet> StyleSheets::Load(const std::string& path,
                                                            const std::string& root, int depth) {
  if (const auto cached = sheets_.find(path); cached != sheets_.end()) return cached->second;
  auto sheet = std::make_shared<Sheet>();
  // A sheet that imports itself, round a loop, adds nothing the second time.
  if (std::find(loading_.begin(), loading_.end(), path) != loading_.end()) return sheet;
  PaddedPage text;
  const Status read = depth > kDeepestImport ? Status(Failure::kCannotRead, path)
                                             : file_system_.ReadFile(path, text);
  if (read.failure() == Failure::kNotFound || read.failure() == Failure::kDanglingLink) {
    // A browser gets no sheet from this tree either.
  } else if (!read.ok()) {
    sheet->unread.push_back(path);
    sheet->style.inline_level.all = !assume_default_css_;
  } else {
    css::ReadStyleSheet(text.Page(), sheet->style);
    std::vector<std::string> imports;
    imports.swap(sheet->style.imports);
    loading_.push_back(path);
    for (const std::string& address : imports) {
      AddLinked(address, FolderOf(path), root, depth + 1, sheet->style, sheet->unread);
    }
    loading_.pop_back();
  }
  sheets_[path] = sheet;
  return sheet;
}

void StyleSheets::AddLinked(std::string_view address, const std::string& folder,
                            const std::string& root, int depth, css::WhitespaceStyle& style,
                            std::vector<std::string>& unread) {
  const Resolved resolved = Resolve(address, folder, root);
  // A sheet on another host, or one a browser reading files would find
  // outside the root, is not read.
  if (resolved.path.empty() ||
      (!resolved.outside.empty() && file_system_.Exists(resolved.outside))) {
    unread.emplace_back(address);
    if (!assume_default_css_) style.inline_level.all = true;
    if (resolved.path.empty()) return;
  }
  const std::shared_ptr<const Sheet> sheet = Load(resolved.path, root, depth);
  style.inline_level.Merge(sheet->style.inline_level);
  style.keeping.Merge(sheet->style.keeping);
  unread.insert(unread.end(), sheet->unread.begin(), sheet->unread.end());
}

std::shared_ptr<const PageStyle> StyleSheets::StyleOf(const std::string& path,
                                                      const html::StyleSources& sources,
                                                      const std::string& site_root) {
  css::WhitespaceStyle own = html::ReadOwnStyle(sources);
  std::vector<std::string> linked = sources.linked;
  linked.insert(linked.end(), own.imports.begin(), own.imports.end());
  own.imports.clear();
  if (linked.empty()) return std::make_shared<const PageStyle>(PageStyle{std::move(own), {}});
  // Addresses are resolved between paths with their links followed, so that
  // any spelling of the root and the page agrees.
  const std::string_view separators = file_system_.PathSeparators();
  const auto with_separator = [&](std::string folder) {
    if (folder.empty() || separators.find(folder.back()) == std::string_view::npos) {
      folder += separators.front();
    }
    return folder;
  };
  std::string resolved_page;
  std::string root;
  if (!file_system_.ResolvePath(path, &resolved_page).ok() ||
      (!site_root.empty() && !file_system_.ResolvePath(site_root, &root).ok())) {
    resolved_page.clear();
  }
  std::string folder = FolderOf(resolved_page);
  root = site_root.empty() ? folder : with_separator(root);
  if (!sources.base.empty() && !folder.empty()) {
    // Relative addresses go from the base's folder; one on another host
    // takes them all there.
    const std::string_view base = Trimmed(sources.base);
    const std::string_view base_folder = base.substr(0, base.find_last_of("/\\") + 1);
    if (IsRemote(base)) {
      folder.clear();
    } else if (!base_folder.empty()) {
      const Resolved resolved = Resolve(std::string(base_folder) + "x", folder, root);
      folder = resolved.path.empty() ? std::string() : FolderOf(resolved.path);
    }
  }
  // Pages of a site link the same sheets from the same folders: what those
  // give is put together once and shared.
  std::string key = folder + '\n' + root;
  for (const std::string& address : linked) key += '\n' + address;
  std::shared_ptr<const PageStyle> combined;
  {
    std::lock_guard lock(mutex_);
    std::shared_ptr<const PageStyle>& cached = combined_[key];
    if (cached == nullptr) {
      auto style = std::make_shared<PageStyle>();
      for (const std::string& address : linked) {
        if (folder.empty()) {
          style->unread.push_back(address);
          if (!assume_default_css_) style->style.inline_level.all = true;
          continue;
        }
        AddLinked(address, folder, root, 0, style->style, style->unread);
      }
      cached = std::move(style);
    }
    combined = cached;
  }
  if (own.Empty()) return combined;
  auto page = std::make_shared<PageStyle>(*combined);
  page->style.Merge(own);
  return page;
}

std::vector<std::shared_ptr<const PageStyle>> StyleSheets::StylesFromEveryRoot(
    const std::string& path, const html::StyleSources& sources) {
  std::vector<std::shared_ptr<const PageStyle>> styles;
  std::string resolved;
  if (!file_system_.ResolvePath(path, &resolved).ok()) return styles;
  std::string folder = FolderOf(resolved);
  while (!folder.empty()) {
    styles.push_back(StyleOf(path, sources, folder));
    // The folder above: this one's name and separator taken off.
    folder = FolderOf(folder.substr(0, folder.size() - 1));
  }
  return styles;
}

}  // namespace skarvel
