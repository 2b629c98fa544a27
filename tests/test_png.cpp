// PNG snapshots: written pixels read back unchanged, failures name the file, and a write never
// destroys what is at the path when it fails.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/graphics/Graphics.h"
#include "lyth/platform/graphics/Png.h"
#include "tests/support/ScratchDevice.h"

namespace lyth {
namespace {

std::string TempName(const std::string& stem) {
  return ::testing::TempDir() + "lyth_" + stem + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
}

// Sizes from one pixel to rows wider than libpng's buffers and noise whose file outgrows the
// writer's first buffer; rows with slack at their ends; the fourth byte of a pixel is not written.
TEST(Png, RoundTripsThreeAndFourBytePixels) {
  struct TCase {
    int W, H;
    bool Noise;
  };
  for (const TCase c : {TCase{1, 1, false}, TCase{5, 3, false}, TCase{3000, 2, false},
                        TCase{64, 64, true}, TCase{97, 41, true}})
    for (int pixelBytes : {3, 4}) {
      SCOPED_TRACE(std::to_string(c.W) + " x " + std::to_string(c.H) + ", " +
                   std::to_string(pixelBytes) + " bytes a pixel");
      const std::ptrdiff_t stride = c.W * pixelBytes + 3;
      std::vector<std::uint8_t> bits(std::size_t(stride * c.H), 0xEE);
      const TPixelView v{bits.data(), c.W, c.H, stride, pixelBytes};
      std::uint32_t random = 12345;
      for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x) {
          std::uint8_t* p = v.At(x, y);
          for (int i = 0; i < pixelBytes; ++i)
            p[i] = c.Noise  ? std::uint8_t((random = random * 1103515245 + 12345) >> 24)
                   : i == 0 ? std::uint8_t(x * 40)       // blue
                   : i == 1 ? std::uint8_t(y * 70)       // green
                   : i == 2 ? std::uint8_t(200 + x + y)  // red
                            : std::uint8_t(x);           // unused
        }
      const std::string file = TempName(std::to_string(pixelBytes));
      SavePng(v, file);
      int rw = 0, rh = 0;
      const std::vector<std::uint8_t> rgb = LoadPngRgb(file, rw, rh);
      std::remove(file.c_str());
      ASSERT_EQ(rw, c.W);
      ASSERT_EQ(rh, c.H);
      ASSERT_EQ(rgb.size(), std::size_t(c.W * c.H * 3));
      int wrong = 0;
      for (int y = 0; y < c.H; ++y)
        for (int x = 0; x < c.W; ++x) {
          const std::uint8_t* p = &rgb[std::size_t((y * c.W + x) * 3)];
          const std::uint8_t* s = v.At(x, y);
          wrong += p[0] != s[2] || p[1] != s[1] || p[2] != s[0];
        }
      EXPECT_EQ(wrong, 0);
    }
}

// libpng refuses the header and leaves the writer by its error jump: the message is libpng's,
// and nothing is written.
TEST(Png, AHeaderLibpngRefusesIsAnErrorAndWritesNothing) {
  std::vector<std::uint8_t> row(1000001 * 3, 0);
  const std::string file = TempName("wide");
  try {
    SavePng(TPixelView{row.data(), 1000001, 1, std::ptrdiff_t(row.size()), 3}, file);
    FAIL() << "no error";
  } catch (const EPlatformError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot write PNG file \"" + file + "\": Invalid IHDR data");
  }
  struct stat st {};
  EXPECT_NE(::stat(file.c_str(), &st), 0);
}

TEST(Png, FailuresNameTheFile) {
  std::uint8_t pixel[3] = {};
  const TPixelView one{pixel, 1, 1, 3, 3};
  const std::string missingDir = ::testing::TempDir() + "no_such_dir_lyth/x.png";
  try {
    SavePng(one, missingDir);
    FAIL() << "no error";
  } catch (const EPlatformError& e) {
    EXPECT_NE(std::string(e.what()).find(missingDir), std::string::npos) << e.what();
  }
  EXPECT_THROW(SavePng(TPixelView{pixel, 0, 1, 3, 3}, TempName("empty")), EPlatformError);

  int w = 0, h = 0;
  try {
    LoadPngRgb(missingDir, w, h);
    FAIL() << "no error";
  } catch (const EPlatformError& e) {
    EXPECT_NE(std::string(e.what()).find(missingDir), std::string::npos) << e.what();
  }
  // Not a PNG file.
  const std::string junk = TempName("junk");
  if (std::FILE* f = std::fopen(junk.c_str(), "wb")) {
    std::fputs("not a png", f);
    std::fclose(f);
  }
  EXPECT_THROW(LoadPngRgb(junk, w, h), EPlatformError);
  std::remove(junk.c_str());
}

