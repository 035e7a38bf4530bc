#include "platform/posix_file_system.h"

#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace skarvel {
namespace {

namespace fs = std::filesystem;

class PosixFileSystemTest : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/skarvel-fs-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ / "page.htm") << "<p> a </p>";
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  TempFiles temp_files_;
  PosixFileSystem file_system_{temp_files_};
};

TEST_F(PosixFileSystemTest, AFileWrittenToAfterItWasReadCountsAsChanged) {
  std::unique_ptr<OpenedFile> file;
  ASSERT_TRUE(file_system_.Open((dir_ / "page.htm").string(), &file).ok());
  PaddedPage page;
  ASSERT_TRUE(file->Read(page).ok());
  EXPECT_TRUE(file->CheckUnchanged().ok());
  std::ofstream(dir_ / "page.htm", std::ios::app) << "more";
  EXPECT_EQ(file->CheckUnchanged().failure(), Failure::kChangedDuringRun);
}

TEST_F(PosixFileSystemTest, AReplacementNotPutInPlaceIsRemoved) {
  {
    std::unique_ptr<OpenedFile> file;
    ASSERT_TRUE(file_system_.Open((dir_ / "page.htm").string(), &file).ok());
    ASSERT_TRUE(file->WriteReplacement("<p>a</p>").ok());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

TEST_F(PosixFileSystemTest, ExtendedAttributesGoWithTheFile) {
  const std::string page = (dir_ / "page.htm").string();
  if (::setxattr(page.c_str(), "user.note", "kept", 4, 0) != 0) {
    GTEST_SKIP() << "no extended attributes here: " << std::strerror(errno);
  }
  std::unique_ptr<OpenedFile> file;
  ASSERT_TRUE(file_system_.Open(page, &file).ok());
  ASSERT_TRUE(file->WriteReplacement("<p>a</p>").ok());
  ASSERT_TRUE(file->Replace((dir_ / "BackUp - page.htm").string()).ok());
  char value[8] = {};
  ASSERT_EQ(::getxattr(page.c_str(), "user.note", value, sizeof value), 4);
  EXPECT_EQ(std::string(value, 4), "kept");
}

}  // namespace
}  // namespace skarvel
