// Runs the built program on real files in a temporary folder.
#include <locale.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <thread>

#include "cli/command_line.h"
#include "cli/options.h"
#include "cli/program_test_fixture.h"
#include "platform/posix_file_system.h"

namespace {

using namespace skarvel_test;

// The default run replaces the file with its compacted form and keeps the original beside it under
// the 'BackUp - ' prefix. It prints nothing on success and leaves no other file.
TEST_F(CommandLineProgramTest, CompactsInPlaceAndKeepsABackup) {
  WriteAll(dir_ / "page.html", kPage);
  const Result result = Run({"page.html"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadAll(dir_ / "page.html"), kCompacted);
  EXPECT_EQ(ReadAll(dir_ / "BackUp - page.html"), kPage);
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"page.html", "BackUp - page.html"}));

  // A second run, and the same file named twice, keep the original in the backup.
  EXPECT_EQ(Run({"page.html"}).status, 0);
  // In both runs the page is already compacted by the time it is processed. The backup must still
  // hold the first original, not a compacted copy.
  EXPECT_EQ(Run({"page.html", "page.html"}).status, 0);
  EXPECT_EQ(ReadAll(dir_ / "page.html"), kCompacted);
  EXPECT_EQ(ReadAll(dir_ / "BackUp - page.html"), kPage);
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"page.html", "BackUp - page.html"}));
}

// A space, Cyrillic letters, an absolute path and a leading dash after '--' each reach the program
// as one whole file name.
TEST_F(CommandLineProgramTest, PathsAreTakenWhole) {
  fs::create_directories(dir_ / "мои страницы");
  WriteAll(dir_ / "мои страницы" / "Главная страница.htm", kPage);
  WriteAll(dir_ / "-dash.htm", kPage);
  WriteAll(dir_ / "plain.htm", kPage);
  const std::string absolute = (dir_ / "plain.htm").string();
  const Result result = Run({"мои страницы/Главная страница.htm", absolute, "--", "-dash.htm"});
  EXPECT_EQ(result.status, 0) << result.err;
  for (const fs::path& folder : {dir_ / "мои страницы", dir_}) {
    for (const auto& name : Listing(folder)) {
      if (fs::is_directory(folder / name)) continue;
      // The prefix 'BackUp - ' is 9 bytes long, so substr(9) is the name of the page the backup
      // belongs to.
      if (name.rfind("BackUp - ", 0) == 0) {
        EXPECT_EQ(ReadAll(folder / name), kPage) << name;
        EXPECT_TRUE(fs::exists(folder / name.substr(9))) << name;
      } else {
        EXPECT_EQ(ReadAll(folder / name), kCompacted) << name;
      }
    }
  }
  // The subfolder holds the page and its backup.
  EXPECT_EQ(Listing(dir_ / "мои страницы").size(), 2u);
  EXPECT_EQ(Listing(dir_).size(), 5u);  // folder, two files, two backups
}

// A missing path and a folder each give one error line, in argument order. The files named before
// and after them are still compacted.
TEST_F(CommandLineProgramTest, FailuresAreReportedAndTheOtherFilesStillDone) {
  fs::create_directories(dir_ / "folder");
  WriteAll(dir_ / "a.htm", kPage);
  WriteAll(dir_ / "b.htm", kPage);
  const Result result = Run({"a.htm", "missing.htm", "folder", "b.htm"});
  // 1 means some file failed. Usage errors give 2, as OptionsAndUsageErrors checks.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "skarvel: Файл \"missing.htm\" не найден!\n"
            "skarvel: \"folder\" — это папка, а не файл\n");
  EXPECT_EQ(ReadAll(dir_ / "a.htm"), kCompacted);
  EXPECT_EQ(ReadAll(dir_ / "b.htm"), kCompacted);
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"a.htm", "BackUp - a.htm", "b.htm",
                                                  "BackUp - b.htm", "folder"}));
  // Naming the folder puts no backup or temporary file inside it.
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

TEST_F(CommandLineProgramTest, UnwritableFolderLeavesEverythingAsItWas) {
  WriteAll(dir_ / "page.htm", kPage);
  // chattr +i makes the folder immutable, so no temporary file or backup can be created in it. The
  // test is skipped where the flag can't be set.
  if (!RunCommand("chattr +i '" + dir_.string() + "' 2>/dev/null")) {
    GTEST_SKIP() << "chattr +i does not work here";
  }
  const Result result = Run({"page.htm"});
  // The flag is cleared right after the run, before any check, so it never outlives the test.
  RunCommand("chattr -i '" + dir_.string() + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("\"page.htm\""), std::string::npos) << result.err;
  EXPECT_EQ(result.err.back(), '\n');
  // The first newline is the last byte, so the failure takes exactly one line.
  EXPECT_EQ(result.err.find('\n'), result.err.size() - 1) << "one line: " << result.err;
  EXPECT_EQ(ReadAll(dir_ / "page.htm"), kPage);
  EXPECT_EQ(Listing(dir_), std::set<std::string>{"page.htm"});
}

TEST_F(CommandLineProgramTest, UnwritableFileIsRefused) {
  WriteAll(dir_ / "page.htm", kPage);
  if (!RunCommand("chattr +i '" + (dir_ / "page.htm").string() + "' 2>/dev/null")) {
    GTEST_SKIP() << "chattr +i does not work here";
  }
  const Result result = Run({"page.htm"});
  RunCommand("chattr -i '" + (dir_ / "page.htm").string() + "'");
  EXPECT_EQ(result.status, 1);
  // Only the start of the message is checked; the system's reason after the colon differs between
  // systems.
  EXPECT_EQ(result.err.rfind("skarvel: Не удалось записать файл \"page.htm\": ", 0), 0u)
      << result.err;
  EXPECT_EQ(ReadAll(dir_ / "page.htm"), kPage);
  EXPECT_EQ(Listing(dir_), std::set<std::string>{"page.htm"});
}

