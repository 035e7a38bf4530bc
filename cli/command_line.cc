#include "cli/command_line.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "cli/json_report.h"
#include "cli/options.h"
#include "cli/precompress.h"
#include "engine/compact_file.h"
#include "engine/page_check.h"
#include "engine/scanner.h"
#include "front_end/exit_codes.h"
#include "front_end/texts.h"

namespace skarvel {
namespace {

// Puts prepared files in place a batch at a time, each batch after one sync
// that makes all their replacements durable: one sync per file would cost
// more than the rest of the run. It works on a thread of its own, so that
// syncing one batch overlaps compacting the next; where no thread can be
// had, the callers' threads do the work.
class Committer {
 public:
  using Store = std::function<void(std::size_t index, Status status, CompactReport report)>;

  Committer(FileSystem& file_system, CompactOptions options, Store store)
      : file_system_(file_system), options_(options), store_(std::move(store)) {
    file_system_.BatchSyncs();
    try {
      thread_ = std::thread([this] { CommitAsTheyCome(); });
    } catch (const std::system_error&) {
      // No thread: Add and CommitWaiting do it.
    }
  }
  Committer(const Committer&) = delete;
  Committer& operator=(const Committer&) = delete;
  // A run that ends normally has finished it already, and reported how.
  ~Committer() { static_cast<void>(Finish()); }

  // Hands over a prepared file; waits while too many are waiting, since each
  // holds its file open.
  void Add(std::size_t index, PreparedFile file) {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return waiting_.size() < kMostWaiting; });
    waiting_.emplace_back(index, std::move(file));
    if (waiting_.size() < kBatch) return;
    if (thread_.joinable()) {
      arrived_.notify_one();
    } else {
      Batch batch = Take();
      lock.unlock();
      Commit(batch);
    }
  }

  // Commits what waits, however few: for a caller that adds no more.
  void CommitWaiting() {
    std::unique_lock lock(mutex_);
    if (thread_.joinable()) {
      flush_ = true;
      arrived_.notify_one();
      return;
    }
    Batch batch = Take();
    lock.unlock();
    Commit(batch);
  }

  // Commits the rest, and makes the folder entries of the last batch durable.
  Status Finish() {
    if (thread_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        finishing_ = true;
      }
      arrived_.notify_one();
      thread_.join();
    }
    CommitWaiting();
    return file_system_.SyncWrites();
  }

 private:
  using Batch = std::vector<std::pair<std::size_t, PreparedFile>>;
  static constexpr std::size_t kBatch = 256;
  static constexpr std::size_t kMostWaiting = 512;

  Batch Take() {
    Batch batch;
    batch.swap(waiting_);
    room_.notify_all();
    return batch;
  }

  void CommitAsTheyCome() {
    for (;;) {
      std::unique_lock lock(mutex_);
      arrived_.wait(lock, [this] { return waiting_.size() >= kBatch || flush_ || finishing_; });
      if (waiting_.empty() && finishing_) return;
      flush_ = false;
      Batch batch = Take();
      lock.unlock();
      Commit(batch);
    }
  }

  void Commit(Batch& batch) {
    if (batch.empty()) return;
    const Status synced = file_system_.SyncWrites();
    for (auto& [index, file] : batch) {
      const Status status = synced.ok() ? CommitFile(file, file_system_, options_)
                                        : Status(Failure::kCannotWrite, file.path, synced.reason());
      file.file.reset();
      store_(index, status, std::move(file.report));
    }
  }

  FileSystem& file_system_;
  const CompactOptions options_;
  const Store store_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::condition_variable room_;
  Batch waiting_;
  bool flush_ = false;
  bool finishing_ = false;
  std::thread thread_;
};

