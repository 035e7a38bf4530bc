/*
 * Checks CompactFile and MakeBackupPath against FakeFileSystem, which keeps each file's text in a
 * map. The fake stores a replacement under the path plus ".new" until Replace moves it. The fake
 * fails at one chosen Step, and its after_write hook changes a file once the replacement is
 * written, acting as another program writing during the run. It also counts open files, so each
 * test can check that every OpenedFile was released. CountingProgress counts Show and Hide calls
 * so tests can check that they pair up.
 */
#include "engine/compact_file.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

namespace skarvel {
namespace {

// Files in memory; any one step can be made to fail, and a hook can play
// another program that writes to the file during the run.
class FakeFileSystem final : public FileSystem {
 public:
  // kNone lets every step succeed, and each other value makes that one step fail with kTrouble.
  enum class Step { kNone, kRead, kWrite, kBackup, kReplace };

  std::string_view PathSeparators() const override { return "/"; }

  using FileSystem::Open;
  // Folders are checked first, then missing files, then busy ones, and the failure path is the
  // opened path.
  Status Open(const std::string& path, const FoundFile*,
              std::unique_ptr<OpenedFile>* file) override {
    if (folders.count(path)) return {Failure::kIsFolder, path};
    if (!files.count(path)) return {Failure::kNotFound, path};
    if (busy.count(path)) return {Failure::kBusy, path};
    *file = std::make_unique<File>(*this, path);
    return {};
  }

  bool Exists(const std::string& path) override { return files.count(path) > 0; }
  Status ReadFile(const std::string& path, PaddedPage& page) override {
    if (!files.count(path)) return {Failure::kNotFound, path};
    page = PaddedPage(files.at(path));
    return {};
  }
  Status WriteFile(const std::string& path, std::string_view data) override {
    files[path] = std::string(data);
    return {};
  }
  bool IsFolder(const std::string& path) override { return folders.count(path) > 0; }
  Status ListFolder(const std::string&, const FileIdentity*, FolderListing*) override { return {}; }
  // The identity comes from the path's hash, so two different spellings count as different files.
  Status Identify(const std::string& path, FileIdentity* identity) override {
    if (!files.count(path)) return {Failure::kNotFound, path};
    *identity = {0, std::hash<std::string>{}(path), true};
    return {};
  }
  // Every path resolves to itself, so backup folders are keyed by the path as typed.
  Status ResolvePath(const std::string& path, std::string* resolved) override {
    *resolved = path;
    return {};
  }

  static constexpr const char* kTrouble = "disk trouble";
  std::map<std::string, std::string> files;
  std::set<std::string> folders;
  std::set<std::string> busy;
  Step failing = Step::kNone;
  std::function<void()> after_write;  // runs once the replacement is written
  int open_files = 0;

 private:
  class File final : public OpenedFile {
   public:
    // read_ holds the text as it was at open, and CheckUnchanged and Size use it.
    File(FakeFileSystem& disk, std::string path)
        : disk_(disk), path_(std::move(path)), read_(disk.files.at(path_)) {
      ++disk_.open_files;
    }
    // A replacement never put in place is erased here, which is why failed runs leave only the
    // files that were there before.
    ~File() override {
      disk_.files.erase(path_ + ".new");
      --disk_.open_files;
    }

    Status Read(PaddedPage& page, std::size_t most) override {
      if (disk_.failing == Step::kRead) return {Failure::kCannotRead, path_, kTrouble};
      // `most` caps what is read, so the sniffing read sees only a prefix.
      page = PaddedPage(std::string_view(read_).substr(0, most));
      return {};
    }
    std::uint64_t Size() const override { return read_.size(); }
    Status WriteReplacement(std::string_view data) override {
      if (disk_.failing == Step::kWrite) return {Failure::kCannotWrite, path_, kTrouble};
      disk_.files[path_ + ".new"] = std::string(data);
      if (disk_.after_write) disk_.after_write();
      return {};
    }
    Status CheckUnchanged() override {
      if (disk_.files.at(path_) != read_) return {Failure::kChangedDuringRun, path_};
      return {};
    }
    Status MakeBackup(const std::string& backup_path) override {
      if (disk_.failing == Step::kBackup) return {Failure::kCannotBackUp, backup_path, kTrouble};
      disk_.files[backup_path] = disk_.files.at(path_);
      return {};
    }
    // The backup is made before the kReplace failure, so a failed replace still leaves the backup
    // behind.
    Status Replace(const std::string& backup_path) override {
      if (!backup_path.empty()) {
        if (Status backed_up = MakeBackup(backup_path); !backed_up.ok()) return backed_up;
      }
      if (disk_.failing == Step::kReplace) return {Failure::kCannotReplace, path_, kTrouble};
      disk_.files[path_] = disk_.files.at(path_ + ".new");
      disk_.files.erase(path_ + ".new");
      return {};
    }