TEST_F(CommandLineProgramTest, KeepsPermissionBits) {
  WriteAll(dir_ / "page.htm", kPage);
  fs::permissions(dir_ / "page.htm", fs::perms(0640));
  EXPECT_EQ(Run({"page.htm"}).status, 0);
  // Mode 0640 is carried over to the new file that replaces the page and to the backup.
  EXPECT_EQ(fs::status(dir_ / "page.htm").permissions(), fs::perms(0640));
  EXPECT_EQ(fs::status(dir_ / "BackUp - page.htm").permissions(), fs::perms(0640));
}

TEST_F(CommandLineProgramTest, OptionsAndUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_start;
    std::string err;
  };
  // Each case gives the arguments, the exit status, the start of standard output and the whole of
  // standard error. Help and version exit with 0, and usage errors exit with 2, followed by the
  // hint line.
  const Case cases[] = {
      {{"--help"}, 0, "Использование: skarvel", ""},
      {{"-h"}, 0, "Использование: skarvel", ""},
      {{"--version"}, 0, "skarvel 1.1\n", ""},
      {{"-V"}, 0, "skarvel 1.1\nCopyright (c) 2026 разработчики Skarvel.\nЛицензия MIT", ""},
      {{"-j", "0", "x.htm"},
       2,
       "",
       "skarvel: число файлов сразу должно быть целым от 1: \"0\"\nПодробнее: skarvel --help\n"},
      {{"-o"}, 2, "", "skarvel: параметру \"-o\" нужно значение\nПодробнее: skarvel --help\n"},
      {{"-", "a.htm"},
       2,
       "",
       "skarvel: \"-\" (стандартный ввод) сжимается только один, без других файлов\n"
       "Подробнее: skarvel --help\n"},
      {{"-o", "out.htm", "a.htm", "b.htm"},
       2,
       "",
       "skarvel: с -o сжимается только один файл\nПодробнее: skarvel --help\n"},
      {{"--bogus", "x.htm"},
       2,
       "",
       "skarvel: неизвестный параметр \"--bogus\"\nПодробнее: skarvel --help\n"},
  };
  for (const auto& c : cases) {
    const Result result = Run(c.args);
    EXPECT_EQ(result.status, c.status);
    // rfind at position 0 is true only when the output begins with out_start; an empty out_start
    // matches any output.
    EXPECT_EQ(result.out.rfind(c.out_start, 0), 0u) << result.out;
    EXPECT_EQ(result.err, c.err);
  }
  // None of the cases creates a file, not even the -o ones.
  EXPECT_TRUE(fs::is_empty(dir_));
}

// Three rounds of the 250 byte values left after removing six, so the file has nothing to compact
// and must come through byte for byte.
TEST_F(CommandLineProgramTest, EveryByteSurvives) {
  std::string bytes;
  for (int round = 0; round < 3; ++round) {
    for (int c = 0; c < 256; ++c) {
      // Whitespace is compacted and "<" may open markup; every other byte is text.
      if (c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != ' ' && c != '<') {
        bytes += static_cast<char>(c);
      }
    }
  }
  WriteAll(dir_ / "bytes.htm", bytes);
  // Control bytes are binary data, as in no page: such a file is compacted
  // only when asked.
  EXPECT_EQ(Run({"bytes.htm"}).status, 1);
  // With --force the run succeeds, and the check below shows that no byte changed.
  EXPECT_EQ(Run({"--force", "bytes.htm"}).status, 0);
  EXPECT_EQ(ReadAll(dir_ / "bytes.htm"), bytes);
}

TEST_F(CommandLineProgramTest, AFileThatAnotherRunHoldsIsBusy) {
  WriteAll(dir_ / "page.htm", kPage);
  // An exclusive flock on the page stands in for another run that holds it.
  const int held = ::open((dir_ / "page.htm").c_str(), O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  const Result result = Run({"page.htm"});
  ::close(held);
  EXPECT_EQ(result.status, 1);
  // Only a word of the message is checked, not its full wording.
  EXPECT_NE(result.err.find("занят"), std::string::npos) << result.err;
  EXPECT_EQ(ReadAll(dir_ / "page.htm"), kPage);
  EXPECT_EQ(Listing(dir_), std::set<std::string>{"page.htm"});
}

// A link is followed to its target, which gets compacted, while the link itself stays a link. A
// dangling link gets its own error.
TEST_F(CommandLineProgramTest, ALinkIsFollowedAndStaysALink) {
  fs::create_directories(dir_ / "site");
  WriteAll(dir_ / "site" / "real.htm", kPage);
  fs::create_symlink("site/real.htm", dir_ / "link.htm");
  fs::create_symlink("site/nothing.htm", dir_ / "dangling.htm");
  const Result result = Run({"link.htm", "dangling.htm"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "skarvel: \"dangling.htm\" — ссылка на файл, которого нет\n");
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.htm"));
  EXPECT_EQ(ReadAll(dir_ / "site" / "real.htm"), kCompacted);
  // The backup is a file of its own beside the link, holding the original.
  EXPECT_FALSE(fs::is_symlink(dir_ / "BackUp - link.htm"));
  EXPECT_EQ(ReadAll(dir_ / "BackUp - link.htm"), kPage);
  EXPECT_EQ(Listing(dir_ / "site"), std::set<std::string>{"real.htm"});
  EXPECT_EQ(Listing(dir_),
            (std::set<std::string>{"site", "link.htm", "dangling.htm", "BackUp - link.htm"}));
}

TEST_F(CommandLineProgramTest, OtherNamesOfTheFileKeepTheOldContent) {
  WriteAll(dir_ / "page.htm", kPage);
  fs::create_hard_link(dir_ / "page.htm", dir_ / "other.htm");
  // A hard link shares the page's inode. The second name keeping the old bytes shows that the page
  // was replaced by a new file rather than rewritten in place.
  EXPECT_EQ(Run({"page.htm"}).status, 0);
  EXPECT_EQ(ReadAll(dir_ / "page.htm"), kCompacted);
  EXPECT_EQ(ReadAll(dir_ / "other.htm"), kPage);
}

TEST_F(CommandLineProgramTest, AReadOnlyFileIsRefusedEvenForRoot) {
  WriteAll(dir_ / "page.htm", kPage);
  // Mode 0444 is refused by the program itself, so the check holds even under root, who could
  // otherwise write to the file.
  fs::permissions(dir_ / "page.htm", fs::perms(0444));
  const Result result = Run({"page.htm"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "skarvel: Файл \"page.htm\" только для чтения. Файл не изменён\n");
  EXPECT_EQ(ReadAll(dir_ / "page.htm"), kPage);
  EXPECT_EQ(Listing(dir_), std::set<std::string>{"page.htm"});
}

// A backup that chattr makes immutable can't be replaced. The run fails and leaves the page, the
// old backup and the folder listing as they were.
TEST_F(CommandLineProgramTest, AnImmutableBackupLeavesNothingBehind) {
  WriteAll(dir_ / "page.htm", kPage);
  WriteAll(dir_ / "BackUp - page.htm", "old backup");
  if (!RunCommand("chattr +i '" + (dir_ / "BackUp - page.htm").string() + "' 2>/dev/null")) {
    GTEST_SKIP() << "chattr +i does not work here";
  }
  const Result result = Run({"page.htm"});
  RunCommand("chattr -i '" + (dir_ / "BackUp - page.htm").string() + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("резервную копию"), std::string::npos) << result.err;
  EXPECT_EQ(ReadAll(dir_ / "page.htm"), kPage);
  EXPECT_EQ(ReadAll(dir_ / "BackUp - page.htm"), "old backup");
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"page.htm", "BackUp - page.htm"}));
}

