// Runs the built program where users and other programs make things hard:
// closed descriptors, files that are not pages, links, one file under many
// names, limits, interrupts.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>

#include "cli/program_test_fixture.h"

namespace {

using namespace skarvel_test;

// The bytes of a literal, zero bytes among them, without its terminating zero.
template <std::size_t N>
std::string Bytes(const char (&text)[N]) {
  return std::string(text, N - 1);
}

std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

TEST_F(CommandLineProgramTest, ClosedStandardStreamsNeverReachTheFiles) {
  // Pages large enough that messages come while other pages are written.
  std::string page, compacted;
  for (int i = 0; i < 100000; ++i) page += kPage;
  for (int i = 0; i < 100000; ++i) compacted += kCompacted;
  const char* names[] = {"a.htm", "b.htm", "c.htm", "d.htm", "e.htm"};
  for (const char* name : names) WriteAll(dir_ / name, page);
  child_setup_ = [] {
    ::close(STDIN_FILENO);
    ::close(STDOUT_FILENO);
    ::close(STDERR_FILENO);
  };
  // -v and a missing file: lines for stdout and stderr that must go nowhere.
  std::vector<std::string> args = {"-j2", "-v", "missing.htm"};
  args.insert(args.end(), std::begin(names), std::end(names));
  const Result result = Run(args);
  EXPECT_EQ(result.status, 1);
  for (const char* name : names) {
    EXPECT_TRUE(ReadAll(dir_ / name) == compacted) << name;
    EXPECT_TRUE(ReadAll(dir_ / (std::string("BackUp - ") += name)) == page) << name;
  }
  EXPECT_EQ(Listing(dir_).size(), 10u);
}

TEST_F(CommandLineProgramTest, OutputElsewhereRefusesWhatItMustNotWrite) {
  WriteAll(dir_ / "page.htm", kPage);
  WriteAll(dir_ / "BackUp - page.htm", "the original");
  fs::create_directory(dir_ / "folder");
  ASSERT_EQ(::mkfifo((dir_ / "pipe.htm").c_str(), 0644), 0);
  ::link((dir_ / "page.htm").c_str(), (dir_ / "hard.htm").c_str());
  fs::create_symlink("page.htm", dir_ / "to-input.htm");
  struct Case {
    std::string output;
    std::string message;
  };
  const Case refused[] = {
      {"page.htm", "это сам сжимаемый файл или его резервная копия"},
      {"./page.htm", "это сам сжимаемый файл или его резервная копия"},
      {"hard.htm", "это сам сжимаемый файл или его резервная копия"},
      {"to-input.htm", "это сам сжимаемый файл или его резервная копия"},
      {"BackUp - page.htm", "это сам сжимаемый файл или его резервная копия"},
      {"folder", "это не обычный файл"},
      {"pipe.htm", "это не обычный файл"},
      {"missing/out.htm", "Не удалось создать файл \"missing/out.htm\""},
  };
  for (const Case& c : refused) {
    const Result result = Run({"-o", c.output, "page.htm"});
    EXPECT_EQ(result.status, 1) << c.output;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.output << ": " << result.err;
    EXPECT_EQ(Count(result.err, "\n"), 1u) << result.err;
    EXPECT_EQ(ReadAll(dir_ / "page.htm"), kPage) << c.output;
    EXPECT_EQ(ReadAll(dir_ / "BackUp - page.htm"), "the original") << c.output;
  }
  EXPECT_FALSE(fs::exists(dir_ / "missing"));
  EXPECT_EQ(fs::file_type::fifo, fs::symlink_status(dir_ / "pipe.htm").type());

  // Through a link, to the file it leads to; "-" is standard output.
  fs::create_directory(dir_ / "dist");
  WriteAll(dir_ / "dist" / "real.htm", "old");
  fs::create_symlink("dist/real.htm", dir_ / "out.htm");
  EXPECT_EQ(Run({"-o", "out.htm", "page.htm"}).status, 0);
  EXPECT_TRUE(fs::is_symlink(dir_ / "out.htm"));
  EXPECT_EQ(ReadAll(dir_ / "dist" / "real.htm"), kCompacted);
  const Result to_stdout = Run({"-o", "-", "page.htm"});
  EXPECT_EQ(to_stdout.status, 0);
  EXPECT_EQ(to_stdout.out, kCompacted);
  EXPECT_FALSE(fs::exists(dir_ / "-"));
}

TEST_F(CommandLineProgramTest, RecursionFollowsLinksOnlyToPagesInsideTheTree) {
  const fs::path tree = dir_ / "tree";
  const fs::path outside = dir_ / "outside";
  fs::create_directories(tree / "sub");
  fs::create_directories(outside);
  WriteAll(outside / "secret.html", kPage);
  WriteAll(tree / "sub" / "inner.html", kPage);
  WriteAll(tree / "notes.txt", kPage);
  fs::create_symlink(outside / "secret.html", tree / "evil.html");
  fs::create_symlink("sub/inner.html", tree / "good.html");
  fs::create_symlink("notes.txt", tree / "text.html");
  fs::create_symlink("nothing.html", tree / "dangling.html");
  ASSERT_EQ(::mkfifo((tree / "pipe.html").c_str(), 0644), 0);

  const Result result = Run({"-r", "tree"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadAll(outside / "secret.html"), kPage);
  EXPECT_EQ(Listing(outside), std::set<std::string>{"secret.html"});
  EXPECT_EQ(ReadAll(tree / "notes.txt"), kPage);
  // The link inside and its target are one file: compacted once, under the
  // name of the file itself, with its backup beside it.
  EXPECT_EQ(ReadAll(tree / "sub" / "inner.html"), kCompacted);
  EXPECT_EQ(ReadAll(tree / "sub" / "BackUp - inner.html"), kPage);
  EXPECT_FALSE(fs::exists(tree / "BackUp - good.html"));
  EXPECT_TRUE(fs::is_symlink(tree / "good.html"));
  const std::string notices[] = {
      "skarvel: \"tree/dangling.html\" — ссылка на файл, которого нет, пропущена\n",
      "skarvel: \"tree/evil.html\" — ссылка за пределы обходимых папок, пропущена\n",
      "skarvel: \"tree/pipe.html\" — не обычный файл, пропущен\n",
      "skarvel: \"tree/text.html\" — ссылка не на страницу, пропущена\n",
  };
  std::string expected;
  for (const std::string& notice : notices) expected += notice;
  EXPECT_EQ(result.err, expected);

  // A file named on the command line is followed wherever its link leads.
  EXPECT_EQ(Run({"tree/evil.html"}).status, 0);
  EXPECT_EQ(ReadAll(outside / "secret.html"), kCompacted);
}

TEST_F(CommandLineProgramTest, OnlyPagesAreCompacted) {
  const std::string png = Bytes("\x89PNG\r\n\x1a\n\0\0\0\rIHDR  x   y");
  const std::string robots = "User-agent: *\nDisallow: /private/\n\nSitemap: /map.xml\n";
  const std::string utf16 = Bytes("\xFF\xFE \0<\0p\0>\0 \0");
  struct Case {
    std::string name;
    std::string content;
    std::string message;  // empty: compacted
  };
  const Case cases[] = {
      {"logo.png", png, "содержит двоичные данные"},
      {"logo.html", png, "содержит двоичные данные"},
      {"robots.txt", robots, "не похож на HTML-страницу"},
      {"page.html", utf16, "в кодировке UTF-16LE"},
      {"page.htm", Bytes(" \0<\0p\0>\0a\0<\0/\0p\0>\0"), "в кодировке UTF-16LE"},
      {"page.htm", Bytes("\0<\0p\0>\0a\0<\0/\0p\0>"), "в кодировке UTF-16BE"},
      {"page.htm", Bytes("\xFF\xFE\0\0<\0\0\0"), "в кодировке UTF-32LE"},
      {"index", "\n  <!DOCTYPE html>\n<p>a  b</p>", ""},
      {"about", "<P>\nText  here", ""},
      {"PAGE.HTM", "plain  text, named as a page", ""},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    WriteAll(dir_ / c.name, c.content);
    const Result result = Run({c.name});
    if (c.message.empty()) {
      EXPECT_EQ(result.status, 0) << c.name << ": " << result.err;
      EXPECT_NE(ReadAll(dir_ / c.name), c.content) << c.name;
      continue;
    }
    EXPECT_EQ(result.status, 1) << c.name;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.name << ": " << result.err;
    EXPECT_EQ(ReadAll(dir_ / c.name), c.content) << c.name;
    EXPECT_EQ(Listing(dir_), std::set<std::string>{c.name});
    // --force compacts anything but a page whose characters span several bytes.
    const bool wide = c.message.find("UTF-") != std::string::npos;
    EXPECT_EQ(Run({"--force", c.name}).status, wide ? 1 : 0) << c.name;
    EXPECT_EQ(ReadAll(dir_ / c.name) == c.content, wide) << c.name;
  }
  // Standard input is taken as a page, unless compacting would damage it.
  EXPECT_EQ(RunWithInput({}, "no  markup").out, "no markup");
  const Result wide = RunWithInput({}, utf16);
  EXPECT_EQ(wide.status, 1);
  EXPECT_EQ(wide.out, "");
  EXPECT_NE(wide.err.find("UTF-16LE"), std::string::npos) << wide.err;
}

TEST_F(CommandLineProgramTest, BackupsAreNotTakenForPages) {
  WriteAll(dir_ / "index.html", kPage);
  EXPECT_EQ(Run({"index.html"}).status, 0);
  // The shell's *.html names the backup too.
  const Result again = Run({"BackUp - index.html", "index.html"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err,
            "skarvel: \"BackUp - index.html\" — резервная копия, пропущена (сжать её всё равно: "
            "--force)\n");
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"index.html", "BackUp - index.html"}));
  EXPECT_EQ(ReadAll(dir_ / "BackUp - index.html"), kPage);
  EXPECT_EQ(Run({"--force", "BackUp - index.html"}).status, 0);
  EXPECT_EQ(ReadAll(dir_ / "BackUp - index.html"), kCompacted);
}

