// The command line's options, each described once: its names, its value, its
// help and what it sets. The parser, --help and the check of the manual page
// all read the one table.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/precompress.h"
#include "engine/page_check.h"
#include "front_end/texts.h"

namespace skarvel {

// What the command line asks for: the state of one run, passed along.
struct Options {
  bool help = false;
  bool version = false;
  bool recursive = false;
  bool to_stdout = false;
  bool dry_run = false;
  bool verbose = false;
  bool quiet = false;
  bool no_backup = false;
  bool force = false;
  bool best = false;
  bool json = false;
  bool restore = false;
  bool delete_backups = false;
  std::string backup_dir;             // empty: backups beside the files
  std::string site_root;              // empty: the folder named to -r, or the page's
  bool assume_default_css = false;    // stylesheets not read leave blocks alone
  std::vector<Encoding> precompress;  // copies to write beside each page
  unsigned jobs = 0;                  // 0: as many as there are cores
  std::optional<std::string> output;
  std::vector<std::string> extensions{std::begin(kPageExtensions), std::end(kPageExtensions)};
  std::vector<std::string> paths;
};

// A wrong command line, worded.
struct UsageError {
  std::string text;
};

struct OptionSpec {
  char short_name;             // '\0' where it has none
  std::string_view long_name;  // without its "--"
  Localized value_name;        // what its value is called; empty for a flag
  Localized help;              // its help, one line for --help to wrap
  // Sets what the option asks for; `value` is empty for a flag.
  std::optional<UsageError> (*apply)(std::string_view value, const Texts& texts, Options& options);
  // Writes to standard output, which a program started from a window has not.
  bool needs_console = false;
  // Refused by a build without the compression libraries (the Windows one).
  bool needs_compressors = false;
};

std::span<const OptionSpec> OptionTable();

// Reads GNU-style options: short ones grouped ("-rv") or with their value
// attached or next ("-j4", "-j 4"), long ones with "=" or the next argument,
// "--" before names that begin with "-", and "-" for standard input. "/?"
// asks for help, as Windows programs do.
std::optional<UsageError> ParseCommandLine(const std::vector<std::string>& args, const Texts& texts,
                                           Options& options);

// Whether the pages come from standard input: "-" named, or no file.
bool ReadsStandardInput(const Options& options);

// Options that cannot go together: each is right alone, but not with the
// other. `output_is_stdout` says whether -o names standard output.
std::optional<UsageError> CheckCombinations(const Options& options, const Texts& texts,
                                            bool output_is_stdout);

enum class HelpLayout {
  kTerminal,    // 80 columns, each option's help in a column of its own
  kMessageBox,  // a paragraph to each option, for the box to wrap; no options
                // that need a console
};

// The text of --help.
std::string HelpText(const Texts& texts, HelpLayout layout);

}  // namespace skarvel
