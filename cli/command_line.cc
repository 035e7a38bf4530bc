#include "cli/command_line.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <system_error>
#include <thread>

#include "cli/committer.h"
#include "cli/json_report.h"
#include "cli/options.h"
#include "cli/precompress.h"
#include "cli/tree_walk.h"
#include "engine/compact_file.h"
#include "engine/page_check.h"
#include "engine/scanner.h"
#include "front_end/exit_codes.h"
#include "front_end/texts.h"

namespace skarvel {
namespace {

// The end of a compressed copy's name: ".gz". Built without a temporary
// that GCC 12 warns of.
std::string CopySuffix(std::string_view extension) {
  std::string suffix(1, '.');
  suffix += extension;
  return suffix;
}

std::string ErrorLine(std::string_view text) {
  return std::string(texts::kProgramName) + ": " + std::string(text);
}

// A run of many files goes in tenths of a file: ten as a file is compacted
// (its scan's blocks, the rest when it is over) and ten when it is stored,
// so that the progress moves while the files are long and their batch waits.
class TenthsOfFiles final : public ProgressDisplay {
 public:
  explicit TenthsOfFiles(std::atomic<std::uint64_t>& tenths) : tenths_(tenths) {}

  // One for each file: its tenths are counted once, however often it is shown.
  void Show() override {}
  void DrawBlock(int block) override {
    if (block <= drawn_) return;
    tenths_ += block - drawn_;
    drawn_ = block;
  }
  // The file's compaction is over, however far its scan drew.
  void Hide() override { DrawBlock(10); }

 private:
  std::atomic<std::uint64_t>& tenths_;
  int drawn_ = 0;
};

// The one run: its options, where files and messages go, and what it found.
class Run {
 public:
  Run(const Options& options, FileSystem& file_system, ProgressDisplay& display,
      const CommandLineOutput& output)
      : options_(options),
        file_system_(file_system),
        display_(display),
        output_(output),
        texts_(output.language) {}

  int Go() {
    style_sheets_.emplace(file_system_, options_.assume_default_css);
    FileIdentity named, standard_output;
    output_is_stdout_ = options_.output && *options_.output != "-" &&
                        file_system_.Identify(*options_.output, &named).ok() &&
                        file_system_.Identify("/dev/stdout", &standard_output).ok() &&
                        named == standard_output;
    if (const std::optional<UsageError> error =
            CheckCombinations(options_, texts_, OutputIsStdout())) {
      ReportUsage(error->text);
      return kExitUsage;
    }
    const bool from_input = ReadsStandardInput(options_);
    if (from_input) return CompactInput();
    Targets found =
        FindTargets(options_.paths, file_system_,
                    {options_.recursive, options_.force, &options_.extensions, options_.backup_dir},
                    [this](Skipped why, const std::string& path) {
                      Report(ErrorLine(SkippedText(why, path)));
                    });
    std::vector<Target>& unique = found.files;
    if (!options_.dry_run) {
      for (const auto& [path, folder] : found.leftovers) file_system_.RemoveLeftover(path, folder);
    }
    if (options_.restore || options_.delete_backups) return ManageBackups(unique);
    if (options_.output) {
      if (unique.size() != 1) {
        ReportUsage(std::string(texts_.OutputNeedsOneInput()));
        return kExitUsage;
      }
      return CompactToOutput(unique.front());
    }
    return CompactFiles(unique);
  }

  void ReportUsage(const std::string& text) {
    output_.error(ErrorLine(text));
    output_.error(texts_.SeeHelp(output_.help_layout == HelpLayout::kMessageBox));
  }

 private:
  struct Result {
    Status status;
    CompactReport report;
    std::string page;  // with -c: the compacted page, until it is written
    std::vector<FileCopy> copies;
  };

  // For the page `target`, where given: its stylesheets are found from the
  // site root, by default the folder it was walked from.
  CompactOptions FileOptions(const Target* target = nullptr) {
    return {.write = !options_.dry_run,
            .backup = !options_.no_backup,
            .force = options_.force,
            .page_extensions = &options_.extensions,
            .level = options_.best ? Level::kBest : Level::kDefault,
            .backup_folder = options_.backup_dir,
            .style_sheets = &*style_sheets_,
            .site_root = !options_.site_root.empty() ? options_.site_root
                         : target != nullptr         ? target->root
                                                     : std::string()};
  }

  // With -v, the stylesheets a page links that could not be read.
  void ReportUnreadStylesheets(const std::string& path, const CompactReport& report) {
    if (!options_.verbose) return;
    for (const std::string& address : report.unread_stylesheets) {
      Report(texts_.UnreadStylesheetLine(path, address));
    }
  }