TEST_F(CommandLineProgramTest, OneFileUnderManyNamesIsCompactedOnce) {
  fs::create_directory(dir_ / "d");
  WriteAll(dir_ / "a.htm", kPage);
  fs::create_symlink("a.htm", dir_ / "link.htm");
  ASSERT_EQ(::link((dir_ / "a.htm").c_str(), (dir_ / "hard.htm").c_str()), 0);
  const Result result =
      Run({"-v", "a.htm", "./a.htm", "d/../a.htm", "link.htm", "hard.htm", "-j4"});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(ReadAll(dir_ / "a.htm"), kCompacted);
  EXPECT_EQ(ReadAll(dir_ / "BackUp - a.htm"), kPage);
  EXPECT_EQ(Count(result.err, "\n"), 1u) << result.err;  // one file, no total line
  EXPECT_EQ(Listing(dir_),
            (std::set<std::string>{"a.htm", "BackUp - a.htm", "d", "hard.htm", "link.htm"}));
}

TEST_F(CommandLineProgramTest, SetIdBitsSurviveAUserCompactingTheirOwnFile) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to play another user";
  ASSERT_EQ(::chown(dir_.c_str(), Nobody(), Nobody()), 0);
  WriteAll(dir_ / "page.htm", kPage);
  ASSERT_EQ(::chown((dir_ / "page.htm").c_str(), Nobody(), Nobody()), 0);
  ASSERT_EQ(::chmod((dir_ / "page.htm").c_str(), 06775), 0);
  EXPECT_EQ(Run({"page.htm"}, Nobody()).status, 0);
  struct stat info {};
  ASSERT_EQ(::stat((dir_ / "page.htm").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 06775u);
  EXPECT_EQ(ReadAll(dir_ / "page.htm"), kCompacted);
}