TEST(Png, SavesPaletteBitmapsThroughThePalette) {
  TBitmap bmp;
  bmp.SetPixelFormat(pf8bit);
  bmp.SetSize(2, 1);
  bmp.Palette()[0] = {10, 20, 30, 0};
  bmp.Palette()[7] = {1, 2, 3, 0};
  bmp.ScanLine(0)[0] = 0;
  bmp.ScanLine(0)[1] = 7;
  const std::string file = TempName("pal");
  SaveBitmapPng(bmp, file);
  int w = 0, h = 0;
  const std::vector<std::uint8_t> rgb = LoadPngRgb(file, w, h);
  std::remove(file.c_str());
  ASSERT_EQ(rgb.size(), 6u);
  EXPECT_EQ(rgb, (std::vector<std::uint8_t>{30, 20, 10, 3, 2, 1}));
}

// A fresh folder of its own for each test, removed afterwards.
class PngFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::TempDir() + "lyth_png_XXXXXX";
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    dir = name;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::string Path(const std::string& leaf) const { return dir + "/" + leaf; }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
  static std::string Content(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Put(const std::string& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
  }
  // A 64 x 64 picture of noise: its PNG file takes several kilobytes.
  static std::vector<std::uint8_t> Noise() {
    std::vector<std::uint8_t> bits(64 * 64 * 3);
    std::uint32_t x = 12345;
    for (auto& b : bits) b = std::uint8_t((x = x * 1103515245 + 12345) >> 24);
    return bits;
  }
  std::string dir;
};

// The old writer opened the target for writing (emptying it) and removed it on any error.
TEST_F(PngFiles, AFailedWriteLeavesTheTargetAsItWasAndNoTemporaryFile) {
  const std::string target = Path("shot.png");
  Put(target, "precious");
  std::vector<std::uint8_t> bits = Noise();
  const TPixelView view{bits.data(), 64, 64, 64 * 3, 3};

  // Files may grow to 1 KiB only: the write fails part way.
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  const rlimit small{1024, old.rlim_max};
  auto* oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message = "(no error)";
  try {
    SavePng(view, target);
  } catch (const EPlatformError& e) {
    message = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);

  EXPECT_EQ(message, "cannot write PNG file \"" + target + "\": File too large");
  EXPECT_EQ(Content(target), "precious");
  EXPECT_EQ(Files(), std::vector<std::string>{"shot.png"});

  // Without the limit the same write replaces the file, keeping its permissions.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  SavePng(view, target);
  struct stat st {};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int w = 0, h = 0;
  EXPECT_EQ(LoadPngRgb(target, w, h).size(), bits.size());
  EXPECT_EQ(Files(), std::vector<std::string>{"shot.png"});
}

// A program killed while it writes (here by the file size limit's signal, part way through)
// leaves no temporary file: the data goes to an unnamed file, named only when it is complete.
TEST_F(PngFiles, AProgramKilledWhileWritingLeavesNoTemporaryFile) {
  std::vector<std::uint8_t> bits = Noise();
  const TPixelView view{bits.data(), 64, 64, 64 * 3, 3};
  for (const bool existing : {true, false}) {
    SCOPED_TRACE(existing ? "over a file" : "a new file");
    const std::string target = Path("shot.png");
    std::filesystem::remove(target);
    if (existing) Put(target, "precious");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const rlimit small{1024, RLIM_INFINITY};
      ::signal(SIGXFSZ, SIG_DFL);
      ::setrlimit(RLIMIT_FSIZE, &small);
      try {
        SavePng(view, target);
      } catch (...) {
      }
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(Files(),
              existing ? std::vector<std::string>{"shot.png"} : std::vector<std::string>{});
    if (existing) {
      EXPECT_EQ(Content(target), "precious");
    }
  }
}