// In a folder with mode 01777, the sticky bit lets only a file's owner, the folder's owner or root
// remove or rename the file. So nobody can't replace root's backup, even though nobody owns the
// page.
TEST_F(CommandLineProgramTest, ABackupOfAnotherUserInAStickyFolderLeavesNothingBehind) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to play two users";
  fs::permissions(dir_, fs::perms(01777));
  WriteAll(dir_ / "page.htm", kPage);
  WriteAll(dir_ / "BackUp - page.htm", "root's backup");
  ASSERT_EQ(::chown((dir_ / "page.htm").c_str(), Nobody(), Nobody()), 0);
  // The second argument runs the program as that user.
  const Result result = Run({"page.htm"}, Nobody());
  EXPECT_EQ(result.status, 1) << result.err;
  EXPECT_NE(result.err.find("резервную копию"), std::string::npos) << result.err;
  EXPECT_EQ(ReadAll(dir_ / "page.htm"), kPage);
  EXPECT_EQ(ReadAll(dir_ / "BackUp - page.htm"), "root's backup");
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"page.htm", "BackUp - page.htm"}));
}

TEST_F(CommandLineProgramTest, OwnerAndGroupAreKept) {
  if (!IsRoot()) GTEST_SKIP() << "only root may give files away";
  WriteAll(dir_ / "page.htm", kPage);
  ASSERT_EQ(::chown((dir_ / "page.htm").c_str(), Nobody(), Nobody()), 0);
  // root runs the program on a page that nobody owns. The page and its backup must both keep
  // nobody as owner and group.
  EXPECT_EQ(Run({"page.htm"}).status, 0);
  for (const char* name : {"page.htm", "BackUp - page.htm"}) {
    struct stat info {};
    ASSERT_EQ(::stat((dir_ / name).c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, Nobody()) << name;
    EXPECT_EQ(info.st_gid, Nobody()) << name;
  }
}

TEST_F(CommandLineProgramTest, SigtermDuringALargeWriteLeavesNothingBehind) {
  // 400 MB of work: long enough to be caught while the compacted file is
  // written. The thread checker's build is slow enough with a tenth of it.
  const std::size_t work = (kThreadChecked ? 40 : 400) << 20;
  {
    std::ofstream page(dir_ / "big.htm", std::ios::binary);
    std::string block;
    // Each line is 14 bytes, so a block of 4096 lines is 57344 bytes, all with whitespace to
    // compact.
    for (int i = 0; i < 4096; ++i) block += "<p> a  b </p>\n";
    // Whole blocks are written until work is reached, so the file is at least that big.
    for (std::size_t written = 0; written < work; written += block.size()) {
      page << block;
    }
  }
  const auto size = fs::file_size(dir_ / "big.htm");
  // Start launches the run without waiting for it, so the signal can arrive mid-write.
  const pid_t child = Start({"big.htm"});
  // Waits for the compacted file to appear beside the page; a slow build
  // (a sanitizer's) may take long to get there.
  bool seen = false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(3);
  while (!seen && std::chrono::steady_clock::now() < give_up) {
    // The temporary file is named after the page followed by '.skarvel-'; its appearing shows the
    // write has begun.
    for (const auto& name : Listing(dir_)) seen = seen || name.rfind("big.htm.skarvel-", 0) == 0;
    if (!seen) std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  ::kill(child, SIGTERM);
  const Result result = Finish(child);
  ASSERT_TRUE(seen) << "the run ended before its temporary file was seen";
  // 128 plus the signal number, which is 143 on Linux, is the status the run is expected to end
  // with.
  EXPECT_EQ(result.status, 128 + SIGTERM);
  EXPECT_EQ(fs::file_size(dir_ / "big.htm"), size);
  // The page keeps its size and the temporary file is gone.
  EXPECT_EQ(Listing(dir_), std::set<std::string>{"big.htm"});
}

TEST_F(CommandLineProgramTest, AFullDiskLeavesNothingBehind) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to mount a small file system";
  const fs::path small = dir_ / "small";
  fs::create_directories(small);
  // A 64 KiB tmpfs holds the roughly 40000-byte page but not its compacted copy beside it, so
  // writing fails for lack of space.
  if (!RunCommand("mount -t tmpfs -o size=64k tmpfs '" + small.string() + "' 2>/dev/null")) {
    GTEST_SKIP() << "cannot mount a tmpfs here";
  }
  std::string page;
  while (page.size() < 40000) page += "<p> a  b </p>\n";
  WriteAll(small / "page.htm", page);
  const Result result = Run({"small/page.htm"});
  // The listing and the content are read before umount, since the files on the tmpfs go with it.
  const std::set<std::string> left = Listing(small);
  const std::string content = ReadAll(small / "page.htm");
  RunCommand("umount '" + small.string() + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("Не удалось записать файл \"small/page.htm\""), std::string::npos)
      << result.err;
  EXPECT_EQ(content, page);
  EXPECT_EQ(left, std::set<std::string>{"page.htm"});
}

// A small site: pages at two depths, a backup, a page of another type, a
// link to a folder (which would loop), and a text file.
void MakeSite(const fs::path& root) {
  // a.HTM has an upper-case extension, b.xhtml is two levels down, and c.php and notes.txt are not
  // pages by default.
  fs::create_directories(root / "docs" / "deep");
  WriteAll(root / "index.html", kPage);
  WriteAll(root / "docs" / "a.HTM", kPage);
  WriteAll(root / "docs" / "deep" / "b.xhtml", kPage);
  WriteAll(root / "docs" / "c.php", kPage);
  WriteAll(root / "docs" / "BackUp - old.html", kPage);
  WriteAll(root / "notes.txt", kPage);
  fs::create_directory_symlink("..", root / "docs" / "up");
}

TEST_F(CommandLineProgramTest, RecursionTakesPagesAndSkipsBackupsAndFolderLinks) {
  MakeSite(dir_ / "site");
  const Result result = Run({"-r", "site"});
  EXPECT_EQ(result.status, 0) << result.err;
  // Backups are neither compacted nor backed up again, c.php and notes.txt stay as written, and
  // the docs/up link adds nothing to the tree.
  EXPECT_EQ(Tree(dir_ / "site"),
            (std::map<std::string, std::string>{
                {"index.html", kCompacted},
                {"BackUp - index.html", kPage},
                {"docs/a.HTM", kCompacted},
                {"docs/BackUp - a.HTM", kPage},
                // XML syntax: the quotes stay.
                {"docs/deep/b.xhtml", "<html><body><p class=\"x\">Hello, world</p></body></html>"},
                {"docs/deep/BackUp - b.xhtml", kPage},
                {"docs/c.php", kPage},
                {"docs/BackUp - old.html", kPage},
                {"notes.txt", kPage},
            }));
  // Other extensions, and a folder without -r, which is an error as before.
  EXPECT_EQ(Run({"-r", "--ext=php,.txt", "site"}).status, 0);
  // --ext takes extensions with or without the leading dot.
  EXPECT_EQ(ReadAll(dir_ / "site" / "docs" / "c.php"), kCompacted);
  EXPECT_EQ(ReadAll(dir_ / "site" / "notes.txt"), kCompacted);
  // Without -r, naming a folder is an error.
  EXPECT_EQ(Run({"site"}).status, 1);
}

TEST_F(CommandLineProgramTest, ParallelRunsDoWhatOneAtATimeDoes) {
  MakeSite(dir_ / "one");
  MakeSite(dir_ / "many");
  for (int i = 0; i < 30; ++i) {
    for (const char* side : {"one", "many"}) {
      const std::string number = std::to_string(i);
      WriteAll(dir_ / side / ("p" + number + ".htm"), kPage + number);
    }
  }
  // Both sites are identical, with 30 extra pages whose contents differ by their number, and both
  // runs name the same missing file, so both fail. Only the number of jobs differs.
  const Result one = Run({"-j", "1", "-v", "-r", "one", "one/nothing.htm"});
  const Result many = Run({"--jobs=4", "-v", "-r", "many", "many/nothing.htm"});
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(many.status, 1);
  EXPECT_EQ(Tree(dir_ / "one"), Tree(dir_ / "many"));
  // The same messages, in the same order.
  std::string expected = one.err;
  // Rewrites each 'one/' as 'many/'. at then moves 5 bytes, past the inserted text, so the search
  // doesn't find it again.
  for (std::size_t at = 0; (at = expected.find("one/", at)) != std::string::npos; at += 5) {
    expected.replace(at, 4, "many/");
  }
  EXPECT_EQ(many.err, expected);
}

TEST_F(CommandLineProgramTest, StdoutAndStandardInputLeaveTheFilesUntouched) {
  WriteAll(dir_ / "a.htm", kPage);
  WriteAll(dir_ / "b.htm", "<p> b </p>");
  // -c writes each compacted page to standard output in argument order and creates nothing.
  Result result = Run({"-c", "a.htm", "b.htm"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, kCompacted + "<p>b</p>");
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"a.htm", "b.htm"}));
  EXPECT_EQ(ReadAll(dir_ / "a.htm"), kPage);
  // With no file, and with '-', the page is read from standard input.
  for (const auto& args : {std::vector<std::string>{}, std::vector<std::string>{"-"}}) {
    result = RunWithInput(args, kPage);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, kCompacted);
  }
  // -o writes to the named file, whether the page comes from standard input or from one file, and
  // leaves the source as it was.
  result = RunWithInput({"-o", "out.htm"}, kPage);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadAll(dir_ / "out.htm"), kCompacted);
  result = Run({"-o", "copy.htm", "a.htm"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadAll(dir_ / "copy.htm"), kCompacted);
  EXPECT_EQ(ReadAll(dir_ / "a.htm"), kPage);
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"a.htm", "b.htm", "out.htm", "copy.htm"}));
}