TEST_F(CommandLineProgramTest, RunsWithTheThreadsItGetsOrStopsCleanly) {
  if (!IsRoot()) GTEST_SKIP() << "a limit on threads holds only for a user other than root";
  if (kThreadChecked) GTEST_SKIP() << "the thread checker's own thread counts against the limit";
  // A user of its own, since the limit counts every process of the user: a
  // test running at the same time as "nobody" would take its place.
  const uid_t user = 50000 + static_cast<uid_t>(::getpid() % 10000);
  ASSERT_EQ(::chown(dir_.c_str(), user, user), 0);
  const char* names[] = {"a.htm", "b.htm", "c.htm"};
  const auto fresh = [&] {
    for (const char* name : names) {
      fs::remove(dir_ / (std::string("BackUp - ") + name));
      WriteAll(dir_ / name, kPage);
      ASSERT_EQ(::chown((dir_ / name).c_str(), user, user), 0);
    }
  };
  for (const rlim_t threads : {rlim_t{2}, rlim_t{1}}) {
    fresh();
    child_setup_ = [threads] {
      const rlimit limit{threads, threads};
      ::setrlimit(RLIMIT_NPROC, &limit);
      // A leak checker, where the program is built with one, needs a thread too.
      ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    };
    const Result result = Run({"-j4", "a.htm", "b.htm", "c.htm"}, user);
    if (threads == 2) {
      // The signal thread, and no worker: the files are done one at a time.
      EXPECT_EQ(result.status, 0) << result.err;
      for (const char* name : names) EXPECT_EQ(ReadAll(dir_ / name), kCompacted) << name;
    } else {
      EXPECT_EQ(result.status, 1);
      EXPECT_EQ(Count(result.err, "\n"), 1u) << result.err;
      EXPECT_NE(result.err.find("Не удалось запустить поток"), std::string::npos) << result.err;
      for (const char* name : names) EXPECT_EQ(ReadAll(dir_ / name), kPage) << name;
      EXPECT_EQ(Listing(dir_).size(), 3u);
    }
  }
}

