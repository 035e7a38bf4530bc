// A fixture that runs the built program on real files in a temporary folder.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace skarvel_test {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

inline std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void WriteAll(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::set<std::string> Listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

inline bool RunCommand(const std::string& command) {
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

  // Starts the program in the temporary folder, as the user `uid` where one
  // is given; stdout and stderr are files, not terminals.
  pid_t Start(const std::vector<std::string>& args, uid_t uid = static_cast<uid_t>(-1),
              const fs::path& input = "/dev/null") {
    const pid_t child = ::fork();
    if (child == 0) {
      if (::chdir(dir_.c_str()) != 0) ::_exit(127);
      if (!std::freopen(input.c_str(), "r", stdin)) ::_exit(127);
      if (uid != static_cast<uid_t>(-1) && (::setgid(uid) != 0 || ::setuid(uid) != 0)) {
        ::_exit(127);
      }
      std::freopen(OutPath().c_str(), "w", stdout);
      std::freopen(ErrPath().c_str(), "w", stderr);
      for (const auto& [name, value] : environment_) {
        value.empty() ? ::unsetenv(name.c_str()) : ::setenv(name.c_str(), value.c_str(), 1);
      }
      if (child_setup_) child_setup_();
      std::vector<char*> argv{const_cast<char*>(SKARVEL_BINARY)};
      for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execv(SKARVEL_BINARY, argv.data());
      ::_exit(127);
    }
    return child;
  }

  // Waits for the program; a status of 128 + N says signal N ended it.
  Result Finish(pid_t child) {
    int wait_status = 0;
    ::waitpid(child, &wait_status, 0);
    Result result;
    result.status = WIFEXITED(wait_status)     ? WEXITSTATUS(wait_status)
                    : WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status)
                                               : -1;
    result.out = ReadAll(OutPath());
    result.err = ReadAll(ErrPath());
    fs::remove(OutPath());
    fs::remove(ErrPath());
    return result;
  }

  Result Run(const std::vector<std::string>& args, uid_t uid = static_cast<uid_t>(-1)) {
    return Finish(Start(args, uid));
  }

  // Runs the program with `input` as its standard input.
  Result RunWithInput(const std::vector<std::string>& args, const std::string& input) {
    const fs::path file = dir_.parent_path() / (dir_.filename().string() + ".in");
    WriteAll(file, input);
    Result result = Finish(Start(args, static_cast<uid_t>(-1), file));
    fs::remove(file);
    return result;
  }

  fs::path OutPath() const { return dir_.parent_path() / (dir_.filename().string() + ".out"); }
  fs::path ErrPath() const { return dir_.parent_path() / (dir_.filename().string() + ".err"); }

  fs::path dir_;
  // The started program's locale; an empty value unsets the variable. Most
  // tests read the program's Russian texts.
  std::map<std::string, std::string> environment_{
      {"LANG", "ru_RU.UTF-8"}, {"LANGUAGE", ""}, {"LC_ALL", ""}, {"LC_MESSAGES", ""}};
  // Runs in the started program's process just before the program itself.
  std::function<void()> child_setup_;
};

inline const std::string kPage =
    "<html>\r\n<body>\t<p class=\"x\">Hello,   world</p>\r\n</body>\r\n</html>";
inline const std::string kCompacted = "<html><body><p class=x>Hello, world</p></body></html>";

// The program is built with the thread checker, which starts a thread of its
// own in every process and makes each start of the program take a second.
#if defined(__SANITIZE_THREAD__)
inline constexpr bool kThreadChecked = true;
#else
inline constexpr bool kThreadChecked = false;
#endif

// Every file under `root`, by its path from there, with its content.
inline std::map<std::string, std::string> Tree(const fs::path& root) {
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (entry.is_regular_file() && !entry.is_symlink()) {
      tree[fs::relative(entry.path(), root).string()] = ReadAll(entry.path());
    }
  }
  return tree;
}

inline bool IsRoot() {
  return ::geteuid() == 0;
}

// A user and a group other than root's, for the tests that need a second user.
inline uid_t Nobody() {
  const passwd* nobody = ::getpwnam("nobody");
  return nobody ? nobody->pw_uid : 65534;
}

}  // namespace skarvel_test
