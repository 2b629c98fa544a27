// lyth-preview --watch on an X server (run by tests/run-with-xvfb.sh): the built program shows a
// form file in a window, and the test edits the file and reads the window back from the server.
//
// Waiting: each wait is for pixels the server shows. Picking up an edit must take less than a
// second; the other waits have generous limits only so that a broken program fails instead of
// hanging.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/X11Probe.h"

namespace lyth {
namespace {

using Clock = std::chrono::steady_clock;
using lyth::testing::ReadFileText;
using lyth::testing::ServerPixels;
using lyth::testing::TChildProgram;
using std::chrono::milliseconds;

// The form's window on the screen.
constexpr int kLeft = 50, kTop = 60, kWidth = 120, kHeight = 80;
constexpr milliseconds kPatience{10000};
constexpr milliseconds kPickUp{1000};

std::string FormText(const char* Color) {
  return "object Form1: TForm\n"
         "  Left = 50\n"
         "  Top = 60\n"
         "  ClientWidth = 120\n"
         "  ClientHeight = 80\n"
         "  BorderStyle = bsNone\n"
         "  Color = " +
         std::string(Color) + "\n" + "end\n";
}

// Blue, green and red of a colour, as the server shows it.
struct TBgr {
  std::uint8_t B, G, R;
};

class LythPreviewWatch : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "lyth_preview_watch_XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    form_ = dir_ + "/form.lfm";
    probe_ = XOpenDisplay(nullptr);
    ASSERT_NE(probe_, nullptr) << "no X server (run under tests/run-with-xvfb.sh)";
  }
  void TearDown() override {
    preview_.Stop();
    if (probe_) XCloseDisplay(probe_);
    std::filesystem::remove_all(dir_);
  }

  // Writes the form file the way editors do: a new file renamed over the old one, or in place.
  void Edit(const std::string& Text, bool InPlace = false) {
    const std::string target = InPlace ? form_ : dir_ + "/.form.lfm.new";
    std::ofstream(target, std::ios::binary | std::ios::trunc) << Text;
    if (!InPlace) std::filesystem::rename(target, form_);
  }
  void Start() {
    ASSERT_TRUE(preview_.Start({LYTH_PREVIEW_PROGRAM, "--watch", form_}, dir_ + "/stderr.txt"));
  }
  std::string Errors() const { return ReadFileText(dir_ + "/stderr.txt"); }

  // The pixels of a band of the window's rows.
  std::vector<std::uint8_t> Rows(int From, int To) {
    return ServerPixels(probe_, DefaultRootWindow(probe_),
                        {kLeft, kTop + From, kLeft + kWidth, kTop + To});
  }
  static bool All(const std::vector<std::uint8_t>& Pixels, TBgr C) {
    if (Pixels.empty()) return false;
    for (std::size_t i = 0; i + 2 < Pixels.size(); i += 3)
      if (Pixels[i] != C.B || Pixels[i + 1] != C.G || Pixels[i + 2] != C.R) return false;
    return true;
  }
  // Polls the server until Done holds; the time it took, or nothing after Limit.
  std::optional<milliseconds> WaitUntil(const std::function<bool()>& Done, milliseconds Limit) {
    const auto start = Clock::now();
    for (;;) {
      if (Done()) return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
      if (Clock::now() - start > Limit) return std::nullopt;
      std::this_thread::sleep_for(milliseconds(5));
    }
  }
  bool WholeWindowIs(TBgr C) { return All(Rows(0, kHeight), C); }

  std::string dir_, form_;
  Display* probe_ = nullptr;
  TChildProgram preview_;
};

constexpr TBgr kRed{0, 0, 255}, kBlue{255, 0, 0}, kLime{0, 255, 0}, kYellow{0, 255, 255};

