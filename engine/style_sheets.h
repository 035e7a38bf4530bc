// The stylesheets a run's pages link, read once per run and shared between
// its threads, and the CSS each page sees with them.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/css/whitespace_style.h"
#include "engine/file_system.h"
#include "engine/html/style_sources.h"

namespace skarvel {

struct PageStyle {
  css::WhitespaceStyle style;
  // The addresses of linked stylesheets that could not be read (on another
  // host, a file outside the site root, or a file that cannot be read), as
  // written.
  std::vector<std::string> unread;
};

class StyleSheets {
 public:
  // `assume_default_css`: a stylesheet that cannot be read is taken to leave
  // blocks alone, rather than to make every element inline-level.
  StyleSheets(FileSystem& file_system, bool assume_default_css)
      : file_system_(file_system), assume_default_css_(assume_default_css) {}

  // What the CSS that the page at `path`, whose `sources` those are, sees does to its
  // whitespace: its STYLE elements and the local stylesheets it links and
  // they import. Addresses beginning with "/" are found under `site_root`
  // (empty: the page's folder), and none is read outside it. A sheet not in
  // the tree at all gives no rules, as it gives a browser none. Never
  // reaches out to the network.
  std::shared_ptr<const PageStyle> StyleOf(const std::string& path,
                                           const html::StyleSources& sources,
                                           const std::string& site_root);

  // The same with each folder the page is in, from its own up, taken as the
  // site root: for a page compacted by a run whose root is not known.
  std::vector<std::shared_ptr<const PageStyle>> StylesFromEveryRoot(
      const std::string& path, const html::StyleSources& sources);

 private:
  struct Sheet {
    css::WhitespaceStyle style;  // its imports' included
    std::vector<std::string> unread;
  };

  // The file a stylesheet address leads to, from the folder `folder` (with
  // a separator at its end), under `root`: empty where it is no local file.
  // Where its ".." go above the root, `outside` is where they lead, read as
  // files are, and `path` is where a web server serving the root leads.
  struct Resolved {
    std::string path;
    std::string outside;
  };
  Resolved Resolve(std::string_view address, const std::string& folder,
                   const std::string& root) const;
  std::string FolderOf(const std::string& path) const;
  // The sheet at `path`, read and cached; `depth` counts the imports that led to it.
  std::shared_ptr<const Sheet> Load(const std::string& path, const std::string& root, int depth);
  void AddLinked(std::string_view address, const std::string& folder, const std::string& root,
                 int depth, css::WhitespaceStyle& style, std::vector<std::string>& unread);

  FileSystem& file_system_;
  const bool assume_default_css_;
  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<const Sheet>> sheets_;
  // What the sheets a page links give, by the folder and root they are
  // found from and their addresses.
  std::map<std::string, std::shared_ptr<const PageStyle>> combined_;
  std::vector<std::string> loading_;  // the chain of imports being read, for cycles
};

}  // namespace skarvel
