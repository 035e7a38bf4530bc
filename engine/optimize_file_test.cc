/*
 * Drives OptimizeFile against an in-memory FileSystem in which one chosen step fails, and a
 * progress display that counts Show and Hide calls. The tests check the compacted page, the backup
 * written beside it as "BackUp - " plus the name, and that an empty file is handled. They also
 * check that each failure leaves the files as they were and reports a message with the reason, and
 * that Show and Hide stay balanced.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "engine/mdlMain.h"

namespace skarvel {
namespace {

// Files in memory; any one operation can be made to fail.
class FakeFileSystem final : public FileSystem {
 public:
  enum class Step { kNone, kRead, kWriteTemp, kBackup, kReplace };

  // The buffer gets head spare bytes before the content and tail after it; only the content is
  // copied. For "a  b" with head 2 and tail 16, size is 22 and the text starts at offset 2.
  ReadStatus ReadFile(const std::string& path, WorkBuffer& buffer, std::size_t head,
                      std::size_t tail, std::string* reason) override {
    if (folders.count(path)) return ReadStatus::kIsFolder;
    const auto file = files.find(path);
    if (file == files.end()) return ReadStatus::kNotFound;
    if (Fails(Step::kRead, reason)) return ReadStatus::kFailed;
    buffer.size = head + file->second.size() + tail;
    buffer.data = std::make_unique<char[]>(buffer.size);
    file->second.copy(buffer.data.get() + head, file->second.size());
    return ReadStatus::kOk;
  }

  bool WriteTempBeside(const std::string& path, std::string_view data, std::string* temp_path,
                       std::string* reason) override {
    if (Fails(Step::kWriteTemp, reason)) return false;
    *temp_path = path + ".tmp";
    files[*temp_path] = std::string(data);
    return true;
  }

  bool MakeBackup(const std::string& from, const std::string& to, std::string* reason) override {
    if (Fails(Step::kBackup, reason)) return false;
    files[to] = files.at(from);
    return true;
  }

  bool ReplaceFile(const std::string& from, const std::string& to, std::string* reason) override {
    if (Fails(Step::kReplace, reason)) return false;
    // A replace is a move: the source is copied over the target and then erased.
    files[to] = files.at(from);
    files.erase(from);
    return true;
  }

  void RemoveFile(const std::string& path) override { files.erase(path); }

  std::map<std::string, std::string> files;
  std::set<std::string> folders;
  Step failing = Step::kNone;

 private:
  // Only the one step named in failing fails, and it sets reason, which must then be non-null.
  bool Fails(Step step, std::string* reason) const {
    if (step != failing) return false;
    *reason = "disk trouble";
    return true;
  }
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

TEST(OptimizeFileTest, CompactsAndKeepsTheUntouchedFileAsBackup) {
  FakeFileSystem disk;
  CountingProgress progress;
  // The tab after <p> goes, the two spaces become one, and the trailing CRLF is dropped, giving
  // "<p>x y</p>".
  disk.files["/web/index.htm"] = "<p>\tx  y</p>\r\n";
  std::string error;
  ASSERT_TRUE(OptimizeFile("/web/index.htm", disk, progress, &error)) << error;
  EXPECT_EQ(disk.files, (std::map<std::string, std::string>{
                            {"/web/index.htm", "<p>x y</p>"},
                            {"/web/BackUp - index.htm", "<p>\tx  y</p>\r\n"},
                        }));
  // OptimizeFile also leaves the backup's path in BackupPath.
  EXPECT_EQ(BackupPath, "/web/BackUp - index.htm");
  EXPECT_EQ(progress.shown, 1);
  EXPECT_EQ(progress.hidden, 1);

  // A second run backs up the result of the first.
  ASSERT_TRUE(OptimizeFile("/web/index.htm", disk, progress, &error)) << error;
  EXPECT_EQ(disk.files["/web/BackUp - index.htm"], "<p>x y</p>");
}

TEST(OptimizeFileTest, EmptyFileStaysEmpty) {
  FakeFileSystem disk;
  CountingProgress progress;
  // Even an empty file is backed up.
  disk.files["e.htm"] = "";
  std::string error;
  ASSERT_TRUE(OptimizeFile("e.htm", disk, progress, &error)) << error;
  EXPECT_EQ(disk.files,
            (std::map<std::string, std::string>{{"e.htm", ""}, {"BackUp - e.htm", ""}}));
}

TEST(OptimizeFileTest, FailuresLeaveTheFileAsItWasAndSayWhy) {
  struct Case {
    FakeFileSystem::Step step;
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {FakeFileSystem::Step::kNone, "/web/missing.htm", "Файл \"/web/missing.htm\" не найден!"},
      {FakeFileSystem::Step::kNone, "/web", "\"/web\" — это папка, а не файл"},
      {FakeFileSystem::Step::kRead, "/web/a.htm",
       "Не удалось прочитать файл \"/web/a.htm\": disk trouble"},
      {FakeFileSystem::Step::kWriteTemp, "/web/a.htm",
       "Не удалось записать сжатый файл рядом с \"/web/a.htm\": disk trouble. Файл не изменён"},
      {FakeFileSystem::Step::kBackup, "/web/a.htm",
       "Не удалось создать резервную копию \"/web/BackUp - a.htm\": disk trouble. Файл не изменён"},
      {FakeFileSystem::Step::kReplace, "/web/a.htm",
       "Не удалось заменить файл \"/web/a.htm\" сжатым: disk trouble. Файл не изменён"},
  };
  for (const auto& c : cases) {
    FakeFileSystem disk;
    CountingProgress progress;
    // "/web" is a folder here, so asking for it reads as kIsFolder and not as a missing file.
    disk.folders.insert("/web");
    disk.files["/web/a.htm"] = "a  b";
    disk.failing = c.step;
    const auto before = disk.files;
    std::string error;
    EXPECT_FALSE(OptimizeFile(c.path, disk, progress, &error));
    EXPECT_EQ(error, c.message);
    // A failed replace comes after the backup, so that copy stays; the temporary file is not in
    // the expected map, so it must have been removed.
    if (c.step == FakeFileSystem::Step::kReplace) {
      // The backup was made, and is an exact copy; nothing else is new.
      auto expected = before;
      expected["/web/BackUp - a.htm"] = "a  b";
      EXPECT_EQ(disk.files, expected);
    } else {
      EXPECT_EQ(disk.files, before) << c.message;
    }
    // Both counts may be zero where OptimizeFile fails before showing progress; they must match
    // either way.
    EXPECT_EQ(progress.hidden, progress.shown);
  }
}

}  // namespace
}  // namespace skarvel
