// Picture files named by someone else's text: only regular files are read, what a file is comes
// from fstat before any read (and nothing waits), a file is refused past the limit before it is
// read, and a read stops one byte past the limit when the file holds more than it said (files of
// /proc say they are empty).
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lyth/platform/graphics/RegularFile.h"

namespace lyth {
namespace {

class RegularFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "lyth_regular_file_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string File(const std::string& Name) const { return dir_ + "/" + Name; }

  std::string dir_;
};

TEST_F(RegularFile, OnlyRegularFilesOpenAndNothingWaits) {
  std::filesystem::create_directories(File("adir"));
  ASSERT_EQ(mkfifo(File("fifo").c_str(), 0600), 0);
  const int s = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = File("sock");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  socketPath.copy(address.sun_path, socketPath.size());
  ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  close(s);
  std::filesystem::create_symlink("missing", File("dangling"));
  const std::pair<std::string, const char*> cases[] = {
      {File("adir"), "Is a directory"},
      {File("fifo"), "a FIFO, not a regular file"},  // no writer: a blocking open would wait
      {File("sock"), "a socket, not a regular file"},
      {"/dev/null", "a character device, not a regular file"},
      {"/dev/zero", "a character device, not a regular file"},
      {File("missing"), "No such file or directory"},
      {File("dangling"), "No such file or directory"},
      {"", "No such file or directory"},
  };
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    TRegularFile file;
    std::string why;
    EXPECT_FALSE(file.Open(path, why));
    EXPECT_EQ(why, reason);
  }
}

TEST_F(RegularFile, TheSizeIsCheckedBeforeReadingAndTheReadStopsPastTheLimit) {
  std::ofstream(File("hundred"), std::ios::binary) << std::string(100, 'x');
  struct TCase {
    std::string Path;
    std::size_t MaxBytes, Leading;
    bool Read;
    std::string Reason;  // when not read
  };
  const TCase cases[] = {
      {File("hundred"), 100, 0, true, ""},
      {File("hundred"), 100, 4, true, ""},
      {File("hundred"), 99, 0, false, "file too large (100 bytes, more than 99)"},
      // Says it is empty and holds more: read up to one byte past the limit, then refused.
      {"/proc/self/maps", 16, 0, false, "file too large (17 bytes, more than 16)"},
      {"/proc/self/maps", 16, 4, false, "file too large (17 bytes, more than 16)"},
      {"/proc/self/maps", std::size_t(1) << 24, 0, true, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Path + ", at most " + std::to_string(c.MaxBytes));
    TRegularFile file;
    std::string why;
    ASSERT_TRUE(file.Open(c.Path, why)) << why;
    std::vector<Byte> data(3, 0xAA);
    EXPECT_EQ(file.ReadAll(c.MaxBytes, data, why, c.Leading), c.Read) << why;
    if (!c.Read) {
      EXPECT_EQ(why, c.Reason);
      EXPECT_TRUE(data.empty());
      continue;
    }
    ASSERT_GT(data.size(), c.Leading);
    EXPECT_EQ(std::vector<Byte>(data.begin(), data.begin() + std::ptrdiff_t(c.Leading)),
              std::vector<Byte>(c.Leading, 0));
    if (c.Path == File("hundred")) {
      EXPECT_EQ(std::string(data.begin() + std::ptrdiff_t(c.Leading), data.end()),
                std::string(100, 'x'));
    }
  }
}

TEST_F(RegularFile, TheSameFileUnderTwoNamesHasOneIdentity) {
  std::ofstream(File("a")) << "a";
  std::ofstream(File("b")) << "b";
  ASSERT_EQ(link(File("a").c_str(), File("hard").c_str()), 0);
  std::filesystem::create_symlink("a", File("soft"));
  const auto identity = [&](const std::string& Name) {
    TRegularFile file;
    std::string why;
    EXPECT_TRUE(file.Open(File(Name), why)) << why;
    return file.Identity();
  };
  EXPECT_EQ(identity("hard"), identity("a"));
  EXPECT_EQ(identity("soft"), identity("a"));
  EXPECT_NE(identity("b"), identity("a"));
}

}  // namespace
}  // namespace lyth