  // --restore and --delete-backups, file by file.
  int ManageBackups(const std::vector<Target>& targets) {
    int exit_status = kExitSuccess;
    for (const Target& target : targets) {
      if (!ManageBackup(target)) exit_status = kExitFileFailed;
    }
    if (json_failed_) exit_status = kExitFileFailed;
    return exit_status;
  }

  // Restores or deletes the backup of the page `target`, and reports what
  // it did or what failed. Returns whether it went well.
  bool ManageBackup(const Target& target) {
    const std::string& path = target.path;
    std::string backup;
    bool done = true;
    Status status = target.failure;
    if (!status.ok()) {
      // Reported as it is.
    } else if (options_.delete_backups) {
      status =
          DeleteBackup(path, target.Found(), file_system_, FileOptions(&target), &backup, &done);
    } else {
      std::vector<std::string> suffixes;
      for (const EncodingName& encoding : Encodings()) {
        suffixes.push_back(CopySuffix(encoding.name));
      }
      status =
          RestoreFile(path, target.Found(), file_system_, FileOptions(&target), suffixes, &backup);
    }
    if (options_.json) {
      const std::string_view action =
          !done ? "none" : (options_.delete_backups ? "deleted" : "restored");
      WriteJson(BackupJson(path, action, backup, status, options_.dry_run));
    }
    if (!status.ok()) {
      Report(ErrorLine(texts_.FailureMessage(status)));
      return false;
    }
    if (done && (options_.verbose || options_.dry_run)) {
      Report(options_.delete_backups ? texts_.DeletedLine(backup, options_.dry_run)
                                     : texts_.RestoredLine(path, backup, options_.dry_run));
    }
    return true;
  }

  std::string SkippedText(Skipped why, const std::string& path) const {
    switch (why) {
      case Skipped::kBackup:
        return texts_.SkippedBackup(path);
      case Skipped::kDanglingLink:
        return texts_.SkippedDanglingLink(path);
      case Skipped::kSpecialFile:
        return texts_.SkippedSpecialFile(path);
      case Skipped::kLinkOutside:
        return texts_.SkippedLinkOutside(path);
      case Skipped::kLinkToOther:
        return texts_.SkippedLinkToOther(path);
    }
    return {};
  }

  // Standard input to standard output, or to the -o file.
  int CompactInput() {
    if (options_.paths.empty() && output_.input_is_terminal) {
      ReportUsage(std::string(texts_.NoFiles()));
      return kExitUsage;
    }
    std::string page;
    if (Status read = output_.read_input(&page); !read.ok()) {
      Report(ErrorLine(texts_.CannotReadInput(read.reason())));
      return kExitFileFailed;
    }
    // A filter compacts what it is given as a page, unless that would damage it.
    if (Status page_check =
            CheckPageContent(std::string(texts_.StandardInput()), page, options_.force);
        !page_check.ok()) {
      Report(ErrorLine(texts_.FailureMessage(page_check)));
      return kExitFileFailed;
    }
    const std::string compacted = CompactText(page, options_.best ? Level::kBest : Level::kDefault);
    return Deliver(std::string(texts_.StandardInput()), page.size(), compacted);
  }

  // Whether the -o file may be written: not the input, not its backup, not
  // a folder or device.
  bool OutputIsWritable(const std::string& input) {
    const Status status = CheckOutput(input, *options_.output, file_system_, FileOptions());
    if (status.failure() == Failure::kNotRegularFile) {
      Report(ErrorLine(texts_.OutputNotAFile(*options_.output)));
    } else if (!status.ok()) {
      Report(ErrorLine(texts_.FailureMessage(status)));
    }
    return status.ok();
  }

  int CompactToOutput(const Target& target) {
    if (!target.failure.ok()) {
      Report(ErrorLine(texts_.FailureMessage(target.failure)));
      return kExitFileFailed;
    }
    if (!OutputIsStdout() && !OutputIsWritable(target.path)) return kExitFileFailed;
    std::string compacted;
    CompactReport report;
    const Status status = CompactFileCopy(target.path, file_system_, display_, &compacted, &report,
                                          FileOptions(&target));
    if (!status.ok()) {
      Report(ErrorLine(texts_.FailureMessage(status)));
      return kExitFileFailed;
    }
    ReportUnreadStylesheets(target.path, report);
    return Deliver(target.path, report.size_before, compacted);
  }

