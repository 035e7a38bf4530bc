#include "cli/command_line.h"

#include "cli/exit_codes.h"
#include "cli/texts.h"
#include "engine/compact_file.h"

namespace skarvel {
namespace {

struct ParsedCommandLine {
  bool help = false;
  bool version = false;
  std::string bad_option;
  std::vector<std::string> paths;
};

ParsedCommandLine Parse(const std::vector<std::string>& args) {
  ParsedCommandLine parsed;
  bool options_end = false;
  for (const std::string& arg : args) {
    if (options_end || arg.size() < 2 || arg[0] != '-') {
      parsed.paths.push_back(arg);
    } else if (arg == "--") {
      options_end = true;
    } else if (arg == "-h" || arg == "--help") {
      parsed.help = true;
    } else if (arg == "-V" || arg == "--version") {
      parsed.version = true;
    } else if (parsed.bad_option.empty()) {
      parsed.bad_option = arg;
    }
  }
  return parsed;
}

std::string ErrorLine(std::string_view text) {
  return std::string(texts::kProgramName) + ": " + std::string(text);
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, FileSystem& file_system,
                   ProgressDisplay& display, const CommandLineOutput& output) {
  const ParsedCommandLine parsed = Parse(args);
  if (!parsed.bad_option.empty()) {
    output.error(ErrorLine(texts::UnknownOption(parsed.bad_option)));
    output.error(texts::kSeeHelp);
    return kExitUsage;
  }
  if (parsed.help) {
    output.print(texts::kUsage);
    return kExitSuccess;
  }
  if (parsed.version) {
    output.print(std::string(texts::kVersion) + "\n");
    return kExitSuccess;
  }
  if (parsed.paths.empty()) {
    output.error(ErrorLine(texts::kNoFiles));
    output.error(texts::kSeeHelp);
    return kExitUsage;
  }
  int exit_status = kExitSuccess;
  for (const std::string& path : parsed.paths) {
    if (const Status status = CompactFile(path, file_system, display); !status.ok()) {
      output.error(ErrorLine(texts::FailureMessage(status)));
      exit_status = kExitFileFailed;
    }
  }
  return exit_status;
}

}  // namespace skarvel
