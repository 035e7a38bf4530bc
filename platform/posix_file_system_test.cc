/*
 * Tests PosixFileSystem against a fresh folder under /tmp: each SetUp makes one holding page.htm,
 * and TearDown removes it. Tests open, read, replace, copy and remove files through the file
 * system, then check what reached the disk with std::filesystem and plain streams. SwappedTreeTest
 * records where a listing found a page, then swaps names for links before later steps, and checks
 * that files outside the tree keep their text. Tests that loop over cases call TearDown and SetUp
 * themselves, so each case starts from a fresh folder.
 */
#include "platform/posix_file_system.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

namespace skarvel {
namespace {

namespace fs = std::filesystem;

// A descriptor closed when the test is done with it.
struct UniqueFdForTest {
  explicit UniqueFdForTest(int fd) : fd(fd) {}
  // A descriptor of -1 stands for none held, so only a real descriptor is closed, once, when the
  // holder leaves scope.
  ~UniqueFdForTest() {
    if (fd >= 0) ::close(fd);
  }
  int fd;
};

class PosixFileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp rewrites the XXXXXX in place, so after it succeeds `pattern` holds the name of the
    // folder it made; a failed ASSERT returns from SetUp.
    char pattern[] = "/tmp/skarvel-fs-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The starting text has spaces the replacements lack, so a test can tell which version is on
    // disk.
    std::ofstream(dir_ / "page.htm") << "<p> a </p>";
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  TempFiles temp_files_;
  // Members are built in declaration order, so temp_files_ exists before file_system_ binds its
  // reference to it.
  PosixFileSystem file_system_{temp_files_};
};

TEST_F(PosixFileSystemTest, AFileWrittenToAfterItWasReadCountsAsChanged) {
  std::unique_ptr<OpenedFile> file;
  ASSERT_TRUE(file_system_.Open((dir_ / "page.htm").string(), &file).ok());
  PaddedPage page;
  ASSERT_TRUE(file->Read(page).ok());
  EXPECT_TRUE(file->CheckUnchanged().ok());
  // The append goes through a separate stream, so the change comes from outside the opened file,
  // as another program's write would.
  std::ofstream(dir_ / "page.htm", std::ios::app) << "more";
  EXPECT_EQ(file->CheckUnchanged().failure(), Failure::kChangedDuringRun);
}

TEST_F(PosixFileSystemTest, AReplacementNotPutInPlaceIsRemoved) {
  {
    std::unique_ptr<OpenedFile> file;
    ASSERT_TRUE(file_system_.Open((dir_ / "page.htm").string(), &file).ok());
    ASSERT_TRUE(file->WriteReplacement("<p>a</p>").ok());
    // While the file is held, its unplaced replacement sits beside page.htm: two entries. Leaving
    // the block destroys the OpenedFile without Replace, which must leave only page.htm.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(PosixFileSystemTest, ExtendedAttributesGoWithTheFile) {
  const std::string page = (dir_ / "page.htm").string();
  // Four bytes set with flags 0; where the file system refuses user attributes, errno says why and
  // the test is skipped rather than failed.
  if (::setxattr(page.c_str(), "user.note", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "no extended attributes here: " << std::strerror(errno);
  }
  std::unique_ptr<OpenedFile> file;
  ASSERT_TRUE(file_system_.Open(page, &file).ok());
  ASSERT_TRUE(file->WriteReplacement("<p>a</p>").ok());
  ASSERT_TRUE(file->Replace((dir_ / "BackUp - page.htm").string()).ok());
  // Zeroed, with room for more than the four bytes expected.
  char value[8] = {};
  // After Replace the page name leads to the replacement, so reading the attribute back from it
  // shows the attribute was carried over.
  ASSERT_EQ(::getxattr(page.c_str(), "user.note", value, sizeof value), 4);
  EXPECT_EQ(std::string(value, 4), "kept");
}

}  // namespace
}  // namespace skarvel

namespace skarvel {
namespace {

// What another user who can write into a tree does between a walk and the
// steps that act on what it found: names swapped for links, to files and
// folders outside.
class SwappedTreeTest : public PosixFileSystemTest {
 protected:
  void SetUp() override {
    PosixFileSystemTest::SetUp();
    fs::create_directories(dir_ / "tree" / "sub");
    fs::create_directories(dir_ / "outside");
    // Files under outside hold text that every test checks is never overwritten.
    Write(dir_ / "tree" / "sub" / "page.htm", "<p> in the tree </p>");
    Write(dir_ / "outside" / "page.htm", "secret");
    Write(dir_ / "outside" / "BackUp - page.htm", "secret backup");
  }