  // Whether -o names standard output: "-", or a name of the stream itself
  // (/dev/stdout), which is written to as it stands, never replaced.
  bool OutputIsStdout() const {
    return options_.output && (*options_.output == "-" || output_is_stdout_);
  }

  // Writes a compacted page where the options say, and reports it.
  int Deliver(const std::string& name, std::uint64_t before, const std::string& compacted) {
    const bool to_file = options_.output && !OutputIsStdout();
    if (!options_.dry_run) {
      if (to_file) {
        if (Status written = file_system_.WriteFile(*options_.output, compacted); !written.ok()) {
          Report(ErrorLine(texts_.FailureMessage(written)));
          return kExitFileFailed;
        }
      } else if (Status written = output_.write(compacted); !written.ok()) {
        Report(ErrorLine(texts_.CannotWriteOutput(written.reason())));
        return kExitFileFailed;
      }
    }
    if (options_.verbose || options_.dry_run) {
      Report(texts_.SizesLine(name, before, compacted.size()));
    }
    std::vector<FileCopy> copies;
    if (to_file && !options_.dry_run) {
      const std::string& out = *options_.output;
      copies = MakeCopies(out, compacted, [&](const std::string& suffix) {
        return file_system_.IsCopyOf(out, out + suffix);
      });
      for (FileCopy& copy : copies) {
        if (copy.up_to_date || !copy.status.ok()) continue;
        copy.status = file_system_.WriteCopyOf(out, out + copy.suffix, copy.data);
      }
      ReportCopies(out, copies);
    }
    if (options_.json) {
      const CompactReport report{{}, before, compacted.size(), before == compacted.size(), {}};
      WriteJson(FileJson(name, {}, report, CopyReports(options_.output.value_or(""), copies)) +
                TotalsJson({.files = 1,
                            .compacted = !report.already_compact,
                            .unchanged = report.already_compact,
                            .size_before = before,
                            .size_after = compacted.size(),
                            .dry_run = options_.dry_run}));
    }
    return AllWritten(copies) && !json_failed_ ? kExitSuccess : kExitFileFailed;
  }

  // The compressed copies --precompress asks for of `text`, the page at
  // `page`, but for those `up_to_date` finds up to date already.
  std::vector<FileCopy> MakeCopies(const std::string& page, std::string_view text,
                                   const std::function<bool(const std::string&)>& up_to_date) {
    std::vector<FileCopy> copies;
    for (const Encoding encoding : options_.precompress) {
      const auto names = Encodings();
      const auto name = std::find_if(names.begin(), names.end(),
                                     [encoding](const auto& e) { return e.encoding == encoding; });
      FileCopy copy;
      copy.suffix = CopySuffix(name->name);
      if (up_to_date(copy.suffix)) {
        copy.up_to_date = true;
      } else if (!Compress(encoding, text, &copy.data)) {
        copy.status = {Failure::kOutOfMemory, page + copy.suffix};
      }
      copy.size = copy.data.size();
      copies.push_back(std::move(copy));
    }
    return copies;
  }

  // The copies of a page prepared in place, from its compacted text, which
  // then goes.
  void AddCopies(PreparedFile& file, PaddedPage& compacted) {
    if (options_.precompress.empty()) return;
    OpenedFile& opened = *file.file;
    const bool kept = file.report.already_compact;
    file.copies = MakeCopies(file.path, compacted.Page(), [&](const std::string& suffix) {
      return kept && opened.IsCopyUpToDate(suffix);
    });
    compacted = PaddedPage();
  }

  static bool AllWritten(const std::vector<FileCopy>& copies) {
    return std::all_of(copies.begin(), copies.end(), [](const auto& c) { return c.status.ok(); });
  }

  static std::vector<CopyReport> CopyReports(const std::string& page,
                                             const std::vector<FileCopy>& copies) {
    std::vector<CopyReport> reports;
    for (const FileCopy& copy : copies) {
      reports.push_back({page + copy.suffix,
                         copy.up_to_date ? std::nullopt : std::optional<std::uint64_t>(copy.size),
                         copy.status});
    }
    return reports;
  }

  // Each copy's line with -v, and each failure.
  void ReportCopies(const std::string& page, const std::vector<FileCopy>& copies) {
    for (const FileCopy& copy : copies) {
      const std::string path = page + copy.suffix;
      if (!copy.status.ok()) {
        Report(ErrorLine(texts_.FailureMessage(copy.status)));
      } else if (options_.verbose) {
        Report(copy.up_to_date ? texts_.CopyUpToDate(path) : texts_.CopyLine(path, copy.size));
      }
    }
  }