// Where /proc is missing (a container, a chroot) the unnamed file could not be given its name:
// the writer uses a named temporary file instead, over a file and for a new one. The child hides
// /proc behind an empty file system in a mount namespace of its own.
TEST_F(PngFiles, WithoutProcTheFileIsStillWritten) {
  std::vector<std::uint8_t> bits = Noise();
  const TPixelView view{bits.data(), 64, 64, 64 * 3, 3};
  Put(Path("old.png"), "precious");
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const uid_t uid = ::geteuid();
    const gid_t gid = ::getegid();
    if (::unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWUSER | CLONE_NEWNS) != 0) ::_exit(77);
    if (uid != 0) {
      // Our own user inside, so that files made stay ours.
      std::ofstream("/proc/self/setgroups") << "deny";
      std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
      std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", "/proc", "tmpfs", 0, nullptr) != 0)
      ::_exit(77);
    if (::access("/proc/self/fd", F_OK) == 0) ::_exit(78);
    try {
      SavePng(view, Path("old.png"));
      SavePng(view, Path("new.png"));
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace for this user";
  ASSERT_EQ(WEXITSTATUS(status), 0) << "SavePng raised without /proc";
  EXPECT_EQ(Files(), (std::vector<std::string>{"new.png", "old.png"}));
  SavePng(view, Path("written-with-proc.png"));
  const std::string want = Content(Path("written-with-proc.png"));
  EXPECT_EQ(Content(Path("old.png")), want);
  EXPECT_EQ(Content(Path("new.png")), want);
}

TEST_F(PngFiles, ALinkStaysALinkAndItsFileIsReplaced) {
  Put(Path("real.png"), "old");
  ASSERT_EQ(::symlink("real.png", Path("link.png").c_str()), 0);
  std::uint8_t pixel[3] = {1, 2, 3};
  SavePng(TPixelView{pixel, 1, 1, 3, 3}, Path("link.png"));
  struct stat st {};
  ASSERT_EQ(::lstat(Path("link.png").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  int w = 0, h = 0;
  EXPECT_EQ(LoadPngRgb(Path("real.png"), w, h), (std::vector<std::uint8_t>{3, 2, 1}));
  EXPECT_EQ(Files(), (std::vector<std::string>{"link.png", "real.png"}));

  // A link to nothing is refused rather than replaced by a file.
  ASSERT_EQ(::symlink("gone.png", Path("dangling.png").c_str()), 0);
  EXPECT_THROW(SavePng(TPixelView{pixel, 1, 1, 3, 3}, Path("dangling.png")), EPlatformError);
  ASSERT_EQ(::lstat(Path("dangling.png").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
}

// Devices and pipes are written in place and never removed; the errors say why.
TEST_F(PngFiles, ADeviceOrPipeIsWrittenInPlaceAndNeverRemoved) {
  std::uint8_t pixel[3] = {};
  const TPixelView one{pixel, 1, 1, 3, 3};
  struct stat st {};
  if (const std::string null = test::ScratchDevice(dir, "/dev/null"); !null.empty()) {
    EXPECT_NO_THROW(SavePng(one, null));
    ASSERT_EQ(::stat(null.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    ::unlink(Path("null").c_str());  // our own node, if it is one
  }
  if (const std::string full = test::ScratchDevice(dir, "/dev/full"); !full.empty()) {
    try {
      SavePng(one, full);
      ADD_FAILURE() << "no error";
    } catch (const EPlatformError& e) {
      EXPECT_EQ(std::string(e.what()),
                "cannot write PNG file \"" + full + "\": No space left on device");
    }
    ASSERT_EQ(::stat(full.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    ::unlink(Path("full").c_str());  // our own node, if it is one
  }

  const std::string pipe = Path("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  try {
    SavePng(one, pipe);  // nobody reads it
    ADD_FAILURE() << "no error";
  } catch (const EPlatformError& e) {
    EXPECT_NE(std::string(e.what()).find("a pipe that nobody reads"), std::string::npos)
        << e.what();
  }
  ASSERT_EQ(::stat(pipe.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));

  // A folder is neither written nor read.
  EXPECT_THROW(SavePng(one, dir), EPlatformError);
  int w = 0, h = 0;
  try {
    LoadPngRgb(dir, w, h);
    ADD_FAILURE() << "no error";
  } catch (const EPlatformError& e) {
    EXPECT_EQ(std::string(e.what()), "cannot read PNG file \"" + dir + "\": Is a directory");
  }
}

}  // namespace
}  // namespace lyth
