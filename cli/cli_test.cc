// Runs the built program on real files in a temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

bool RunCommand(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

class CommandLineProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/skarvel-cli-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    RunCommand("chattr -R -i '" + dir_.string() + "' 2>/dev/null");
    fs::remove_all(dir_);
  }

  // Runs the program in the temporary folder; stdout and stderr are files, not terminals.
  Result Run(const std::vector<std::string>& args) {
    const fs::path out = dir_.parent_path() / (dir_.filename().string() + ".out");
    const fs::path err = dir_.parent_path() / (dir_.filename().string() + ".err");
    const pid_t child = ::fork();
    if (child == 0) {
      if (::chdir(dir_.c_str()) != 0) ::_exit(127);
      std::freopen(out.c_str(), "w", stdout);
      std::freopen(err.c_str(), "w", stderr);
      std::vector<char*> argv{const_cast<char*>(SKARVEL_BINARY)};
      for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execv(SKARVEL_BINARY, argv.data());
      ::_exit(127);
    }
    int wait_status = 0;
    ::waitpid(child, &wait_status, 0);
    Result result;
    result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    result.out = ReadAll(out);
    result.err = ReadAll(err);
    fs::remove(out);
    fs::remove(err);
    return result;
  }

  fs::path dir_;
};

const std::string kPage =
    "<html>\r\n<body>\t<p class=\"x\">Hello,   world</p>\r\n</body>\r\n</html>";
const std::string kCompacted = "<html><body><p class=x>Hello, world</p></body></html>";

TEST_F(CommandLineProgramTest, CompactsInPlaceAndKeepsABackup) {
  WriteAll(dir_ / "page.html", kPage);
  const Result result = Run({"page.html"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(ReadAll(dir_ / "page.html"), kCompacted);
  EXPECT_EQ(ReadAll(dir_ / "BackUp - page.html"), kPage);
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"page.html", "BackUp - page.html"}));

  // A second run keeps the first run's result as the backup.
  EXPECT_EQ(Run({"page.html"}).status, 0);
  EXPECT_EQ(ReadAll(dir_ / "page.html"), kCompacted);
  EXPECT_EQ(ReadAll(dir_ / "BackUp - page.html"), kCompacted);
}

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
      if (name.rfind("BackUp - ", 0) == 0) {
        EXPECT_EQ(ReadAll(folder / name), kPage) << name;
        EXPECT_TRUE(fs::exists(folder / name.substr(9))) << name;
      } else {
        EXPECT_EQ(ReadAll(folder / name), kCompacted) << name;
      }
    }
  }
  EXPECT_EQ(Listing(dir_ / "мои страницы").size(), 2u);
  EXPECT_EQ(Listing(dir_).size(), 5u);  // folder, two files, two backups
}

TEST_F(CommandLineProgramTest, FailuresAreReportedAndTheOtherFilesStillDone) {
  fs::create_directories(dir_ / "folder");
  WriteAll(dir_ / "a.htm", kPage);
  WriteAll(dir_ / "b.htm", kPage);
  const Result result = Run({"a.htm", "missing.htm", "folder", "b.htm"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "skarvel: Файл \"missing.htm\" не найден!\n"
            "skarvel: \"folder\" — это папка, а не файл\n");
  EXPECT_EQ(ReadAll(dir_ / "a.htm"), kCompacted);
  EXPECT_EQ(ReadAll(dir_ / "b.htm"), kCompacted);
  EXPECT_EQ(Listing(dir_), (std::set<std::string>{"a.htm", "BackUp - a.htm", "b.htm",
                                                  "BackUp - b.htm", "folder"}));
  EXPECT_TRUE(fs::is_empty(dir_ / "folder"));
}

TEST_F(CommandLineProgramTest, UnwritableFolderLeavesEverythingAsItWas) {
  WriteAll(dir_ / "page.htm", kPage);
  if (!RunCommand("chattr +i '" + dir_.string() + "' 2>/dev/null")) {
    GTEST_SKIP() << "chattr +i does not work here";
  }
  const Result result = Run({"page.htm"});
  RunCommand("chattr -i '" + dir_.string() + "'");
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("\"page.htm\""), std::string::npos) << result.err;
  EXPECT_EQ(result.err.back(), '\n');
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
  EXPECT_EQ(result.err.rfind("skarvel: Не удалось прочитать файл \"page.htm\": ", 0), 0u)
      << result.err;
  EXPECT_EQ(ReadAll(dir_ / "page.htm"), kPage);
  EXPECT_EQ(Listing(dir_), std::set<std::string>{"page.htm"});
}

TEST_F(CommandLineProgramTest, KeepsPermissionBits) {
  WriteAll(dir_ / "page.htm", kPage);
  fs::permissions(dir_ / "page.htm", fs::perms(0640));
  EXPECT_EQ(Run({"page.htm"}).status, 0);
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
  const Case cases[] = {
      {{"--help"}, 0, "Использование: skarvel", ""},
      {{"-h"}, 0, "Использование: skarvel", ""},
      {{"--version"}, 0, "skarvel 1.1\n", ""},
      {{}, 2, "", "skarvel: не указан ни один файл\nПодробнее: skarvel --help\n"},
      {{"--bogus", "x.htm"},
       2,
       "",
       "skarvel: неизвестный параметр \"--bogus\"\nПодробнее: skarvel --help\n"},
  };
  for (const auto& c : cases) {
    const Result result = Run(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out.rfind(c.out_start, 0), 0u) << result.out;
    EXPECT_EQ(result.err, c.err);
  }
  EXPECT_TRUE(fs::is_empty(dir_));
}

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
  EXPECT_EQ(Run({"bytes.htm"}).status, 0);
  EXPECT_EQ(ReadAll(dir_ / "bytes.htm"), bytes);
}

}  // namespace