  // Each file in place (or, with -c, to standard output), in parallel where
  // there are several; messages come out whole and in the order of the files.
  int CompactFiles(const std::vector<Target>& targets) {
    std::vector<std::string> files;
    for (const Target& target : targets) files.push_back(target.path);
    if (files.size() == 1) {
      results_.resize(1);
      results_[0] = CompactOne(targets[0], display_);
      return Finish(files);
    }
    results_.resize(files.size());
    done_.assign(files.size(), false);
    // Each worker holds up to four descriptors, and each file prepared three,
    // while it waits and while its batch is committed; some are kept for the
    // rest of the run.
    constexpr std::size_t kKept = 32;
    const std::size_t descriptors =
        output_.open_files ? std::max(output_.open_files, kKept + 8) - kKept : SIZE_MAX;
    const unsigned jobs =
        std::min<std::size_t>({options_.jobs ? options_.jobs : std::max(1u, output_.cores),
                               files.size(), std::max<std::size_t>(1, descriptors / 8)});
    const bool in_place = !options_.to_stdout && !options_.dry_run;
    std::optional<Committer> committer;
    if (in_place) {
      committer.emplace(
          file_system_, FileOptions(), (descriptors - 4 * jobs) / 6,
          [this](std::size_t i, Status status, PreparedFile& file) {
            Store(i, {std::move(status), std::move(file.report), {}, std::move(file.copies)});
          });
    }
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      for (std::size_t i = next++; i < files.size(); i = next++) {
        CompactOrPrepare(i, targets[i], committer ? &*committer : nullptr);
      }
      if (committer) committer->CommitWaiting();
    };
    // As many workers as the system gives, up to `jobs`; with none, this
    // thread does the work.
    std::vector<std::thread> workers;
    try {
      while (workers.size() < jobs) workers.emplace_back(work);
    } catch (const std::system_error&) {
      if (workers.empty()) work();
    }
    ShowOverallProgress(files);
    for (auto& worker : workers) worker.join();
    if (committer) {
      if (Status synced = committer->Finish(); !synced.ok()) {
        Report(ErrorLine(texts_.FailureMessage(synced)));
        sync_failed_ = true;
      }
    }
    return Finish(files);
  }

  // One file of a run of many: compacted and stored, or, with `committer`,
  // prepared and handed to it.
  void CompactOrPrepare(std::size_t i, const Target& target, Committer* committer) {
    Result result;
    TenthsOfFiles share(compacted_tenths_);
    // Memory that runs out fails the file, never the run.
    try {
      if (!committer || !target.failure.ok()) {
        result = CompactOne(target, share);
      } else {
        PreparedFile file;
        PaddedPage compacted;
        result.status = PrepareFile(target.path, target.Found(), file_system_, share,
                                    FileOptions(&target), &file, &compacted);
        if (result.status.ok()) {
          AddCopies(file, compacted);
          share.Hide();
          committer->Add(i, std::move(file));
          return;
        }
      }
    } catch (const std::bad_alloc&) {
      result = {{Failure::kOutOfMemory, target.path}, {}, {}, {}};
    }
    share.Hide();
    Store(i, std::move(result));
  }

  void Store(std::size_t i, Result result) {
    std::lock_guard lock(mutex_);
    results_[i] = std::move(result);
    done_[i] = true;
    changed_.notify_one();
  }

  Result CompactOne(const Target& target, ProgressDisplay& display) {
    Result result;
    if (!target.failure.ok()) {
      result.status = target.failure;
    } else if (options_.to_stdout || options_.dry_run) {
      // Only read: a dry run works on read-only files too.
      result.status = CompactFileCopy(target.path, file_system_, display, &result.page,
                                      &result.report, FileOptions(&target));
      if (options_.dry_run) std::string().swap(result.page);
    } else {
      display.Show();
      PreparedFile file;
      PaddedPage compacted;
      result.status = PrepareFile(target.path, target.Found(), file_system_, display,
                                  FileOptions(&target), &file, &compacted);
      display.Hide();
      if (result.status.ok()) {
        AddCopies(file, compacted);
        result.status = CommitFile(file, file_system_, FileOptions());
        result.report = std::move(file.report);
        result.copies = std::move(file.copies);
      }
    }
    return result;
  }