TEST_F(CommandLineProgramTest, DryRunWritesNothingAndVerboseShowsTheSizes) {
  WriteAll(dir_ / "a.htm", kPage);
  WriteAll(dir_ / "b.htm", kCompacted);
  // -n reports on standard error and writes nothing. The second page is already compacted, so it
  // is reported as such.
  Result result = Run({"-n", "a.htm", "b.htm"});
  EXPECT_EQ(result.status, 0);
  // The report uses an arrow, a true minus sign, a comma for the decimal point and a no-break
  // space before the percent sign. The total also counts the already compacted page, which halves
  // the share.
  const std::string expected = "a.htm: " + std::to_string(kPage.size()) + " \u2192 " +
                               std::to_string(kCompacted.size()) +
                               " байт (\u221217,2\u00A0%)\n"
                               "b.htm: " +
                               std::to_string(kCompacted.size()) +
                               " байт, уже сжат\n"
                               "Всего: 2 файла, " +
                               std::to_string(kPage.size() + kCompacted.size()) + " \u2192 " +
                               std::to_string(2 * kCompacted.size()) + " байт (\u22129,4\u00A0%)\n";
  EXPECT_EQ(result.err, expected);
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"a.htm", "b.htm"}));
  EXPECT_EQ(ReadAll(dir_ / "a.htm"), kPage);
  // -v writes the files and gives the same report.
  result = Run({"-v", "a.htm", "b.htm"});
  EXPECT_EQ(result.err, expected);
  EXPECT_EQ(ReadAll(dir_ / "a.htm"), kCompacted);
  // Quiet keeps even errors to the exit status.
  result = Run({"-q", "-v", "missing.htm"});
  // The exit status still reports the failure.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "");
}

