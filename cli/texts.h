// Every text the user can see, in one place: the command line's and the windows'.
#pragma once

#include <string>
#include <string_view>

#include "engine/status.h"
#include "version.h"

namespace skarvel::texts {

// Adjacent literals join at compile time, so SKARVEL_VERSION must expand to a string literal; the
// title capitalizes the name and the --version text does not.
inline constexpr std::string_view kAppTitle = "Skarvel " SKARVEL_VERSION;
inline constexpr std::string_view kVersion = "skarvel " SKARVEL_VERSION;
inline constexpr std::string_view kProgramName = "skarvel";

// Names the backup file pattern and the exit codes 0, 1 and 2 as plain text, so nothing ties them
// to the code that produces them.
inline constexpr std::string_view kUsage =
    "Использование: skarvel [ПАРАМЕТР]... ФАЙЛ...\n"
    "Сжимает HTML-файлы на месте. Нетронутая копия каждого файла остаётся\n"
    "рядом с ним под именем \"BackUp - <имя файла>\".\n"
    "\n"
    "  -h, --help     показать эту справку и выйти\n"
    "  -V, --version  показать версию и выйти\n"
    "  --             всё, что дальше, — имена файлов (и те, что начинаются с \"-\")\n"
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
// The dialog's filter pattern for HTML, shown under kHtmlFiles; kAllPatterns pairs with kAllFiles
// in the same way.
inline constexpr std::string_view kHtmlPatterns = "*.htm; *.html";
inline constexpr std::string_view kBrowseFilesTitle = "Обзор файлов";
inline constexpr std::string_view kAllFiles = "Все файлы";
inline constexpr std::string_view kAllPatterns = "*.*";

// kNoFiles words a run given no file names, and kSeeHelp points the user to the --help text.
inline constexpr std::string_view kNoFiles = "не указан ни один файл";
inline constexpr std::string_view kSeeHelp = "Подробнее: skarvel --help";

// Both builders wrap their argument in ASCII double quotes.
std::string UnknownOption(std::string_view option);
std::string FileNotFound(std::string_view path);

// What went wrong, in a sentence that names the file.
std::string FailureMessage(const Status& status);

}  // namespace skarvel::texts