   private:
    FakeFileSystem& disk_;
    const std::string path_;
    const std::string read_;
  };
};

class CountingProgress final : public ProgressDisplay {
 public:
  void Show() override { ++shown; }
  void DrawBlock(int) override {}
  void Hide() override { ++hidden; }
  int shown = 0;
  int hidden = 0;
};

using Files = std::map<std::string, std::string>;

TEST(CompactFileTest, CompactsAndKeepsTheUntouchedFileAsBackup) {
  FakeFileSystem disk;
  CountingProgress progress;
  disk.files["/web/index.htm"] = "<p>\tx  y</p>\r\n";
  CompactReport report;
  const Status status = CompactFile("/web/index.htm", disk, progress, &report);
  ASSERT_TRUE(status.ok()) << status.reason();
  EXPECT_EQ(disk.files, (Files{{"/web/index.htm", "<p>x y</p>"},
                               {"/web/BackUp - index.htm", "<p>\tx  y</p>\r\n"}}));
  EXPECT_EQ(report.backup_path, "/web/BackUp - index.htm");
  // "<p>\tx  y</p>\r\n" has 3 + 1 + 1 + 2 + 1 + 4 + 2 = 14 bytes, and "<p>x y</p>" has 10.
  EXPECT_EQ(report.size_before, 14u);
  EXPECT_EQ(report.size_after, 10u);
  EXPECT_FALSE(report.already_compact);
  EXPECT_EQ(progress.shown, 1);
  EXPECT_EQ(progress.hidden, 1);
  EXPECT_EQ(disk.open_files, 0);
}

TEST(CompactFileTest, ASecondRunKeepsTheOriginalInTheBackup) {
  FakeFileSystem disk;
  CountingProgress progress;
  disk.files["a.htm"] = "<p> x </p>";
  ASSERT_TRUE(CompactFile("a.htm", disk, progress).ok());
  CompactReport report;
  // The second run finds "<p>x</p>" already compact and a backup already there, so the backup
  // keeps the original.
  ASSERT_TRUE(CompactFile("a.htm", disk, progress, &report).ok());
  EXPECT_TRUE(report.already_compact);
  EXPECT_EQ(disk.files, (Files{{"a.htm", "<p>x</p>"}, {"BackUp - a.htm", "<p> x </p>"}}));
}

TEST(CompactFileTest, AFileAlreadyCompactGetsABackupOnlyWhereItHasNone) {
  FakeFileSystem disk;
  CountingProgress progress;
  disk.files["e.htm"] = "";
  disk.files["c.htm"] = "<p>x</p>";
  // Both files are already compact, and each still gets a backup because none existed before.
  ASSERT_TRUE(CompactFile("e.htm", disk, progress).ok());
  ASSERT_TRUE(CompactFile("c.htm", disk, progress).ok());
  EXPECT_EQ(disk.files, (Files{{"e.htm", ""},
                               {"BackUp - e.htm", ""},
                               {"c.htm", "<p>x</p>"},
                               {"BackUp - c.htm", "<p>x</p>"}}));
}

TEST(CompactFileTest, AFileChangedDuringTheRunIsLeftAsTheOtherProgramLeftIt) {
  FakeFileSystem disk;
  CountingProgress progress;
  disk.files["a.htm"] = "<p> x </p>";
  // The hook appends to the file after the replacement is written, so CheckUnchanged fails. No
  // backup is made, and ".new" is erased when the file is released.
  disk.after_write = [&] { disk.files["a.htm"] += "\nmore"; };
  const Status status = CompactFile("a.htm", disk, progress);
  EXPECT_EQ(status.failure(), Failure::kChangedDuringRun);
  EXPECT_EQ(disk.files, (Files{{"a.htm", "<p> x </p>\nmore"}}));
}

TEST(CompactFileTest, ADryRunWritesNothingAndNoBackupMeansNone) {
  FakeFileSystem disk;
  CountingProgress progress;
  disk.files["a.htm"] = "<p> x </p>";
  CompactReport report;
  ASSERT_TRUE(CompactFile("a.htm", disk, progress, &report, {.write = false}).ok());
  EXPECT_EQ(disk.files, (Files{{"a.htm", "<p> x </p>"}}));
  // "<p>x</p>" is 8 bytes, and a dry run sets no backup path.
  EXPECT_EQ(report.size_after, 8u);
  EXPECT_EQ(report.backup_path, "");
  // With backup false, Replace gets an empty path and no backup file appears.
  ASSERT_TRUE(CompactFile("a.htm", disk, progress, &report, {.backup = false}).ok());
  EXPECT_EQ(disk.files, (Files{{"a.htm", "<p>x</p>"}}));
  std::string copy;
  ASSERT_TRUE(CompactFileCopy("a.htm", disk, progress, &copy).ok());
  EXPECT_EQ(copy, "<p>x</p>");
}

TEST(CompactFileTest, FailuresLeaveTheFileAsItWasAndSayWhat) {
  using Step = FakeFileSystem::Step;
  struct Case {
    Step step;
    const char* path;
    Failure failure;
    const char* failed_path;
  };
  // For kBackup the failure names the backup path. Every other failure names the file the run was
  // given.
  const Case cases[] = {
      {Step::kNone, "/web/missing.htm", Failure::kNotFound, "/web/missing.htm"},
      {Step::kNone, "/web", Failure::kIsFolder, "/web"},
      {Step::kNone, "/web/busy.htm", Failure::kBusy, "/web/busy.htm"},
      {Step::kRead, "/web/a.htm", Failure::kCannotRead, "/web/a.htm"},
      {Step::kWrite, "/web/a.htm", Failure::kCannotWrite, "/web/a.htm"},
      {Step::kBackup, "/web/a.htm", Failure::kCannotBackUp, "/web/BackUp - a.htm"},
      {Step::kReplace, "/web/a.htm", Failure::kCannotReplace, "/web/a.htm"},
  };
  for (const auto& c : cases) {
    FakeFileSystem disk;
    CountingProgress progress;
    disk.folders.insert("/web");
    disk.files["/web/a.htm"] = "a  b";
    disk.files["/web/busy.htm"] = "a  b";
    disk.busy.insert("/web/busy.htm");
    disk.failing = c.step;
    const auto before = disk.files;
    const Status status = CompactFile(c.path, disk, progress);
    EXPECT_EQ(status.failure(), c.failure) << c.failed_path;
    EXPECT_EQ(status.path(), c.failed_path);
    if (c.step == Step::kReplace) {
      // The backup was made, and is an exact copy; nothing else is new.
      auto expected = before;
      expected["/web/BackUp - a.htm"] = "a  b";
      EXPECT_EQ(disk.files, expected);
    } else {
      EXPECT_EQ(disk.files, before) << c.failed_path;
    }
    // Every failure path still hides the display as often as it showed it.
    EXPECT_EQ(progress.hidden, progress.shown);
    EXPECT_EQ(disk.open_files, 0);
  }
}

TEST(BackupPathTest, NamePartGetsThePrefix) {
  EXPECT_EQ(MakeBackupPath("index.htm", "/"), "BackUp - index.htm");
  EXPECT_EQ(MakeBackupPath("/web/index.htm", "/"), "/web/BackUp - index.htm");
  EXPECT_EQ(MakeBackupPath("a/b/Мой файл.html", "/"), "a/b/BackUp - Мой файл.html");
  EXPECT_EQ(MakeBackupPath("C:\\web/a\\index.htm", "\\/"), "C:\\web/a\\BackUp - index.htm");
  // With only "/" as a separator, the backslashes belong to the name, so the prefix goes in front
  // of the whole string.
  EXPECT_EQ(MakeBackupPath("C:\\web\\index.htm", "/"), "BackUp - C:\\web\\index.htm");
}

}  // namespace
}  // namespace skarvel