TEST_F(CommandLineProgramTest, NoBackupKeepsNoBackup) {
  WriteAll(dir_ / "a.htm", kPage);
  // --no-backup compacts the page and leaves nothing else in the folder.
  EXPECT_EQ(Run({"--no-backup", "a.htm"}).status, 0);
  EXPECT_EQ(Listing(dir_), std::set<std::string>{"a.htm"});
  EXPECT_EQ(ReadAll(dir_ / "a.htm"), kCompacted);
}

// --best goes further on files, on standard input and into -o, and a page
// in XML syntax gets only what the default level does.
TEST_F(CommandLineProgramTest, BestLevelLeavesOutImpliedEndTags) {
  const std::string page = "<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n<p>c</p>\n<p>d</p>\n";
  // At --best, the li end tags and every p end tag but the last are left out. The XML-syntax page
  // below keeps every end tag and loses only the whitespace.
  const std::string best = "<ul><li>a<li>b</ul><p>c<p>d</p>";
  WriteAll(dir_ / "a.htm", page);
  WriteAll(dir_ / "a.xhtml", page);
  EXPECT_EQ(Run({"--best", "a.htm", "a.xhtml"}).status, 0);
  EXPECT_EQ(ReadAll(dir_ / "a.htm"), best);
  EXPECT_EQ(ReadAll(dir_ / "BackUp - a.htm"), page);
  EXPECT_EQ(ReadAll(dir_ / "a.xhtml"), "<ul><li>a</li><li>b</li></ul><p>c</p><p>d</p>");
  // The original in the backup compacts the same way to standard output and into -o's file.
  EXPECT_EQ(Run({"--best", "-c", "BackUp - a.htm", "--force"}).out, best);
  EXPECT_EQ(Run({"--best", "-o", "out.htm", "BackUp - a.htm", "--force"}).status, 0);
  EXPECT_EQ(ReadAll(dir_ / "out.htm"), best);
}

// The output of a command run by the shell.
std::string Output(const std::string& command) {
  // Reads the command's whole standard output through popen. A popen that fails gives an empty
  // string, and the command's exit status is not kept.
  std::string output;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
      output.append(buffer, n);
    ::pclose(pipe);
  }
  return output;
}

// Compressed copies beside each page: with the page's mode and time, which
// the next run finds up to date; beside -o's file, not its input; none for
// backups, -c or -n.
TEST_F(CommandLineProgramTest, PrecompressedCopiesStandBesideThePages) {
  WriteAll(dir_ / "a.htm", kPage);
  fs::permissions(dir_ / "a.htm", fs::perms(0640));
  // Three compressed copies of the compacted page, one per format named.
  Result result = Run({"-v", "--precompress=gz,br,zst", "a.htm"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"a.htm", "BackUp - a.htm", "a.htm.gz", "a.htm.br",
                                                  "a.htm.zst"}));
  const std::string at = "cd '" + dir_.string() + "' && ";
  // Each copy is decompressed by its own tool and must give the compacted page.
  EXPECT_EQ(Output(at + "gzip -dc a.htm.gz"), kCompacted);
  EXPECT_EQ(Output(at + "brotli -dc a.htm.br"), kCompacted);
  EXPECT_EQ(Output(at + "zstd -qdc a.htm.zst"), kCompacted);
  for (const char* copy : {"a.htm.gz", "a.htm.br", "a.htm.zst"}) {
    EXPECT_EQ(fs::status(dir_ / copy).permissions(), fs::perms(0640)) << copy;
    EXPECT_EQ(fs::last_write_time(dir_ / copy), fs::last_write_time(dir_ / "a.htm")) << copy;
    EXPECT_NE(result.err.find(std::string(copy) + ": "), std::string::npos) << result.err;
  }
  // The page is already compacted and its copy is current, so the run writes nothing and says so.
  result = Run({"-v", "--precompress=br", "a.htm"});
  EXPECT_EQ(result.err, "a.htm: " + std::to_string(kCompacted.size()) +
                            " байт, уже сжат\na.htm.br: уже есть\n");
  // A copy older than its page is written again.
  WriteAll(dir_ / "b.htm", kPage);
  WriteAll(dir_ / "b.htm.gz", "old");
  // With -o the copy goes beside out.htm, and b.htm's stale copy is left as it was.
  EXPECT_EQ(Run({"--precompress=gz", "-o", "out.htm", "b.htm"}).status, 0);
  EXPECT_EQ(Output(at + "gzip -dc out.htm.gz"), kCompacted);
  EXPECT_EQ(ReadAll(dir_ / "b.htm.gz"), "old");
  // Run on the page itself, the stale copy is written again.
  EXPECT_EQ(Run({"--precompress=gz", "b.htm"}).status, 0);
  EXPECT_EQ(Output(at + "gzip -dc b.htm.gz"), kCompacted);
  // No copy is made of the backup.
  EXPECT_FALSE(fs::exists(dir_ / "BackUp - b.htm.gz"));
  WriteAll(dir_ / "c.htm", kPage);
  EXPECT_EQ(Run({"--precompress=gz", "-c", "c.htm"}).out, kCompacted);
  EXPECT_EQ(Run({"--precompress=gz", "-n", "c.htm"}).status, 0);
  EXPECT_FALSE(fs::exists(dir_ / "c.htm.gz"));
  // A format outside the known ones is a usage error.
  EXPECT_EQ(Run({"--precompress=gz,xz", "c.htm"}).status, 2);
  // A link named on the command line gets its copy beside it, where a
  // server that serves the link looks, as it gets its backup.
  fs::create_directory(dir_ / "dist");
  WriteAll(dir_ / "dist" / "real.htm", kPage);
  fs::create_symlink("dist/real.htm", dir_ / "link.htm");
  // The copy is written beside the link, not beside the file it points to.
  EXPECT_EQ(Run({"--precompress=gz", "link.htm"}).status, 0);
  EXPECT_EQ(Output(at + "gzip -dc link.htm.gz"), kCompacted);
  EXPECT_FALSE(fs::exists(dir_ / "dist" / "real.htm.gz"));
  EXPECT_EQ(Run({"-v", "--precompress=gz", "link.htm"}).err,
            "link.htm: " + std::to_string(kCompacted.size()) +
                " байт, уже сжат\nlink.htm.gz: уже есть\n");
}