TEST_F(LythPreviewWatch, ShowsEachEditWithinASecond) {
  Edit(FormText("clRed"));
  Start();
  ASSERT_TRUE(WaitUntil([&] { return WholeWindowIs(kRed); }, kPatience)) << Errors();

  struct TCase {
    const char* Color;
    TBgr Shown;
    bool InPlace;
  };
  for (const TCase c : {TCase{"clBlue", kBlue, false}, TCase{"clLime", kLime, true},
                        TCase{"clYellow", kYellow, false}}) {
    SCOPED_TRACE(c.Color);
    Edit(FormText(c.Color), c.InPlace);
    const auto took = WaitUntil([&] { return WholeWindowIs(c.Shown); }, kPatience);
    ASSERT_TRUE(took) << Errors();
    EXPECT_LT(took->count(), kPickUp.count());
  }
}

TEST_F(LythPreviewWatch, AnErrorShowsOverTheLastGoodFormUntilTheFileIsRight) {
  Edit(FormText("clBlue"));
  Start();
  ASSERT_TRUE(WaitUntil([&] { return WholeWindowIs(kBlue); }, kPatience)) << Errors();

  // Line 7, column 11: the value is missing.
  Edit(FormText("= 3"));
  const auto bar = WaitUntil([&] { return !All(Rows(kHeight - 8, kHeight), kBlue); }, kPatience);
  ASSERT_TRUE(bar) << Errors();
  EXPECT_LT(bar->count(), kPickUp.count());
  // The last good rendering stays above the band.
  EXPECT_TRUE(All(Rows(0, 8), kBlue));
  ASSERT_TRUE(
      WaitUntil([&] { return Errors().find(form_ + ":7:11: ") != std::string::npos; }, kPatience))
      << Errors();

  Edit(FormText("clLime"));
  ASSERT_TRUE(WaitUntil([&] { return WholeWindowIs(kLime); }, kPatience)) << Errors();
}

// Whatever takes the form's place (a FIFO nobody writes, a folder, a form naming a picture in a
// folder that does not exist, a device), the previewer neither blocks nor ends: each shows as an
// error, and the next good form is shown again.
TEST_F(LythPreviewWatch, SurvivesEveryReplacementOfTheForm) {
  Edit(FormText("clBlue"));
  Start();
  ASSERT_TRUE(WaitUntil([&] { return WholeWindowIs(kBlue); }, kPatience)) << Errors();
  namespace fs = std::filesystem;
  const std::string replacement = dir_ + "/.form.lfm.new";
  struct TCase {
    const char* Name;
    std::function<void()> Make;  // makes the replacement at `replacement`
    const char* Error;
  };
  const TCase cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(replacement.c_str(), 0600), 0); },
       "a FIFO, not a regular file"},
      {"a folder", [&] { fs::create_directory(replacement); }, "Is a directory"},
      {"a device", [&] { fs::create_symlink("/dev/zero", replacement); },
       "a character device, not a regular file"},
      {"a picture in no folder",
       [&] {
         std::ofstream(replacement) << "object Form1: TForm\n  object P: TLythPanel\n"
                                       "    Texture.Data = {@no/such/folder.bmp}\n  end\nend\n";
       },
       "No such file or directory"},
  };
  std::size_t seen = 0;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fs::remove_all(form_);
    c.Make();
    fs::rename(replacement, form_);
    ASSERT_TRUE(WaitUntil(
        [&] {
          const std::string errors = Errors();
          const std::size_t at = errors.find(c.Error, seen);
          if (at == std::string::npos) return false;
          seen = at + 1;
          return true;
        },
        kPatience))
        << Errors();
    fs::remove_all(form_);
    Edit(FormText("clLime"));
    ASSERT_TRUE(WaitUntil([&] { return WholeWindowIs(kLime); }, kPatience)) << Errors();
    Edit(FormText("clBlue"));
    ASSERT_TRUE(WaitUntil([&] { return WholeWindowIs(kBlue); }, kPatience)) << Errors();
  }
}

}  // namespace
}  // namespace lyth