std::string ErrorLine(std::string_view text) {
  return std::string(texts::kProgramName) + ": " + std::string(text);
}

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
    const bool from_input =
        options_.paths.empty() ||
        std::find(options_.paths.begin(), options_.paths.end(), "-") != options_.paths.end();
    if (from_input && options_.paths.size() > 1) {
      ReportUsage(std::string(texts_.InputAlone()));
      return kExitUsage;
    }
    if (options_.output && options_.to_stdout) {
      ReportUsage(std::string(texts_.StdoutOrOutput()));
      return kExitUsage;
    }
    if (options_.restore && options_.delete_backups) {
      ReportUsage(std::string(texts_.RestoreOrDelete()));
      return kExitUsage;
    }
    if ((options_.restore || options_.delete_backups) &&
        (from_input || options_.to_stdout || options_.output)) {
      ReportUsage(std::string(texts_.BackupsNeedFiles()));
      return kExitUsage;
    }
    // The report and the pages cannot share standard output.
    if (options_.json &&
        (options_.to_stdout || options_.output == "-" || (from_input && !options_.output))) {
      ReportUsage(std::string(texts_.JsonOrStdout()));
      return kExitUsage;
    }
    if (from_input) return CompactInput();
    // Links found under -r are followed only to pages inside these folders.
    for (const std::string& path : options_.paths) {
      std::string resolved;
      if (options_.recursive && file_system_.IsFolder(path) &&
          file_system_.ResolvePath(path, &resolved).ok()) {
        roots_.push_back(resolved);
      }
    }
    std::vector<Target> targets;
    for (const std::string& path : options_.paths) {
      if (options_.recursive && file_system_.IsFolder(path)) {
        Walk(path, targets);
      } else if (IsBackupName(path) && !options_.force) {
        Report(ErrorLine(texts_.SkippedBackup(path)));
      } else {
        targets.push_back({path, {}});
      }
    }
    // A file reached twice (named twice, by a link and its target, by two
    // hard links) is compacted once: two runs on it at the same time would
    // find each other busy, and the second would back up the first's result.
    std::vector<Target> unique;
    std::set<std::pair<std::uint64_t, std::uint64_t>> seen;
    for (Target& target : targets) {
      FileIdentity identity;
      if (target.failure.ok() && file_system_.Identify(target.path, &identity).ok() &&
          !seen.insert({identity.volume, identity.file}).second) {
        continue;
      }
      unique.push_back(std::move(target));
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
  };

  // A file the run takes, or a failure found on the way to it, which is
  // reported in its place.
  struct Target {
    std::string path;
    Status failure;
  };

  CompactOptions FileOptions() const {
    return {.write = !options_.dry_run,
            .backup = !options_.no_backup,
            .force = options_.force,
            .page_extensions = &options_.extensions,
            .level = options_.best ? Level::kBest : Level::kDefault,
            .backup_folder = options_.backup_dir};
  }

  // --restore and --delete-backups, file by file.
  int ManageBackups(const std::vector<Target>& targets) {
    int exit_status = kExitSuccess;
    for (const Target& target : targets) {
      if (!target.failure.ok()) Report(ErrorLine(texts_.FailureMessage(target.failure)));
      if (!target.failure.ok() || !ManageBackup(target.path)) exit_status = kExitFileFailed;
    }
    return exit_status;
  }

  // Restores or deletes the backup of the page at `path`, and reports what
  // it did or what failed. Returns whether it went well.
  bool ManageBackup(const std::string& path) {
    std::string backup;
    if (!BackupPathFor(path, file_system_.PathSeparators(), options_.backup_dir, &backup)) {
      Report(ErrorLine(texts_.NoPlaceForBackup(path)));
      return false;
    }
    if (!file_system_.Exists(path)) {
      Report(ErrorLine(texts_.FailureMessage({Failure::kNotFound, path})));
      return false;
    }
    if (!file_system_.Exists(backup)) {
      // Nothing to delete is nothing wrong; nothing to restore is.
      if (options_.delete_backups) return true;
      Report(ErrorLine(texts_.NoBackup(path, backup)));
      return false;
    }
    Status status;
    if (options_.dry_run) {
      // Only said.
    } else if (options_.delete_backups) {
      status = file_system_.RemoveFile(backup);
    } else {
      PaddedPage original;
      status = file_system_.ReadFile(backup, original);
      if (status.ok()) status = file_system_.WriteCopyOf(backup, path, original.Page());
    }
    if (!status.ok()) {
      Report(ErrorLine(texts_.FailureMessage(status)));
      return false;
    }
    if (options_.verbose || options_.dry_run) {
      Report(options_.delete_backups ? texts_.DeletedLine(backup, options_.dry_run)
                                     : texts_.RestoredLine(path, backup, options_.dry_run));
    }
    return true;
  }

  bool IsBackupName(const std::string& path) const {
    return NamePart(path, file_system_.PathSeparators()).starts_with(kBackupPrefix);
  }

  // Whether `resolved`, a path with its links followed, lies in a folder named.
  bool InsideRoots(const std::string& resolved) const {
    const std::string_view separators = file_system_.PathSeparators();
    return std::any_of(roots_.begin(), roots_.end(), [&](const std::string& root) {
      const bool ends_with_separator =
          !root.empty() && separators.find(root.back()) != std::string_view::npos;
      return resolved.size() > root.size() && resolved.starts_with(root) &&
             (ends_with_separator || separators.find(resolved[root.size()]) != std::string::npos);
    });
  }

  // The pages in `folder` and below it, in name order. Links to folders are
  // not followed, so no walk goes round in a loop; a link to a file is
  // followed only to a page inside the folders named.
  void Walk(const std::string& folder, std::vector<Target>& targets) {
    std::vector<FileSystem::FolderEntry> entries;
    if (Status listed = file_system_.ListFolder(folder, &entries); !listed.ok()) {
      targets.push_back({folder, {Failure::kCannotListFolder, folder, listed.reason()}});
      return;
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.name < b.name; });
    const std::string_view separators = file_system_.PathSeparators();
    const char separator = separators.front();
    const bool ends_with_separator =
        !folder.empty() && file_system_.PathSeparators().find(folder.back()) != std::string::npos;
    const std::string prefix = ends_with_separator ? folder : folder + separator;
    using Kind = FileSystem::FolderEntry::Kind;
    for (const auto& entry : entries) {
      const std::string path = prefix + entry.name;
      if (entry.kind == Kind::kFolder) {
        Walk(path, targets);
        continue;
      }
      if (!IsPage(entry.name)) continue;
      if (entry.kind == Kind::kDanglingLink) {
        Report(ErrorLine(texts_.SkippedDanglingLink(path)));
      } else if (entry.kind == Kind::kSpecial) {
        Report(ErrorLine(texts_.SkippedSpecialFile(path)));
      } else if (entry.kind == Kind::kFile && !entry.link) {
        targets.push_back({path, {}});
      } else if (entry.kind == Kind::kFile) {
        std::string resolved;
        if (!file_system_.ResolvePath(path, &resolved).ok() || !InsideRoots(resolved)) {
          Report(ErrorLine(texts_.SkippedLinkOutside(path)));
        } else if (!IsPage(NamePart(resolved, separators))) {
          Report(ErrorLine(texts_.SkippedLinkToOther(path)));
        } else {
          targets.push_back({path, {}});
        }
      }
    }
  }

  bool IsPage(std::string_view name) const {
    return !name.starts_with(kBackupPrefix) && HasExtension(name, options_.extensions);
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
    const bool to_stdout = *options_.output == "-";
    if (!to_stdout && !OutputIsWritable(target.path)) return kExitFileFailed;
    std::string compacted;
    CompactReport report;
    const Status status =
        CompactFileCopy(target.path, file_system_, display_, &compacted, &report, FileOptions());
    if (!status.ok()) {
      Report(ErrorLine(texts_.FailureMessage(status)));
      return kExitFileFailed;
    }
    return Deliver(target.path, report.size_before, compacted);
  }

  // Writes a compacted page where the options say, and reports it.
  int Deliver(const std::string& name, std::uint64_t before, const std::string& compacted) {
    if (!options_.dry_run) {
      if (options_.output && *options_.output != "-") {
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
    std::vector<PageCopies> copies(1);
    if (options_.output && *options_.output != "-" && !options_.dry_run) {
      copies = Precompress({*options_.output});
    }
    if (options_.json) {
      const CompactReport report{{}, before, compacted.size(), before == compacted.size()};
      const Status& status = copies[0].status;
      WriteJson(FileJson(name, status, report, copies[0].copies) +
                TotalsJson({.files = 1,
                            .compacted = status.ok() && !report.already_compact,
                            .unchanged = status.ok() && report.already_compact,
                            .failed = !status.ok(),
                            .size_before = status.ok() ? before : 0,
                            .size_after = status.ok() ? compacted.size() : 0,
                            .dry_run = options_.dry_run}));
    }
    return copies[0].status.ok() ? kExitSuccess : kExitFileFailed;
  }

  // What writing a page's compressed copies did.
  struct PageCopies {
    std::vector<CopyReport> copies;
    std::vector<std::string> lines;  // what -v says, and the failure
    Status status;
  };

  // Writes the compressed copies that --precompress asks for beside each
  // page, as many pages at a time as the run compacts; a copy that is up to
  // date is left as it is. Reports each copy with -v, and each failure.
  std::vector<PageCopies> Precompress(const std::vector<std::string>& pages) {
    std::vector<PageCopies> copies(pages.size());
    if (options_.precompress.empty() || pages.empty()) return copies;
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      for (std::size_t i = next++; i < pages.size(); i = next++) {
        copies[i].status = PrecompressPage(pages[i], copies[i]);
      }
    };
    const unsigned jobs = std::min<std::size_t>(
        options_.jobs ? options_.jobs : std::max(1u, output_.cores), pages.size());
    std::vector<std::thread> workers;
    try {
      while (workers.size() + 1 < jobs) workers.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
    for (auto& worker : workers) worker.join();
    for (const PageCopies& page : copies) {
      for (const std::string& line : page.lines) Report(line);
    }
    return copies;
  }

  Status PrecompressPage(const std::string& page, PageCopies& done) {
    std::vector<std::string>& lines = done.lines;
    PaddedPage text;
    bool read = false;
    for (const Encoding encoding : options_.precompress) {
      const auto names = Encodings();
      const auto name = std::find_if(names.begin(), names.end(),
                                     [encoding](const auto& e) { return e.encoding == encoding; });
      const std::string copy = page + "." + std::string(name->name);
      if (file_system_.IsCopyOf(page, copy)) {
        if (options_.verbose) lines.push_back(texts_.CopyUpToDate(copy));
        done.copies.push_back({copy, std::nullopt});
        continue;
      }
      if (!read) {
        if (Status status = file_system_.ReadFile(page, text); !status.ok()) {
          lines.push_back(ErrorLine(texts_.FailureMessage(status)));
          return status;
        }
        read = true;
      }
      std::string compressed;
      if (!Compress(encoding, text.Page(), &compressed)) {
        const Status failed(Failure::kOutOfMemory, copy);
        lines.push_back(ErrorLine(texts_.FailureMessage(failed)));
        return failed;
      }
      if (Status status = file_system_.WriteCopyOf(page, copy, compressed); !status.ok()) {
        lines.push_back(ErrorLine(texts_.FailureMessage(status)));
        return status;
      }
      if (options_.verbose) lines.push_back(texts_.CopyLine(copy, compressed.size()));
      done.copies.push_back({copy, compressed.size()});
    }
    // A page another program wrote meanwhile could have lent its time to
    // copies of what it held before: they would pass for up to date.
    PaddedPage now;
    if (read && (!file_system_.ReadFile(page, now).ok() || now.Page() != text.Page())) {
      for (const CopyReport& copy : done.copies) {
        if (copy.size) static_cast<void>(file_system_.RemoveFile(copy.path));
      }
      const Status changed(Failure::kChangedDuringRun, page);
      lines.push_back(ErrorLine(texts_.FailureMessage(changed)));
      return changed;
    }
    return {};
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
    const unsigned jobs = std::min<std::size_t>(
        options_.jobs ? options_.jobs : std::max(1u, output_.cores), files.size());
    const bool in_place = !options_.to_stdout && !options_.dry_run;
    std::optional<Committer> committer;
    if (in_place) {
      committer.emplace(file_system_, FileOptions(),
                        [this](std::size_t i, Status status, CompactReport report) {
                          Store(i, {std::move(status), std::move(report), {}});
                        });
    }
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
      NoProgress none;
      for (std::size_t i = next++; i < files.size(); i = next++) {
        if (!in_place || !targets[i].failure.ok()) {
          Store(i, CompactOne(targets[i], none));
          continue;
        }
        PreparedFile file;
        if (Status ready = PrepareFile(targets[i].path, file_system_, none, FileOptions(), &file);
            !ready.ok()) {
          Store(i, {ready, {}, {}});
          continue;
        }
        committer->Add(i, std::move(file));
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

  // The pages a run over files has left in place, for their copies: the
  // places in `files` of those it has.
  std::vector<std::size_t> PagesInPlace(const std::vector<std::string>& files) const {
    std::vector<std::size_t> pages;
    if (options_.to_stdout || options_.dry_run) return pages;
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (results_[i].status.ok()) pages.push_back(i);
    }
    return pages;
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
                                      &result.report, FileOptions());
      if (options_.dry_run) std::string().swap(result.page);
    } else {
      result.status =
          CompactFile(target.path, file_system_, display, &result.report, FileOptions());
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
      for (const int goal = static_cast<int>(10 * done_files / files.size()); blocks < goal;) {
        display_.DrawBlock(++blocks);
      }
      display_.ShowCounts(done_files, files.size(), done_bytes);
    }
    display_.Hide();
    printed_ = true;
  }

  // What a file has to say, and with -c its page, in the order of the files.
  void PrintResult(const std::string& path, Result& result) {
    if (!result.status.ok()) {
      Report(ErrorLine(texts_.FailureMessage(result.status)));
      return;
    }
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
  }

  int Finish(const std::vector<std::string>& files) {
    int exit_status = sync_failed_ ? kExitFileFailed : kExitSuccess;
    std::uint64_t good = 0, before = 0, after = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (!printed_) PrintResult(files[i], results_[i]);
      if (!results_[i].status.ok()) {
        exit_status = kExitFileFailed;
        continue;
      }
      ++good;
      before += results_[i].report.size_before;
      after += results_[i].report.size_after;
    }
    if ((options_.verbose || options_.dry_run) && files.size() > 1) {
      Report(texts_.TotalLine(good, before, after));
    }
    const std::vector<std::size_t> in_place = PagesInPlace(files);
    std::vector<std::string> pages;
    for (const std::size_t i : in_place) pages.push_back(files[i]);
    const std::vector<PageCopies> copies = Precompress(pages);
    std::vector<const PageCopies*> copies_of(files.size(), nullptr);
    for (std::size_t k = 0; k < in_place.size(); ++k) {
      copies_of[in_place[k]] = &copies[k];
      if (!copies[k].status.ok()) exit_status = kExitFileFailed;
    }
    if (options_.json) PrintJson(files, copies_of);
    return exit_status;
  }

  // --json: a line for each file, in their order, and one for the totals.
  void PrintJson(const std::vector<std::string>& files,
                 const std::vector<const PageCopies*>& copies_of) {
    std::string json;
    JsonTotals totals{.files = files.size(), .dry_run = options_.dry_run};
    for (std::size_t i = 0; i < files.size(); ++i) {
      const Result& result = results_[i];
      const PageCopies* copies = copies_of[i];
      const Status& status = !result.status.ok() || !copies ? result.status : copies->status;
      json += FileJson(files[i], status, result.report,
                       copies ? copies->copies : std::vector<CopyReport>{});
      if (!status.ok()) {
        ++totals.failed;
        continue;
      }
      ++(result.report.already_compact ? totals.unchanged : totals.compacted);
      totals.size_before += result.report.size_before;
      totals.size_after += result.report.size_after;
    }
    WriteJson(json + TotalsJson(totals));
  }

  void WriteJson(const std::string& json) {
    if (Status written = output_.write(json); !written.ok()) {
      Report(ErrorLine(texts_.CannotWriteOutput(written.reason())));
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

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Result> results_;
  std::vector<bool> done_;
  bool printed_ = false;
  bool sync_failed_ = false;
  std::vector<std::string> roots_;  // the folders named for -r, links followed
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
    output.print(std::string(texts::kVersion) + "\n");
    return kExitSuccess;
  }
  if (options.json && output.english_system_reasons) output.english_system_reasons();
  return run.Go();
}

}  // namespace skarvel