// --json: a line a JSON parser reads for each file and one for the totals,
// in English whatever the language; never with pages on standard output.
TEST_F(CommandLineProgramTest, JsonReportIsOneObjectPerFileAndTheTotals) {
  WriteAll(dir_ / "a.htm", kPage);
  // Quotes in the file name test how the report escapes strings.
  WriteAll(dir_ / "b \"q\".htm", kCompacted);
  // The missing file makes the run fail, but it still gets its own line in the report.
  const Result result = Run({"--json", "a.htm", "b \"q\".htm", "missing.htm"});
  EXPECT_EQ(result.status, 1);
  const std::string json = (dir_ / "report.json").string();
  WriteAll(json, result.out);
  // Read back by Python's parser, one object a line, and summed up.
  const std::string summary = Output(
      "/usr/bin/python3 -c 'import json, sys\n"
      "for line in open(sys.argv[1]):\n"
      "    o = json.loads(line)\n"
      "    t = o.get(\"totals\")\n"
      "    print(t if t else (o[\"path\"], o[\"outcome\"], o.get(\"size_after\"), "
      "o.get(\"backup\"), o.get(\"failure\")))' '" +
      json + "'");
  // Python prints a tuple for each file and the totals dict. b counts as unchanged and still
  // reports a backup name, and a missing file gives a failure but no size or backup.
  EXPECT_EQ(summary, "('a.htm', 'compacted', " + std::to_string(kCompacted.size()) +
                         ", 'BackUp - a.htm', None)\n"
                         "('b \"q\".htm', 'unchanged', " +
                         std::to_string(kCompacted.size()) +
                         ", 'BackUp - b \"q\".htm', None)\n"
                         "('missing.htm', 'failed', None, None, 'not found')\n"
                         "{'files': 3, 'compacted': 1, 'unchanged': 1, 'failed': 1, "
                         "'size_before': " +
                         std::to_string(kPage.size() + kCompacted.size()) + ", 'size_after': " +
                         std::to_string(2 * kCompacted.size()) + ", 'dry_run': False}\n");
  // --json with -c, or with a page from standard input, is a usage error.
  EXPECT_EQ(Run({"--json", "-c", "a.htm"}).status, 2);
  EXPECT_EQ(RunWithInput({"--json"}, kPage).status, 2);

  // The system's reasons are English too, whatever the locale; the messages
  // on stderr stay in the user's language.
  WriteAll(dir_ / "c.htm", kPage);
  // A --backup-dir that names a file makes the backup fail with the system's ENOTDIR reason.
  const Result failed = Run({"--json", "--backup-dir=a.htm", "c.htm"});
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.out.find("\"reason\":\"Not a directory\""), std::string::npos) << failed.out;
  EXPECT_EQ(failed.err.rfind("skarvel: Не удалось создать резервную копию", 0), 0u) << failed.err;
}