  static void Write(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Where a walk finds sub/page.htm.
  FoundFile Find() {
    FileSystem::FolderListing listing;
    EXPECT_TRUE(file_system_.ListFolder((dir_ / "tree" / "sub").string(), nullptr, &listing).ok());
    // The file identity starts empty and is filled only if page.htm is among the listed entries.
    FoundFile found{listing.folder, {}};
    for (const auto& entry : listing.entries) {
      if (entry.name == "page.htm") found.file = entry.identity;
    }
    return found;
  }

  std::string Page() const { return (dir_ / "tree" / "sub" / "page.htm").string(); }
};

TEST_F(SwappedTreeTest, AFileOrFolderSwappedForALinkAfterTheWalkIsNotOpened) {
  struct Case {
    const char* what;
    bool folder;  // swapped, rather than the page
    std::function<void(const fs::path& dir)> swap;
  };
  const Case cases[] = {
      {"the page, for a link outside", false,
       [](const fs::path& dir) {
         fs::remove(dir / "tree" / "sub" / "page.htm");
         fs::create_symlink(dir / "outside" / "page.htm", dir / "tree" / "sub" / "page.htm");
       }},
      {"the page, for a link to a device", false,
       [](const fs::path& dir) {
         fs::remove(dir / "tree" / "sub" / "page.htm");
         fs::create_symlink("/dev/zero", dir / "tree" / "sub" / "page.htm");
       }},
      {"its folder, for a link outside", true,
       [](const fs::path& dir) {
         fs::rename(dir / "tree" / "sub", dir / "tree" / "moved");
         fs::create_directory_symlink(dir / "outside", dir / "tree" / "sub");
       }},
      {"a folder above, for a link outside", true,
       [](const fs::path& dir) {
         // elsewhere gets a sub/page.htm, so Page() still resolves after the swap, to a file
         // holding the outside text.
         fs::create_directories(dir / "elsewhere" / "sub");
         fs::copy_file(dir / "outside" / "page.htm", dir / "elsewhere" / "sub" / "page.htm");
         fs::rename(dir / "tree", dir / "moved");
         fs::create_directory_symlink(dir / "elsewhere", dir / "tree");
       }},
  };
  for (const Case& c : cases) {
    // The first pass also tears down the folder the fixture built, so every case starts from the
    // same tree.
    TearDown();
    SetUp();
    // The page is found before the swap, so `found` describes the original file and folder.
    const FoundFile found = Find();
    c.swap(dir_);
    std::unique_ptr<OpenedFile> file;
    EXPECT_EQ(file_system_.Open(Page(), &found, &file).failure(), Failure::kChangedDuringRun)
        << c.what;
    EXPECT_FALSE(file) << c.what;
    // No backup was ever written. With only the page swapped, the folder still matches
    // found.folder and the failure is kNotFound; with a folder swapped, the folder check fails
    // first with kChangedDuringRun.
    const Status removed = file_system_.RemoveRegularFile(
        (dir_ / "tree" / "sub" / "BackUp - page.htm").string(), &found.folder);
    EXPECT_EQ(removed.failure(), c.folder ? Failure::kChangedDuringRun : Failure::kNotFound)
        << c.what;
    EXPECT_EQ(Read(dir_ / "outside" / "page.htm"), "secret") << c.what;
    EXPECT_EQ(Read(dir_ / "outside" / "BackUp - page.htm"), "secret backup") << c.what;
  }
}

// Once open, every step stays in the folder that was opened: a folder
// swapped for a link in the middle of the run leads no write outside.
TEST_F(SwappedTreeTest, AFolderSwappedWhileTheFileIsHeldLeadsNoWriteOutside) {
  const FoundFile found = Find();
  std::unique_ptr<OpenedFile> file;
  ASSERT_TRUE(file_system_.Open(Page(), &found, &file).ok());
  PaddedPage page;
  ASSERT_TRUE(file->Read(page).ok());
  ASSERT_TRUE(file->WriteReplacement("<p>in the tree</p>").ok());
  // The folder is swapped only after the file is open and its replacement written.
  fs::rename(dir_ / "tree" / "sub", dir_ / "tree" / "moved");
  fs::create_directory_symlink(dir_ / "outside", dir_ / "tree" / "sub");
  // The held file itself is untouched, so the check passes though the path above it now leads
  // outside.
  EXPECT_TRUE(file->CheckUnchanged().ok());
  ASSERT_TRUE(file->Replace((dir_ / "tree" / "sub" / "BackUp - page.htm").string()).ok());
  ASSERT_TRUE(file->WriteCopy(".gz", "copy").ok());
  file.reset();
  // Every result lands in moved, the folder that was opened, not in the one the path names now.
  EXPECT_EQ(Read(dir_ / "tree" / "moved" / "page.htm"), "<p>in the tree</p>");
  EXPECT_EQ(Read(dir_ / "tree" / "moved" / "BackUp - page.htm"), "<p> in the tree </p>");
  EXPECT_EQ(Read(dir_ / "tree" / "moved" / "page.htm.gz"), "copy");
  EXPECT_EQ(Read(dir_ / "outside" / "page.htm"), "secret");
  EXPECT_EQ(Read(dir_ / "outside" / "BackUp - page.htm"), "secret backup");
  EXPECT_FALSE(fs::exists(dir_ / "outside" / "page.htm.gz"));
}

// A copy replaces a link planted at its name, never writing through it; a
// backup that is a link is never read.
TEST_F(SwappedTreeTest, PlantedLinksAreReplacedOrRefusedNeverFollowed) {
  // Both links lead to the outside page: one at the name the copy will take, one at the backup
  // name.
  fs::create_symlink(dir_ / "outside" / "page.htm", dir_ / "tree" / "sub" / "page.htm.gz");
  fs::create_symlink(dir_ / "outside" / "page.htm", dir_ / "tree" / "sub" / "BackUp - page.htm");
  const FoundFile found = Find();
  std::unique_ptr<OpenedFile> file;
  ASSERT_TRUE(file_system_.Open(Page(), &found, &file).ok());
  PaddedPage backup;
  // A backup name that is a link is refused with kNotRegularFile rather than read through.
  EXPECT_EQ(
      file->ReadBackup((dir_ / "tree" / "sub" / "BackUp - page.htm").string(), backup).failure(),
      Failure::kNotRegularFile);
  ASSERT_TRUE(file->WriteCopy(".gz", "copy").ok());
  // The copy's name is now a regular file holding the copy, and the link's target keeps its text.
  EXPECT_FALSE(fs::is_symlink(dir_ / "tree" / "sub" / "page.htm.gz"));
  EXPECT_EQ(Read(dir_ / "tree" / "sub" / "page.htm.gz"), "copy");
  EXPECT_EQ(Read(dir_ / "outside" / "page.htm"), "secret");
}

// An editor that saves by rename between the last check and the replace
// keeps its save, and the older backup stays the backup: whether the file
// read is gone, or lives on under another name.
TEST_F(PosixFileSystemTest, ASaveFoundAtTheReplaceKeepsItsPlaceAndTheOlderBackup) {
  // Unlinked, the read file vanishes when the save is renamed over it; linked, a hard link
  // other.htm keeps it alive under another name.
  for (const bool linked : {false, true}) {
    TearDown();
    SetUp();
    const std::string page = (dir_ / "page.htm").string();
    const std::string backup = (dir_ / "BackUp - page.htm").string();
    std::ofstream(backup) << "the original";
    if (linked) fs::create_hard_link(page, dir_ / "other.htm");
    std::unique_ptr<OpenedFile> file;
    ASSERT_TRUE(file_system_.Open(page, &file).ok());
    PaddedPage read;
    ASSERT_TRUE(file->Read(read).ok());
    ASSERT_TRUE(file->WriteReplacement("<p>a</p>").ok());
    ASSERT_TRUE(file->CheckUnchanged().ok());
    std::ofstream(dir_ / "saved") << "the editor's save";
    // The save lands by rename after the last CheckUnchanged, so only Replace can catch it.
    fs::rename(dir_ / "saved", page);
    EXPECT_EQ(file->Replace(backup).failure(), Failure::kChangedDuringRun);
    file.reset();
    std::ifstream now(page), kept(backup);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(now), {}), "the editor's save");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the original");
    // page.htm and the backup, plus other.htm when linked (bool counts as 1): 2 or 3, so the
    // unplaced replacement is gone too.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2 + linked);
  }
}

// Files the system makes up as they are read say their size is 0.
TEST_F(PosixFileSystemTest, AFileIsReadToItsEndWhateverSizeItClaims) {
  PaddedPage page;
  // The stat size of this file is 0, yet "Pid:" lies in its text, so finding it shows ReadFile
  // read past the claimed size.
  ASSERT_TRUE(file_system_.ReadFile("/proc/self/status", page).ok());
  EXPECT_NE(page.Page().find("Pid:"), std::string_view::npos);
}

}  // namespace
}  // namespace skarvel

