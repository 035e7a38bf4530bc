#include "engine/compact_file.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace skarvel {
namespace {

// Files in memory; any one operation can be made to fail.
class FakeFileSystem final : public FileSystem {
 public:
  enum class Step { kNone, kRead, kWriteTemp, kBackup, kReplace };

  std::string_view PathSeparators() const override { return "/"; }

  Status ReadFile(const std::string& path, WorkBuffer& buffer, std::size_t head,
                  std::size_t tail) override {
    if (folders.count(path)) return {Failure::kIsFolder, path};
    const auto file = files.find(path);
    if (file == files.end()) return {Failure::kNotFound, path};
    if (Fails(Step::kRead)) return {Failure::kCannotRead, path, kTrouble};
    buffer.size = head + file->second.size() + tail;
    buffer.data = std::make_unique<char[]>(buffer.size);
    file->second.copy(buffer.data.get() + head, file->second.size());
    return {};
  }

  Status WriteTempBeside(const std::string& path, std::string_view data,
                         std::string* temp_path) override {
    if (Fails(Step::kWriteTemp)) return {Failure::kCannotWrite, path, kTrouble};
    *temp_path = path + ".tmp";
    files[*temp_path] = std::string(data);
    return {};
  }

  Status MakeBackup(const std::string& from, const std::string& to) override {
    if (Fails(Step::kBackup)) return {Failure::kCannotBackUp, to, kTrouble};
    files[to] = files.at(from);
    return {};
  }

  Status ReplaceFile(const std::string& from, const std::string& to) override {
    if (Fails(Step::kReplace)) return {Failure::kCannotReplace, to, kTrouble};
    files[to] = files.at(from);
    files.erase(from);
    return {};
  }

  void RemoveFile(const std::string& path) override { files.erase(path); }

  static constexpr const char* kTrouble = "disk trouble";
  std::map<std::string, std::string> files;
  std::set<std::string> folders;
  Step failing = Step::kNone;

 private:
  bool Fails(Step step) const { return step == failing; }
};

class CountingProgress final : public ProgressDisplay {
 public:
  void Show() override { ++shown; }
  void DrawBlock(int) override {}
  void Hide() override { ++hidden; }
  void PumpEvents() override {}
  int shown = 0;
  int hidden = 0;
};

TEST(CompactFileTest, CompactsAndKeepsTheUntouchedFileAsBackup) {
  FakeFileSystem disk;
  CountingProgress progress;
  disk.files["/web/index.htm"] = "<p>\tx  y</p>\r\n";
  CompactReport report;
  const Status status = CompactFile("/web/index.htm", disk, progress, &report);
  ASSERT_TRUE(status.ok()) << status.reason();
  EXPECT_EQ(disk.files, (std::map<std::string, std::string>{
                            {"/web/index.htm", "<p>x y</p>"},
                            {"/web/BackUp - index.htm", "<p>\tx  y</p>\r\n"},
                        }));
  EXPECT_EQ(report.backup_path, "/web/BackUp - index.htm");
  EXPECT_EQ(report.size_before, 14u);
  EXPECT_EQ(report.size_after, 10u);
  EXPECT_EQ(progress.shown, 1);
  EXPECT_EQ(progress.hidden, 1);

  // A second run backs up the result of the first.
  ASSERT_TRUE(CompactFile("/web/index.htm", disk, progress).ok());
  EXPECT_EQ(disk.files["/web/BackUp - index.htm"], "<p>x y</p>");
}

TEST(CompactFileTest, EmptyFileStaysEmpty) {
  FakeFileSystem disk;
  CountingProgress progress;
  disk.files["e.htm"] = "";
  ASSERT_TRUE(CompactFile("e.htm", disk, progress).ok());
  EXPECT_EQ(disk.files,
            (std::map<std::string, std::string>{{"e.htm", ""}, {"BackUp - e.htm", ""}}));
}

TEST(CompactFileTest, FailuresLeaveTheFileAsItWasAndSayWhat) {
  struct Case {
    FakeFileSystem::Step step;
    const char* path;
    Failure failure;
    const char* failed_path;
  };
  const Case cases[] = {
      {FakeFileSystem::Step::kNone, "/web/missing.htm", Failure::kNotFound, "/web/missing.htm"},
      {FakeFileSystem::Step::kNone, "/web", Failure::kIsFolder, "/web"},
      {FakeFileSystem::Step::kRead, "/web/a.htm", Failure::kCannotRead, "/web/a.htm"},
      {FakeFileSystem::Step::kWriteTemp, "/web/a.htm", Failure::kCannotWrite, "/web/a.htm"},
      {FakeFileSystem::Step::kBackup, "/web/a.htm", Failure::kCannotBackUp, "/web/BackUp - a.htm"},
      {FakeFileSystem::Step::kReplace, "/web/a.htm", Failure::kCannotReplace, "/web/a.htm"},
  };
  for (const auto& c : cases) {
    FakeFileSystem disk;
    CountingProgress progress;
    disk.folders.insert("/web");
    disk.files["/web/a.htm"] = "a  b";
    disk.failing = c.step;
    const auto before = disk.files;
    const Status status = CompactFile(c.path, disk, progress);
    EXPECT_EQ(status.failure(), c.failure) << c.failed_path;
    EXPECT_EQ(status.path(), c.failed_path);
    if (c.step == FakeFileSystem::Step::kReplace) {
      // The backup was made, and is an exact copy; nothing else is new.
      auto expected = before;
      expected["/web/BackUp - a.htm"] = "a  b";
      EXPECT_EQ(disk.files, expected);
    } else {
      EXPECT_EQ(disk.files, before) << c.failed_path;
    }
    EXPECT_EQ(progress.hidden, progress.shown);
  }
}

TEST(BackupPathTest, NamePartGetsThePrefix) {
  EXPECT_EQ(MakeBackupPath("index.htm", "/"), "BackUp - index.htm");
  EXPECT_EQ(MakeBackupPath("/web/index.htm", "/"), "/web/BackUp - index.htm");
  EXPECT_EQ(MakeBackupPath("a/b/Мой файл.html", "/"), "a/b/BackUp - Мой файл.html");
  EXPECT_EQ(MakeBackupPath("C:\\web/a\\index.htm", "\\/"), "C:\\web/a\\BackUp - index.htm");
  EXPECT_EQ(MakeBackupPath("C:\\web\\index.htm", "/"), "BackUp - C:\\web\\index.htm");
}

}  // namespace
}  // namespace skarvel