// Backups out of the tree, put back, and cleaned away: a restore after a
// run gives the pages back byte for byte, with their time and mode. The
// backup folder holds each page at its resolved path, so any spelling of
// the page finds its backup.
TEST_F(CommandLineProgramTest, BackupsElsewhereAreRestoredAndDeleted) {
  fs::create_directories(dir_ / "site" / "sub");
  WriteAll(dir_ / "site" / "a.htm", kPage);
  WriteAll(dir_ / "site" / "sub" / "b.htm", kPage + "\n");
  fs::permissions(dir_ / "site" / "a.htm", fs::perms(0640));
  const auto time = fs::last_write_time(dir_ / "site" / "a.htm");
  ASSERT_EQ(Run({"-r", "--backup-dir=bk", "site"}).status, 0);
  // The backups sit under bk at the folder's canonical path without its root: for /tmp/x they are
  // under bk/tmp/x/site.
  const fs::path kept = fs::path("bk") / fs::canonical(dir_).relative_path() / "site";
  EXPECT_EQ(Listing(dir_ / "site"), (std::set<std::string>{"a.htm", "sub"}));
  EXPECT_EQ(ReadAll(dir_ / kept / "a.htm"), kPage);
  EXPECT_EQ(ReadAll(dir_ / kept / "sub" / "b.htm"), kPage + "\n");
  EXPECT_EQ(ReadAll(dir_ / "site" / "a.htm"), kCompacted);
  // A second run keeps the first one's backups, whatever the spelling.
  ASSERT_EQ(Run({"-r", "--backup-dir=bk", "./site/"}).status, 0);
  // The page spelled a third way, through the parent folder.
  ASSERT_EQ(Run({"--backup-dir=bk", "../" + dir_.filename().string() + "/site/a.htm"}).status, 0);
  EXPECT_EQ(ReadAll(dir_ / kept / "a.htm"), kPage);

  // With -n, --restore only lists which backup each page would come back from.
  EXPECT_EQ(Run({"-n", "-r", "--backup-dir=bk", "--restore", "site"}).err,
            "site/a.htm: будет восстановлен из " + (kept / "a.htm").string() +
                "\nsite/sub/b.htm: будет восстановлен из " + (kept / "sub" / "b.htm").string() +
                "\n");
  EXPECT_EQ(ReadAll(dir_ / "site" / "a.htm"), kCompacted);
  // Restored from inside the folder, as ".".
  child_setup_ = [] { (void)::chdir("site"); };
  // From inside site, the backup folder is ../bk and the tree is '.', and the canonical path still
  // finds the same backups.
  ASSERT_EQ(Run({"-r", "--backup-dir=../bk", "--restore", "."}).status, 0);
  // Cleared so later runs start in the test folder again.
  child_setup_ = nullptr;
  EXPECT_EQ(ReadAll(dir_ / "site" / "a.htm"), kPage);
  EXPECT_EQ(ReadAll(dir_ / "site" / "sub" / "b.htm"), kPage + "\n");
  // The restored page has its old modification time and mode back.
  EXPECT_EQ(fs::last_write_time(dir_ / "site" / "a.htm"), time);
  EXPECT_EQ(fs::status(dir_ / "site" / "a.htm").permissions(), fs::perms(0640));

  // -v names each backup as it is deleted.
  EXPECT_EQ(Run({"-v", "-r", "--backup-dir=bk", "--delete-backups", "site"}).err,
            (kept / "a.htm").string() + ": удалена\n" + (kept / "sub" / "b.htm").string() +
                ": удалена\n");
  EXPECT_FALSE(fs::exists(dir_ / kept / "a.htm"));
  // Deleting the backups leaves the restored pages as they are.
  EXPECT_EQ(ReadAll(dir_ / "site" / "a.htm"), kPage);
  // A backup kept at the path as typed, as earlier builds kept them, is
  // still found.
  WriteAll(dir_ / "site" / "a.htm", kCompacted);
  fs::create_directories(dir_ / "bk" / "site");
  WriteAll(dir_ / "bk" / "site" / "a.htm", kPage);
  ASSERT_EQ(Run({"--backup-dir=bk", "--restore", "site/a.htm"}).status, 0);
  EXPECT_EQ(ReadAll(dir_ / "site" / "a.htm"), kPage);
  ASSERT_EQ(Run({"--backup-dir=bk", "--delete-backups", "site/a.htm"}).status, 0);
  EXPECT_FALSE(fs::exists(dir_ / "bk" / "site" / "a.htm"));
  // Nothing left to restore is a failure; to delete, nothing at all.
  EXPECT_EQ(Run({"--backup-dir=bk", "--restore", "site/a.htm"}).status, 1);
  // Deleting when nothing is there is not a failure.
  EXPECT_EQ(Run({"--backup-dir=bk", "--delete-backups", "site/a.htm"}).status, 0);
  // Beside the files, as by default.
  ASSERT_EQ(Run({"site/a.htm"}).status, 0);
  ASSERT_EQ(Run({"--restore", "site/a.htm"}).status, 0);
  EXPECT_EQ(ReadAll(dir_ / "site" / "a.htm"), kPage);
  ASSERT_EQ(Run({"--delete-backups", "site/a.htm"}).status, 0);
  EXPECT_EQ(Listing(dir_ / "site"), (std::set<std::string>{"a.htm", "sub"}));
  // --restore together with --delete-backups, or --restore with -c, is a usage error.
  EXPECT_EQ(Run({"--restore", "--delete-backups", "site/a.htm"}).status, 2);
  EXPECT_EQ(Run({"--restore", "-c", "site/a.htm"}).status, 2);
}