namespace skarvel {
namespace {

// Files a killed run left go; a live run's never: it holds them locked, and
// holds them young.
TEST_F(PosixFileSystemTest, OnlyAKilledRunsLeftoversAreRemoved) {
  struct Case {
    const char* name;
    bool locked;
    time_t age;  // the file system's idea of old enough
    bool removed;
  };
  // The first three are removed; a held lock, a 60-second age against a file just written, or a
  // name with other text after the marker keeps the file.
  const Case cases[] = {
      {"page.htm.skarvel-Ab3xYz", false, 0, true},
      {"BackUp - page.htm.skarvel-1234567", false, 0, true},
      {"BackUp - page.htm.skarvel-older-abcdef", false, 0, true},
      {"page.htm.skarvel-Ab3xYz", true, 0, false},
      {"page.htm.skarvel-Ab3xYz", false, 60, false},
      {"page.htm.skarvel-notes", false, 0, false},
      {"page.htm.skarvel-Ab3xYz.html", false, 0, false},
  };
  for (const Case& c : cases) {
    const fs::path path = dir_ / c.name;
    std::ofstream(path) << "left";
    // Opened read-only and locked with flock; the lock drops when `held` closes the descriptor at
    // the end of the pass.
    UniqueFdForTest held(c.locked ? ::open(path.c_str(), O_RDONLY) : -1);
    if (c.locked) {
      ASSERT_EQ(::flock(held.fd, LOCK_EX), 0);
    }
    FileSystem::FolderListing listing;
    ASSERT_TRUE(file_system_.ListFolder(dir_.string(), nullptr, &listing).ok());
    // A second file system sharing temp_files_, with this case's age as its threshold.
    PosixFileSystem file_system(temp_files_, c.age);
    EXPECT_EQ(file_system.RemoveLeftover(path.string(), listing.folder), c.removed) << c.name;
    EXPECT_EQ(fs::exists(path), !c.removed) << c.name;
    // Clears a kept file so the next case, which may reuse the name, starts without it.
    fs::remove(path);
  }
  // A link of that name, or one in a folder other than the one found, stays.
  fs::create_symlink("page.htm", dir_ / "link.skarvel-Ab3xYz");
  fs::create_directory(dir_ / "other");
  std::ofstream(dir_ / "other" / "a.skarvel-Ab3xYz") << "left";
  FileSystem::FolderListing listing;
  ASSERT_TRUE(file_system_.ListFolder(dir_.string(), nullptr, &listing).ok());
  // With age 0 only the link, or the folder not matching the one listed, can keep these files.
  PosixFileSystem file_system(temp_files_, 0);
  EXPECT_FALSE(file_system.RemoveLeftover((dir_ / "link.skarvel-Ab3xYz").string(), listing.folder));
  EXPECT_FALSE(
      file_system.RemoveLeftover((dir_ / "other" / "a.skarvel-Ab3xYz").string(), listing.folder));
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.skarvel-Ab3xYz"));
  EXPECT_TRUE(fs::exists(dir_ / "other" / "a.skarvel-Ab3xYz"));
}

}  // namespace
}  // namespace skarvel