  // Draws the progress of the whole run as files finish, and prints what
  // each file has to say once those before it have said theirs.
  void ShowOverallProgress(const std::vector<std::string>& files) {
    display_.Show();
    std::size_t printed = 0;
    int blocks = 0;
    std::unique_lock lock(mutex_);
    while (printed < files.size()) {
      changed_.wait_for(lock, std::chrono::milliseconds(15));
      std::uint64_t done_files = 0, done_bytes = 0;
      for (std::size_t i = 0; i < files.size(); ++i) {
        if (!done_[i]) continue;
        ++done_files;
        done_bytes += results_[i].report.size_before;
      }
      while (printed < files.size() && done_[printed]) {
        lock.unlock();
        PrintResult(files[printed], results_[printed]);
        lock.lock();
        ++printed;
      }
      const std::uint64_t tenths = compacted_tenths_ + 10 * done_files;
      for (const int goal = static_cast<int>(tenths / (2 * files.size())); blocks < goal;) {
        display_.DrawBlock(++blocks);
      }
      display_.ShowCounts(done_files, files.size(), done_bytes);
    }
    display_.Hide();
    printed_ = true;
  }

  // What a file has to say, its line of --json, and with -c its page, in
  // the order of the files.
  void PrintResult(const std::string& path, Result& result) {
    if (!result.status.ok()) {
      Report(ErrorLine(texts_.FailureMessage(result.status)));
    } else {
      if (options_.to_stdout && !options_.dry_run) {
        if (Status written = output_.write(result.page); !written.ok()) {
          result.status = {Failure::kCannotWrite, path};
          Report(ErrorLine(texts_.CannotWriteOutput(written.reason())));
        }
      }
      std::string().swap(result.page);
      if (options_.verbose || options_.dry_run) {
        Report(texts_.SizesLine(path, result.report.size_before, result.report.size_after));
      }
      ReportUnreadStylesheets(path, result.report);
      ReportCopies(path, result.copies);
    }
    if (options_.json) {
      WriteJson(FileJson(path, result.status, result.report, CopyReports(path, result.copies)));
    }
  }

  int Finish(const std::vector<std::string>& files) {
    int exit_status = sync_failed_ ? kExitFileFailed : kExitSuccess;
    JsonTotals totals{.files = files.size(), .dry_run = options_.dry_run};
    for (std::size_t i = 0; i < files.size(); ++i) {
      const Result& result = results_[i];
      if (!printed_) PrintResult(files[i], results_[i]);
      if (!AllWritten(result.copies)) exit_status = kExitFileFailed;
      if (!result.status.ok()) {
        exit_status = kExitFileFailed;
        ++totals.failed;
        continue;
      }
      ++(result.report.already_compact ? totals.unchanged : totals.compacted);
      totals.size_before += result.report.size_before;
      totals.size_after += result.report.size_after;
    }
    if ((options_.verbose || options_.dry_run) && files.size() > 1) {
      Report(texts_.TotalLine(totals.compacted + totals.unchanged, totals.size_before,
                              totals.size_after));
    }
    if (options_.json) WriteJson(TotalsJson(totals));
    return json_failed_ ? kExitFileFailed : exit_status;
  }

  // A report that could not be written fails the run, once said.
  void WriteJson(const std::string& json) {
    if (json_failed_) return;
    if (Status written = output_.write(json); !written.ok()) {
      Report(ErrorLine(texts_.CannotWriteOutput(written.reason())));
      json_failed_ = true;
    }
  }

  void Report(const std::string& line) {
    if (!options_.quiet) output_.error(line);
  }

  const Options& options_;
  FileSystem& file_system_;
  ProgressDisplay& display_;
  const CommandLineOutput& output_;
  const Texts texts_;
  // Read once for the run, shared by its threads; made once the options are read.
  std::optional<StyleSheets> style_sheets_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Result> results_;
  std::vector<bool> done_;
  std::atomic<std::uint64_t> compacted_tenths_{0};  // see TenthsOfFiles
  bool printed_ = false;
  bool sync_failed_ = false;
  bool json_failed_ = false;
  bool output_is_stdout_ = false;  // -o names standard output itself
};

}  // namespace

int RunCommandLine(const std::vector<std::string>& args, FileSystem& file_system,
                   ProgressDisplay& display, const CommandLineOutput& output) {
  Options options;
  Run run(options, file_system, display, output);
  const Texts texts(output.language);
  if (const std::optional<UsageError> error = ParseCommandLine(args, texts, options)) {
    run.ReportUsage(error->text);
    return kExitUsage;
  }
  if (options.help) {
    output.print(HelpText(texts, output.help_layout));
    return kExitSuccess;
  }
  if (options.version) {
    output.print(std::string(texts::kVersion) + "\n" + std::string(texts.Licence()) + "\n");
    return kExitSuccess;
  }
  if (options.json && output.english_system_reasons) output.english_system_reasons();
  return run.Go();
}

}  // namespace skarvel