TEST_F(CommandLineProgramTest, NoInterruptLeavesATemporaryFile) {
  std::string page;
  while (page.size() < (256 << 10)) page += "<p> a  b </p>\n";
  std::mt19937 random(7);
  for (int round = 0; round < 60; ++round) {
    std::vector<std::string> args = {"-j3"};
    for (int i = 0; i < 12; ++i) {
      std::string name = std::to_string(i);
      name += ".htm";
      WriteAll(dir_ / name, page);
      fs::remove(dir_ / (std::string("BackUp - ") += name));
      args.push_back(name);
    }
    const pid_t child = Start(args);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 30000));
    ::kill(child, SIGINT);
    Finish(child);
    for (const std::string& name : Listing(dir_)) {
      ASSERT_EQ(name.find(".skarvel-"), std::string::npos) << "round " << round << ": " << name;
    }
  }
}

TEST_F(CommandLineProgramTest, MessagesStayTrueAndOneLineEach) {
  WriteAll(dir_ / "page.htm", kPage);
  ASSERT_EQ(::chmod((dir_ / "page.htm").c_str(), 0444), 0);
  const Result dry = Run({"-n", "page.htm"});
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_EQ(dry.err.rfind("page.htm: 64 → 53 байт", 0), 0u) << dry.err;

  const std::string strange = "two\nlines.htm";
  WriteAll(dir_ / strange, kPage);
  ASSERT_EQ(::chmod((dir_ / strange).c_str(), 0444), 0);
  const Result named = Run({strange});
  EXPECT_EQ(named.status, 1);
  EXPECT_EQ(named.err, "skarvel: Файл \"two\\nlines.htm\" только для чтения. Файл не изменён\n");

  // The longest name whose backup name still fits.
  const std::string longest = std::string(255 - 9 - 4, 'x') + ".htm";
  WriteAll(dir_ / longest, kPage);
  EXPECT_EQ(Run({longest}).status, 0);
  EXPECT_EQ(ReadAll(dir_ / longest), kCompacted);
  EXPECT_EQ(ReadAll(dir_ / (std::string("BackUp - ") += longest)), kPage);

  const Result empty_list = Run({"-r", "--ext=", "."});
  EXPECT_EQ(empty_list.status, 2);
  EXPECT_EQ(empty_list.err, "skarvel: список расширений --ext пуст\nПодробнее: skarvel --help\n");

  // Standard input and output: named, with the system's reason.
  child_setup_ = [] { std::freopen("/dev/full", "w", stdout); };
  const Result full = Run({"-c", "page.htm"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err.rfind("skarvel: Не удалось записать в стандартный вывод: ", 0), 0u)
      << full.err;
  child_setup_ = [this] { std::freopen(dir_.c_str(), "r", stdin); };
  const Result unreadable = Run({"-"});
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_EQ(unreadable.err.rfind("skarvel: Не удалось прочитать стандартный ввод: ", 0), 0u)
      << unreadable.err;
}

TEST_F(CommandLineProgramTest, AnUnreadableFolderIsReportedWithItsReason) {
  if (!IsRoot()) GTEST_SKIP() << "needs root to play a user who cannot read a folder";
  fs::permissions(dir_, fs::perms(0755));
  fs::create_directories(dir_ / "site" / "closed");
  WriteAll(dir_ / "site" / "page.htm", kPage);
  ASSERT_EQ(::chown((dir_ / "site").c_str(), Nobody(), Nobody()), 0);
  ASSERT_EQ(::chown((dir_ / "site" / "page.htm").c_str(), Nobody(), Nobody()), 0);
  ASSERT_EQ(::chmod((dir_ / "site" / "closed").c_str(), 0700), 0);
  const Result result = Run({"-r", "site"}, Nobody());
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err.rfind("skarvel: Не удалось прочитать папку \"site/closed\": ", 0), 0u)
      << result.err;
  EXPECT_EQ(ReadAll(dir_ / "site" / "page.htm"), kCompacted);
}

}  // namespace

