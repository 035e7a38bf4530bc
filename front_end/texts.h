// Every text the user can see, in one place: the command line's, in English
// and Russian, and the windows', which speak Russian.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "skarvel/status.h"
#include "skarvel/version.h"

namespace skarvel {

enum class Language { kEnglish, kRussian };

// One text in each language the command line speaks. English texts are
// ASCII, so that they read right whatever the terminal's character set.
struct Localized {
  std::string_view english;
  std::string_view russian;
};

namespace texts {

inline constexpr std::string_view kAppTitle = "Skarvel " SKARVEL_VERSION;
inline constexpr std::string_view kVersion = "skarvel " SKARVEL_VERSION;
inline constexpr std::string_view kProgramName = "skarvel";

// The main window and its messages.
inline constexpr std::string_view kMainCaption = "Skarvel v" SKARVEL_VERSION;
inline constexpr std::string_view kPathLabel = "Введите путь к файлу для оптимизации:";
inline constexpr std::string_view kBrowse = "Обзор";
inline constexpr std::string_view kOptimize = "Оптимизировать";
inline constexpr std::string_view kExit = "Выход";
inline constexpr std::string_view kNothingEntered = "Не чего не введено!";
inline constexpr std::string_view kAlreadyCompactFile = "Файл уже сжат";

// The open-file dialog.
inline constexpr std::string_view kChooseFileTitle = "Выберите файл для оптимизации";
inline constexpr std::string_view kHtmlFiles = "HTML файлы";
inline constexpr std::string_view kHtmlPatterns = "*.htm; *.html";
inline constexpr std::string_view kBrowseFilesTitle = "Обзор файлов";
inline constexpr std::string_view kAllFiles = "Все файлы";
inline constexpr std::string_view kAllPatterns = "*.*";

// A name as messages show it: control characters, a line break among them,
// written as escapes, so that every message stays one line.
std::string Printable(std::string_view name);

}  // namespace texts

// The texts of messages, reports and help, in one language. Cheap to copy.
class Texts {
 public:
  explicit constexpr Texts(Language language) : language_(language) {}

  Language language() const { return language_; }
  std::string_view operator()(const Localized& text) const {
    return language_ == Language::kRussian ? text.russian : text.english;
  }

  // The help's paragraphs around the options, which cli/options.cc lists:
  // each one line, for the help to wrap as its window or terminal needs.
  std::string_view UsageLine() const;
  std::string_view Description() const;
  std::string_view FilterNote() const;  // standard input and output
  std::string_view PagesNote() const;
  std::string_view OptionsEnd() const;  // what "--" does
  std::string_view ExitStatus() const;

  std::string_view NoFiles() const;
  std::string_view SeeHelp(bool in_a_box) const;
  // Who holds the copyright and under what licence, for --version.
  std::string_view Licence() const;
  std::string_view StandardInput() const;
  std::string_view InputAlone() const;
  std::string_view OutputNeedsOneInput() const;
  std::string_view StdoutOrOutput() const;
  std::string_view JsonOrStdout() const;
  std::string_view NoPrecompression() const;
  std::string_view EmptyExtensions() const;
  std::string_view RestoreOrDelete() const;
  std::string_view BackupsNeedFiles() const;

  std::string UnknownOption(std::string_view option) const;
  std::string MissingArgument(std::string_view option) const;
  std::string BadJobs(std::string_view value) const;
  std::string UnknownEncoding(std::string_view name) const;
  std::string CannotReadInput(std::string_view reason) const;
  std::string CannotWriteOutput(std::string_view reason) const;
  std::string NoThreads(std::string_view reason) const;

  // Files a run leaves alone, and says so.
  std::string SkippedBackup(std::string_view path) const;
  std::string SkippedLinkOutside(std::string_view path) const;
  std::string SkippedLinkToOther(std::string_view path) const;
  std::string SkippedDanglingLink(std::string_view path) const;
  std::string SkippedSpecialFile(std::string_view path) const;
  // An -o file that must not be written.
  std::string OutputIsInput(std::string_view output) const;
  std::string OutputNotAFile(std::string_view output) const;

  // Numbers grouped by thousands as the language writes them: 12,345,678 or
  // 12 345 678 (with no-break spaces).
  std::string GroupedNumber(std::uint64_t number) const;

  // One file's line of a report: "page.html: 12,345 -> 10,001 bytes (-19.0%)",
  // or "page.html: 2,345 bytes, already compact".
  std::string SizesLine(std::string_view name, std::uint64_t before, std::uint64_t after) const;
  // A stylesheet the page links that could not be read, for which the
  // whitespace beside its blocks was kept.
  std::string UnreadStylesheetLine(std::string_view page, std::string_view address) const;
  // A compressed copy written beside a page, or found up to date there.
  std::string CopyLine(std::string_view name, std::uint64_t size) const;
  std::string CopyUpToDate(std::string_view name) const;
  // The report's last line, over `files` files.
  std::string TotalLine(std::uint64_t files, std::uint64_t before, std::uint64_t after) const;
  // What the main window says after a good run: "Готово: с 12 345 до 10 001
  // байт (-19,0 %)", in glyphs that every dialog font has.
  std::string Saved(std::uint64_t before, std::uint64_t after) const;
  // The progress bar's counts: "12/40 files, 3.2 MB".
  std::string ProgressCounts(std::uint64_t files_done, std::uint64_t files,
                             std::uint64_t bytes_done) const;
  std::string FileNotFound(std::string_view path) const;

  // --restore and --delete-backups, done or (`dry_run`) to be done.
  std::string RestoredLine(std::string_view path, std::string_view backup, bool dry_run) const;
  std::string NoBackup(std::string_view path, std::string_view backup) const;
  std::string DeletedLine(std::string_view backup, bool dry_run) const;

  // What went wrong, in a sentence that names the file.
  std::string FailureMessage(const Status& status) const;

 private:
  bool russian() const { return language_ == Language::kRussian; }
  std::string Pick(std::string_view english, std::string_view russian) const {
    return std::string(language_ == Language::kRussian ? russian : english);
  }
  std::string PercentSaved(std::uint64_t before, std::uint64_t after, std::string_view minus) const;
  std::string SizesBeforeAndAfter(std::uint64_t before, std::uint64_t after) const;
  std::string_view Files(std::uint64_t count) const;

  Language language_;
};

}  // namespace skarvel