// The help and the manual page, in each language, list every option of the
// table that the parser reads, and every option of the table is read as the
// help says.
TEST_F(CommandLineProgramTest, HelpListsEveryOption) {
  struct Case {
    const char* lang;
    std::string manual_path;
    bool russian;
    const char* phrase;
  };
  const Case cases[] = {
      {"C", SKARVEL_DOCS "/skarvel.1", false, "compact in place with no backup"},
      {"ru_RU.UTF-8", SKARVEL_DOCS "/ru/skarvel.1", true, "не сохраняется"},
  };
  // The manual writes each "-" as "\-".
  auto in_manual = [](std::string_view option) {
    std::string escaped;
    // Each '-' becomes a backslash and a dash, so '--best' is looked for as '\-\-best'.
    for (char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
    return escaped;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    // LANG chooses the language of the help the child prints.
    environment_["LANG"] = c.lang;
    const Result result = Run({"--help"});
    const std::string manual = ReadAll(c.manual_path);
    ASSERT_FALSE(manual.empty());
    for (const skarvel::OptionSpec& spec : skarvel::OptionTable()) {
      const std::string long_name = std::string("--").append(spec.long_name);
      // A short name is '-' and its letter; options without one get an empty string.
      const std::string short_name = spec.short_name ? std::string{'-', spec.short_name} : "";
      std::string names = spec.short_name ? short_name + ", " : std::string();
      names += long_name;
      // The value name comes in the language of the case and follows '=' when there is one.
      const std::string_view value = c.russian ? spec.value_name.russian : spec.value_name.english;
      if (!value.empty()) names.append("=").append(value);
      EXPECT_NE(result.out.find(names), std::string::npos) << names;
      EXPECT_NE(manual.find(in_manual(long_name)), std::string::npos)
          << long_name << " is not in the manual page";
      if (spec.short_name) {
        // Looked for with a space after it, so that '\-o' inside a longer escaped name such as
        // '\-\-output' doesn't count.
        EXPECT_NE(manual.find(in_manual(short_name + " ")), std::string::npos)
            << short_name << " is not in the manual page";
      }
    }
    // The phrase shows the help came in the case's language.
    EXPECT_NE(result.out.find(c.phrase), std::string::npos);
  }
}

// The language follows the locale: English where it is not Russian, in
// help, usage errors, failures and the report of sizes alike.
TEST_F(CommandLineProgramTest, SpeaksEnglishOutsideARussianLocale) {
  environment_["LANG"] = "C";
  WriteAll(dir_ / "a.htm", kPage);
  Result result = Run({"-v", "a.htm", "missing.htm"});
  EXPECT_EQ(result.status, 1);
  // In English the report uses '->', '-' and '.' in place of the arrow, the minus sign and the
  // comma. The failure line comes in file order, and the total counts only the one file that was
  // done.
  EXPECT_EQ(result.err, "a.htm: " + std::to_string(kPage.size()) + " -> " +
                            std::to_string(kCompacted.size()) +
                            " bytes (-17.2%)\nskarvel: File \"missing.htm\" not found\n"
                            "Total: 1 file, " +
                            std::to_string(kPage.size()) + " -> " +
                            std::to_string(kCompacted.size()) + " bytes (-17.2%)\n");
  result = Run({"--jobs=0", "a.htm"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(result.err,
            "skarvel: the number of files at once must be a whole number from 1: \"0\"\n"
            "Try 'skarvel --help' for more information.\n");
  EXPECT_EQ(Run({"--help"}).out.rfind("Usage: skarvel [OPTION]... [FILE]...\n", 0), 0u);
  // A Russian locale in a character set other than UTF-8 gets English too,
  // which it can show; LANGUAGE's list comes first, as for gettext.
  environment_["LANG"] = "ru_RU.KOI8-R";
  EXPECT_EQ(Run({"a.htm", "missing.htm"}).err, "skarvel: File \"missing.htm\" not found\n");
  environment_["LANG"] = "en_US.UTF-8";
  // LANGUAGE comes first, so Russian wins over the English LANG.
  environment_["LANGUAGE"] = "ru:en";
  EXPECT_EQ(Run({"a.htm", "missing.htm"}).err, "skarvel: Файл \"missing.htm\" не найден!\n");

  // The system's reasons come in the same language, where the locale is installed.
  environment_ = {{"LANG", "C"}, {"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}};
  // Each write to /dev/full fails with ENOSPC, so writing standard output fails with the system's
  // reason for it.
  child_setup_ = [] { std::freopen("/dev/full", "w", stdout); };
  EXPECT_EQ(Run({"-c", "a.htm"}).err,
            "skarvel: Cannot write to standard output: No space left on device\n");
  // newlocale gives null where ru_RU.UTF-8 isn't installed. The probe is freed at once, since only
  // its existence matters.
  if (const locale_t russian = ::newlocale(LC_ALL_MASK, "ru_RU.UTF-8", nullptr)) {
    ::freelocale(russian);
    environment_["LANG"] = "ru_RU.UTF-8";
    EXPECT_EQ(Run({"-c", "a.htm"}).err,
              "skarvel: Не удалось записать в стандартный вывод: На устройстве не осталось "
              "свободного места\n");
  } else {
    ADD_FAILURE() << "the ru_RU.UTF-8 locale is not installed (tools/setup.sh test makes it)";
  }
}

// A terminal's help fits 80 columns in each language; a message box's has a
// line to each option, for the box to wrap in its font, and leaves out what
// needs a console.
TEST(HelpTest, IsLaidOutForWhereItIsRead) {
  for (const auto language : {skarvel::Language::kEnglish, skarvel::Language::kRussian}) {
    const skarvel::Texts texts(language);
    std::istringstream terminal(skarvel::HelpText(texts, skarvel::HelpLayout::kTerminal));
    for (std::string line; std::getline(terminal, line);) {
      // Counts characters, not bytes: UTF-8 continuation bytes, 10xxxxxx, are skipped, so a
      // Cyrillic letter counts once.
      const auto characters = std::count_if(line.begin(), line.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
      });
      // At most 79 characters, leaving the 80th column free.
      EXPECT_LE(characters, 79) << line;
      EXPECT_EQ(line.find_last_not_of(' ') + 1, line.size()) << "trailing space: " << line;
    }
    const std::string box = skarvel::HelpText(texts, skarvel::HelpLayout::kMessageBox);
    for (const skarvel::OptionSpec& spec : skarvel::OptionTable()) {
      std::string line = std::string("--").append(spec.long_name);
      if (!spec.value_name.english.empty()) line.append("=").append(texts(spec.value_name));
      line.append(": ").append(texts(spec.help)).append("\n");
      // An option is in the box unless it needs a console, or needs compressors that this build
      // can't use.
      const bool shown = !spec.needs_console && (!spec.needs_compressors || skarvel::CanPrecompress());
      EXPECT_EQ(box.find(line) != std::string::npos, shown) << line;
    }
    // The filter note is left out of the box.
    EXPECT_EQ(box.find(texts.FilterNote()), std::string::npos);
    // The description is followed by a space, not a line break.
    EXPECT_NE(box.find(std::string(texts.Description()) + " "), std::string::npos);
  }
}

// With no file and standard input a terminal, the call is a usage error with status 2.
TEST(CommandLineTest, NoFileFromATerminalIsAWrongCommandLine) {
  skarvel::TempFiles temp_files;
  skarvel::PosixFileSystem file_system(temp_files);
  skarvel::NoProgress none;
  std::string errors;
  // The hooks collect only error lines, each with a newline added. Standard output and writing are
  // swallowed, and reading input always fails.
  const skarvel::CommandLineOutput output{
      .print = [](std::string_view) {},
      .error = [&](std::string_view line) { errors += std::string(line) + "\n"; },
      .write = [](std::string_view) { return skarvel::Status(); },
      .read_input =
          [](std::string*) { return skarvel::Status(skarvel::Failure::kCannotRead, "-"); },
      .input_is_terminal = true,
  };
  EXPECT_EQ(skarvel::RunCommandLine({}, file_system, none, output), 2);
  EXPECT_EQ(errors, "skarvel: no files given\nTry 'skarvel --help' for more information.\n");
}

}  // namespace