namespace {

// A page that says which save of an editor it is, and compacts to one that
// still says so.
std::string Version(int version) {
  return "<p>save  " + std::to_string(version) + "  of the editor</p>\n";
}

TEST_F(CommandLineProgramTest, AnEditorSavingByRenameNeverLosesASave) {
  const fs::path page = dir_ / "page.htm";
  std::mutex saving;
  int saved = 0;
  std::atomic<bool> done{false};
  WriteAll(page, Version(0));
  // Saves as editors do: a new file, renamed over the page.
  std::thread editor([&] {
    for (int version = 1; !done; ++version) {
      {
        std::lock_guard lock(saving);
        WriteAll(dir_ / "page.htm.new", Version(version));
        fs::rename(dir_ / "page.htm.new", page);
        saved = version;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(version % 7 * 100));
    }
  });
  int lost = 0, changed = 0;
  const int runs = kThreadChecked ? 30 : 300;
  for (int run = 0; run < runs; ++run) {
    const Result result = Run({"page.htm"});
    changed += result.err.find("изменился") != std::string::npos;
    std::lock_guard lock(saving);
    const std::string now = ReadAll(page);
    lost +=
        now != Version(saved) && now != "<p>save " + std::to_string(saved) + " of the editor</p>";
  }
  done = true;
  editor.join();
  EXPECT_EQ(lost, 0) << "of " << runs << " runs; " << changed << " runs found the page changed";
}

}  // namespace

