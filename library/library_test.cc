/*
 * Tests the file calls on real files in a fresh temporary folder that each test fills with a small
 * list page. They cover the output CompactFileTo writes, the input and backup it leaves alone, the
 * outputs it refuses, and the names and text Status gives each failure.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "skarvel/skarvel.h"

namespace skarvel {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class LibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process ID in the folder's name keeps test processes that run at the same time out of
    // each other's files.
    dir_ = fs::temp_directory_path() / ("skarvel-library-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    std::ofstream(dir_ / "a.html", std::ios::binary) << kPage;
  }
  void TearDown() override { fs::remove_all(dir_); }

  static constexpr const char* kPage = "<ul>\n <li>a</li>\n <li>b</li>\n</ul>\n";
  fs::path dir_;
};

TEST_F(LibraryTest, CompactFileToWritesTheOutputAndLeavesTheInput) {
  const std::string in = (dir_ / "a.html").string(), out = (dir_ / "out.html").string();
  FileReport report;
  ASSERT_TRUE(CompactFileTo(in, out, {.level = Level::kBest}, &report).ok());
  EXPECT_EQ(Read(out), "<ul><li>a<li>b</ul>");
  EXPECT_EQ(Read(in), kPage);
  // At Level::kBest the whitespace, the implied </li> tags and the final newline go:
  // "<ul><li>a<li>b</ul>" is 4+4+1+4+1+5 = 19 bytes.
  EXPECT_EQ(report.size_after, 19u);
  EXPECT_TRUE(report.backup_path.empty());
  EXPECT_FALSE(fs::exists(dir_ / "BackUp - a.html"));
  // A dry run writes nothing.
  fs::remove(out);
  EXPECT_TRUE(CompactFileTo(in, out, {.dry_run = true}).ok());
  EXPECT_FALSE(fs::exists(out));
}

TEST_F(LibraryTest, CompactFileToRefusesItsInputAndWhatIsNoFile) {
  const std::string in = (dir_ / "a.html").string();
  // A hard link is the same file under another name, so refusing it depends on the file's
  // identity, not its name.
  fs::create_hard_link(dir_ / "a.html", dir_ / "other-name.html");
  std::ofstream(dir_ / "BackUp - a.html") << "original";
  for (const char* out : {"a.html", "other-name.html", "BackUp - a.html"}) {
    const Status status = CompactFileTo(in, (dir_ / out).string());
    EXPECT_EQ(status.failure(), Failure::kOutputIsInput) << out;
    EXPECT_EQ(status.ToString(), "output is the input: " + (dir_ / out).string());
  }
  // The test folder itself, given as the output, is reported as not a regular file rather than as
  // a folder.
  EXPECT_EQ(CompactFileTo(in, dir_.string()).failure(), Failure::kNotRegularFile);
  EXPECT_EQ(Read(dir_ / "a.html"), kPage);
  EXPECT_EQ(Read(dir_ / "BackUp - a.html"), "original");
}

TEST(StatusTest, EveryFailureHasItsOwnName) {
  std::set<std::string> names;
  // This loop assumes the enumerators run without gaps from kNone to the last. The set's size then
  // equals the count only if no two failures share a name.
  for (int i = 0; i <= static_cast<int>(Failure::kEditedSinceCompacted); ++i) {
    names.insert(FailureName(static_cast<Failure>(i)));
  }
  EXPECT_EQ(names.size(), static_cast<std::size_t>(Failure::kEditedSinceCompacted) + 1);
  EXPECT_EQ(Status().ToString(), "ok");
  EXPECT_EQ(Status(Failure::kBusy, "/x/a.html", "held").ToString(), "busy: /x/a.html (held)");
}

}  // namespace
}  // namespace skarvel
