// Every text the user can see, in one place: the command line's and the windows'.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "skarvel/status.h"
#include "skarvel/version.h"

namespace skarvel::texts {

inline constexpr std::string_view kAppTitle = "Skarvel " SKARVEL_VERSION;
inline constexpr std::string_view kVersion = "skarvel " SKARVEL_VERSION;
inline constexpr std::string_view kProgramName = "skarvel";

// The help before and after the options, which cli/options.cc lists.
inline constexpr std::string_view kUsageIntro =
    "Использование: skarvel [ПАРАМЕТР]... [ФАЙЛ]...\n"
    "Сжимает HTML-страницы на месте, не меняя того, что видит читатель. Нетронутая\n"
    "копия каждого файла остаётся рядом с ним под именем \"BackUp - <имя файла>\".\n"
    "Без файлов, когда ввод не терминал, и с файлом \"-\" читает стандартный ввод\n"
    "и пишет сжатую страницу в стандартный вывод. Сжимаются только страницы: файлы\n"
    "с расширением страницы или с HTML в начале; с двоичными данными, в UTF-16 и\n"
    "UTF-32 — нет.\n"
    "\n";
inline constexpr std::string_view kUsageEnd =
    "  --                всё, что дальше, — имена файлов (и те, что начинаются с \"-\")\n"
    "\n"
    "Код возврата: 0, если все файлы сжаты; 1, если хотя бы один сжать не удалось;\n"
    "2, если командная строка неверна.\n";

// The main window and its messages.
inline constexpr std::string_view kMainCaption = "Skarvel v" SKARVEL_VERSION;
inline constexpr std::string_view kPathLabel = "Введите путь к файлу для оптимизации:";
inline constexpr std::string_view kBrowse = "Обзор";
inline constexpr std::string_view kOptimize = "Оптимизировать";
inline constexpr std::string_view kExit = "Выход";
inline constexpr std::string_view kNothingEntered = "Не чего не введено!";

// The open-file dialog.
inline constexpr std::string_view kChooseFileTitle = "Выберите файл для оптимизации";
inline constexpr std::string_view kHtmlFiles = "HTML файлы";
inline constexpr std::string_view kHtmlPatterns = "*.htm; *.html";
inline constexpr std::string_view kBrowseFilesTitle = "Обзор файлов";
inline constexpr std::string_view kAllFiles = "Все файлы";
inline constexpr std::string_view kAllPatterns = "*.*";

inline constexpr std::string_view kNoFiles = "не указан ни один файл";
inline constexpr std::string_view kSeeHelp = "Подробнее: skarvel --help";
inline constexpr std::string_view kStandardInput = "(стандартный ввод)";
inline constexpr std::string_view kInputAlone =
    "\"-\" (стандартный ввод) сжимается только один, без других файлов";
inline constexpr std::string_view kOutputNeedsOneInput = "с -o сжимается только один файл";
inline constexpr std::string_view kStdoutOrOutput = "-c и -o вместе не имеют смысла";

std::string UnknownOption(std::string_view option);
std::string MissingArgument(std::string_view option);
std::string BadJobs(std::string_view value);
inline constexpr std::string_view kJsonOrStdout =
    "--json пишет отчёт в стандартный вывод: страницы туда же (-c, -o -, ввод без -o) нельзя";
inline constexpr std::string_view kNoPrecompression =
    "эта сборка не умеет сжимать копии: --precompress недоступен";
std::string UnknownEncoding(std::string_view name);
inline constexpr std::string_view kEmptyExtensions = "список расширений --ext пуст";
std::string CannotReadInput(std::string_view reason);
std::string CannotWriteOutput(std::string_view reason);
std::string NoThreads(std::string_view reason);

// A name as messages show it: control characters, a line break among them,
// written as escapes, so that every message stays one line.
std::string Printable(std::string_view name);

// Files a run leaves alone, and says so.
std::string SkippedBackup(std::string_view path);
std::string SkippedLinkOutside(std::string_view path);
std::string SkippedLinkToOther(std::string_view path);
std::string SkippedDanglingLink(std::string_view path);
std::string SkippedSpecialFile(std::string_view path);
// An -o file that must not be written.
std::string OutputIsInput(std::string_view output);
std::string OutputNotAFile(std::string_view output);

// Numbers grouped by thousands, the Russian way: 12 345 678.
std::string GroupedNumber(std::uint64_t number);

// One file's line of a report: "page.html: 12 345 → 10 001 байт (−19,0 %)",
// or "page.html: 2 345 байт, уже сжат".
std::string SizesLine(std::string_view name, std::uint64_t before, std::uint64_t after);
// A compressed copy written beside a page, or found up to date there.
std::string CopyLine(std::string_view name, std::uint64_t size);
std::string CopyUpToDate(std::string_view name);
// The report's last line, over `files` files.
std::string TotalLine(std::uint64_t files, std::uint64_t before, std::uint64_t after);
// What the main window says after a good run: "Готово: с 12 345 до 10 001
// байт (-19,0 %)", in glyphs that every dialog font has.
std::string Saved(std::uint64_t before, std::uint64_t after);
inline constexpr std::string_view kAlreadyCompactFile = "Файл уже сжат";
// The progress bar's counts: "12/40 файлов, 3,2 МБ".
std::string ProgressCounts(std::uint64_t files_done, std::uint64_t files, std::uint64_t bytes_done);
std::string FileNotFound(std::string_view path);

// --restore and --delete-backups, done or (`dry_run`) to be done.
std::string RestoredLine(std::string_view path, std::string_view backup, bool dry_run);
std::string NoBackup(std::string_view path, std::string_view backup);
std::string NoPlaceForBackup(std::string_view path);
std::string DeletedLine(std::string_view backup, bool dry_run);
inline constexpr std::string_view kRestoreOrDelete = "--restore и --delete-backups вместе нельзя";
inline constexpr std::string_view kBackupsNeedFiles =
    "--restore и --delete-backups работают с файлами на месте: без -c, -o и ввода";

// What went wrong, in a sentence that names the file.
std::string FailureMessage(const Status& status);

}  // namespace skarvel::texts