namespace {

// The calls of the program that make data durable and that rename files, in
// the order it made them, by strace.
std::vector<std::string> SyncsAndRenames(const fs::path& dir, const std::string& args) {
  const fs::path trace = dir.parent_path() / (dir.filename().string() + ".trace");
  // A leak checker, where the program is built with one, cannot work under strace.
  const std::string command =
      "cd '" + dir.string() +
      "' && ASAN_OPTIONS=detect_leaks=0 strace -f -qq -e trace=fsync,fdatasync,syncfs,rename,"
      "renameat,renameat2 -o '" +
      trace.string() + "' " + SKARVEL_BINARY + " " + args;
  std::vector<std::string> calls;
  if (!RunCommand(command)) return calls;
  std::istringstream lines(ReadAll(trace));
  fs::remove(trace);
  for (std::string line; std::getline(lines, line);) {
    for (const char* call : {"fsync(", "fdatasync(", "syncfs(", "rename"}) {
      if (line.find(call) != std::string::npos && line.find("= -1") == std::string::npos) {
        calls.push_back(call == std::string("fdatasync(") ? "fsync(" : call);
        break;
      }
    }
  }
  return calls;
}

TEST_F(CommandLineProgramTest, DataIsOnDiskBeforeItTakesThePagesName) {
  if (!RunCommand("strace -V >/dev/null 2>&1")) GTEST_SKIP() << "needs strace";
  // One file: its data synced, then renamed, then its folder synced.
  WriteAll(dir_ / "page.htm", kPage);
  EXPECT_EQ(SyncsAndRenames(dir_, "page.htm"),
            (std::vector<std::string>{"fsync(", "rename", "fsync("}));
  EXPECT_EQ(ReadAll(dir_ / "page.htm"), kCompacted);
  // Many files: one sync for all the data before any of them is renamed,
  // and one for their folder entries at the end.
  std::string names;
  for (int i = 0; i < 20; ++i) {
    const std::string name = std::to_string(i) + ".htm";
    WriteAll(dir_ / name, kPage);
    names += " " + name;
  }
  const std::vector<std::string> calls = SyncsAndRenames(dir_, "-j2" + names);
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.front(), "syncfs(");
  EXPECT_EQ(calls.back(), "syncfs(");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "rename"), 20);
  EXPECT_LE(std::count(calls.begin(), calls.end(), "syncfs("), 4);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "fsync("), 0);
}

}  // namespace

namespace {

// A run over a tree that another user can write, and easy mistakes with
// backups: nothing outside the tree is written, read or deleted, and no
// original is lost.
TEST_F(CommandLineProgramTest, PlantedLinksLeadNoWriteOrReadOutsideTheTree) {
  const fs::path tree = dir_ / "site";
  const fs::path outside = dir_ / "outside";
  fs::create_directories(tree);
  fs::create_directories(outside);
  WriteAll(outside / "secret", "secret");
  fs::permissions(outside / "secret", fs::perms(0600));
  WriteAll(tree / "page.html", kPage);
  fs::permissions(tree / "page.html", fs::perms(0644));
  // A copy's name planted as a link outside: replaced, never written through.
  fs::create_symlink(outside / "secret", tree / "page.html.gz");
  const Result compacted = Run({"-r", "--precompress=gz", "site"});
  EXPECT_EQ(compacted.status, 0) << compacted.err;
  EXPECT_EQ(ReadAll(outside / "secret"), "secret");
  EXPECT_EQ(fs::status(outside / "secret").permissions(), fs::perms(0600));
  EXPECT_FALSE(fs::is_symlink(tree / "page.html.gz"));
  ASSERT_TRUE(RunCommand("gzip -dc '" + (tree / "page.html.gz").string() + "' > '" +
                         (dir_ / "unzipped").string() + "'"));
  EXPECT_EQ(ReadAll(dir_ / "unzipped"), kCompacted);
  // A backup planted as a link outside is never restored from.
  fs::remove(tree / "BackUp - page.html");
  fs::create_symlink(outside / "secret", tree / "BackUp - page.html");
  const Result restored = Run({"-r", "--restore", "--force", "site"});
  EXPECT_EQ(restored.status, 1);
  EXPECT_NE(restored.err.find("это не обычный файл"), std::string::npos) << restored.err;
  EXPECT_EQ(ReadAll(tree / "page.html"), kCompacted);
  // Nor deleted through.
  EXPECT_EQ(Run({"-r", "--delete-backups", "site"}).status, 1);
  EXPECT_EQ(ReadAll(outside / "secret"), "secret");
}

TEST_F(CommandLineProgramTest, ABackupFolderThatKeepsNothingIsRefused) {
  fs::create_directories(dir_ / "site");
  WriteAll(dir_ / "site" / "a.htm", kPage);
  fs::create_directory_symlink(".", dir_ / "here");
  const std::string absolute = fs::canonical(dir_ / "site" / "a.htm").string();
  for (const std::string folder : {"/", "/.", "here/../../.."}) {
    for (const std::string& page : {std::string("site/a.htm"), absolute}) {
      const Result result = Run({"--backup-dir=" + folder, page});
      EXPECT_EQ(result.status, 1) << folder << " " << page;
      EXPECT_NE(result.err.find("оказалась бы самим файлом"), std::string::npos) << result.err;
      EXPECT_EQ(ReadAll(dir_ / "site" / "a.htm"), kPage) << folder;
      EXPECT_EQ(Run({"--backup-dir=" + folder, "--delete-backups", page}).status, 1);
      EXPECT_EQ(ReadAll(dir_ / "site" / "a.htm"), kPage) << folder;
    }
  }
  // "." and its spellings keep the backup apart, at the page's full path.
  for (const std::string& folder :
       std::vector<std::string>{".", "./", dir_.string(), "site/..", "here"}) {
    fs::remove_all(dir_ / "tmp");
    WriteAll(dir_ / "site" / "a.htm", kPage);
    const Result result = Run({"--backup-dir=" + folder, "site/a.htm"});
    EXPECT_EQ(result.status, 0) << folder << ": " << result.err;
    EXPECT_EQ(ReadAll(dir_ / fs::path(absolute).relative_path()), kPage) << folder;
    EXPECT_EQ(ReadAll(dir_ / "site" / "a.htm"), kCompacted) << folder;
  }
}

TEST_F(CommandLineProgramTest, ABackupFolderInsideTheTreeIsNotWalked) {
  fs::create_directories(dir_ / "site");
  WriteAll(dir_ / "site" / "a.htm", kPage);
  ASSERT_EQ(Run({"-r", "--backup-dir=site/backups", "site"}).status, 0);
  const fs::path kept = dir_ / "site" / "backups" / fs::canonical(dir_).relative_path() / "site";
  EXPECT_EQ(ReadAll(kept / "a.htm"), kPage);
  const Result again = Run({"-v", "-r", "--backup-dir=site/backups", "site"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "site/a.htm: " + std::to_string(kCompacted.size()) + " байт, уже сжат\n");
  EXPECT_EQ(ReadAll(kept / "a.htm"), kPage);
}

// A restore puts back only what compacting took: a page edited since, or
// read-only, stays, unless forced; the copies that stood in for the
// compacted text go.
TEST_F(CommandLineProgramTest, ARestoreKeepsEditsAndReadOnlyPagesAndDropsStaleCopies) {
  WriteAll(dir_ / "a.htm", kPage);
  ASSERT_EQ(Run({"--precompress=gz", "a.htm"}).status, 0);
  WriteAll(dir_ / "a.htm", "<p>edited after</p>");
  const Result edited = Run({"--restore", "a.htm"});
  EXPECT_EQ(edited.status, 1);
  EXPECT_NE(edited.err.find("изменён после сжатия"), std::string::npos) << edited.err;
  EXPECT_EQ(ReadAll(dir_ / "a.htm"), "<p>edited after</p>");
  WriteAll(dir_ / "a.htm", kCompacted);
  fs::permissions(dir_ / "a.htm", fs::perms(0444));
  const Result read_only = Run({"--restore", "a.htm"});
  EXPECT_EQ(read_only.status, 1);
  EXPECT_NE(read_only.err.find("только для чтения"), std::string::npos) << read_only.err;
  EXPECT_EQ(ReadAll(dir_ / "a.htm"), kCompacted);
  fs::permissions(dir_ / "a.htm", fs::perms(0644));
  const Result json = Run({"--json", "--restore", "a.htm"});
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out,
            "{\"path\":\"a.htm\",\"backup\":\"BackUp - a.htm\",\"outcome\":\"restored\","
            "\"dry_run\":false}\n");
  EXPECT_EQ(ReadAll(dir_ / "a.htm"), kPage);
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"a.htm", "BackUp - a.htm"}));
  WriteAll(dir_ / "a.htm", "<p>edited after</p>");
  EXPECT_EQ(Run({"--restore", "--force", "a.htm"}).status, 0);
  EXPECT_EQ(ReadAll(dir_ / "a.htm"), kPage);
}

// -o to a name of standard output writes to the stream as it stands.
TEST_F(CommandLineProgramTest, OutputToStandardOutputsNameAppendsToTheStream) {
  WriteAll(dir_ / "a.htm", kPage);
  WriteAll(dir_ / "build.log", "earlier lines\n");
  const fs::path log = dir_ / "build.log";
  child_setup_ = [log] { std::freopen(log.c_str(), "a", stdout); };
  EXPECT_EQ(Run({"-o", "/dev/stdout", "a.htm"}).status, 0);
  EXPECT_EQ(ReadAll(log), "earlier lines\n" + kCompacted);
  child_setup_ = nullptr;
  // A file that says it holds nothing is read to its end.
  EXPECT_EQ(Run({"--force", "-o", "status.txt", "/proc/self/status"}).status, 0);
  EXPECT_NE(ReadAll(dir_ / "status.txt").find("Pid:"), std::string::npos);
}

// --json: each file's line as it is done; a copy that fails is reported
// apart from its page, and the run fails; a report lost fails the run.
TEST_F(CommandLineProgramTest, JsonReportsCopiesApartAndFailsWhenLost) {
  WriteAll(dir_ / "a.htm", kPage);
  fs::create_directory(dir_ / "a.htm.gz");  // no copy can take its name
  const Result result = Run({"--json", "--precompress=gz", "a.htm"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out.rfind("{\"path\":\"a.htm\",\"outcome\":\"compacted\"", 0), 0u) << result.out;
  EXPECT_NE(result.out.find("\"backup\":\"BackUp - a.htm\""), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("{\"path\":\"a.htm.gz\",\"size\":"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("\"failure\":\"cannot write\""), std::string::npos) << result.out;
  EXPECT_EQ(ReadAll(dir_ / "a.htm"), kCompacted);
  child_setup_ = [] { std::freopen("/dev/full", "w", stdout); };
  EXPECT_EQ(Run({"--json", "a.htm"}).status, 1);
}

}  // namespace

namespace {

// A large file is refused by its start, never read whole first: a sparse
// file of 2 GB (all zero bytes, binary) within a limit of 512 MB of memory.
TEST_F(CommandLineProgramTest, ALargeFileIsRefusedByItsStartAlone) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
#else
  { std::ofstream(dir_ / "huge.htm"); }
  fs::resize_file(dir_ / "huge.htm", std::uintmax_t{2} << 30);
  child_setup_ = [] {
    const rlimit limit{512 << 20, 512 << 20};
    ::setrlimit(RLIMIT_AS, &limit);
  };
  const Result result = Run({"huge.htm"});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("содержит двоичные данные"), std::string::npos) << result.err;
  EXPECT_EQ(Listing(dir_), std::set<std::string>{"huge.htm"});
#endif
}

}  // namespace
