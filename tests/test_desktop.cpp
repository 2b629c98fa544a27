// The backend chosen when a program runs: LYTH_BACKEND when set, otherwise the session's window
// system, each refusal one line naming what to set; and the programs that choose it (the demo,
// lyth-preview --watch) run with the environment a user gives them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/desktop/DesktopBackend.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "tests/support/ChildProcess.h"

namespace lyth {
namespace {

constexpr const char* kNoX11 =
    "this build has no window-system backend (LYTH_X11=OFF): "
    "LYTH_BACKEND=headless runs the program on the headless backend";

// The choice, or the error's text.
struct TOutcome {
  std::optional<TBackendKind> Kind;
  std::string Error;
};

TOutcome Choose(const char* LythBackend, const char* Display) {
  try {
    return {ChooseDesktopBackend(LythBackend, Display), ""};
  } catch (const EPlatformError& e) {
    return {std::nullopt, e.what()};
  }
}

TEST(DesktopBackendTest, ChoosesByLythBackendThenTheSessionsWindowSystem) {
  using K = TBackendKind;
  const struct {
    const char* LythBackend;
    const char* Display;
    TOutcome WithX11;
    TOutcome WithoutX11;
  } cases[] = {
      {nullptr, ":0", {K::X11, ""}, {{}, std::string("DISPLAY is set, but ") + kNoX11}},
      // No display named: X11 says so itself ("cannot open X display").
      {nullptr, nullptr, {K::X11, ""}, {{}, kNoX11}},
      {"", "", {K::X11, ""}, {{}, kNoX11}},  // empty is unset
      {"x11",
       nullptr,
       {K::X11, ""},
       {{},
        "LYTH_BACKEND=x11 names no backend: it takes headless (this build has no X11 backend)"}},
      {"headless", ":0", {K::Headless, ""}, {K::Headless, ""}},
      {"headless", nullptr, {K::Headless, ""}, {K::Headless, ""}},
      {"X11",
       ":0",
       {{}, "LYTH_BACKEND=X11 names no backend: it takes x11 or headless"},
       {{},
        "LYTH_BACKEND=X11 names no backend: it takes headless (this build has no X11 backend)"}},
      {"wayland",
       ":0",
       {{}, "LYTH_BACKEND=wayland names no backend: it takes x11 or headless"},
       {{},
        "LYTH_BACKEND=wayland names no backend: it takes headless (this build has no X11 "
        "backend)"}},
  };
  for (const auto& c : cases) {
    const TOutcome& expected = HasX11Backend() ? c.WithX11 : c.WithoutX11;
    const TOutcome got = Choose(c.LythBackend, c.Display);
    const std::string where = std::string("LYTH_BACKEND=") + (c.LythBackend ? c.LythBackend : "-") +
                              " DISPLAY=" + (c.Display ? c.Display : "-");
    EXPECT_EQ(got.Kind, expected.Kind) << where;
    EXPECT_EQ(got.Error, expected.Error) << where;
  }
}

TEST(DesktopBackendTest, MakesTheBackendsTheBuildHas) {
  EXPECT_NE(dynamic_cast<THeadlessBackend*>(CreateBackend(TBackendKind::Headless).get()), nullptr);
  if (!HasX11Backend()) {
    EXPECT_THROW(CreateBackend(TBackendKind::X11), EPlatformError);
  }
}

// The programs as a user starts them, with LYTH_BACKEND and DISPLAY as given and no display
// running: exit status 1 and one line naming what to set.
TEST(DesktopBackendTest, ProgramsSayWhatToSetWhenTheyCannotOpenAWindow) {
  const std::string demo = LYTH_DEMO_PROGRAM;
  const std::vector<std::string> watch = {LYTH_PREVIEW_PROGRAM, "--watch",
                                          std::string(LYTH_SOURCE_DIR) + "/demo/Main.lfm"};
  const std::string noDisplay =
      HasX11Backend() ? "cannot open X display \"\": set DISPLAY to a running X server" : kNoX11;
  const struct {
    std::vector<std::string> Env;
    std::vector<std::string> Program;
    std::string Line;
  } cases[] = {
      {{}, {demo}, "Demo: " + noDisplay},
      {{}, watch, "lyth-preview: " + noDisplay},
      {{"LYTH_BACKEND="}, {demo}, "Demo: " + noDisplay},
      {{"LYTH_BACKEND=wayland"},
       {demo},
       std::string("Demo: LYTH_BACKEND=wayland names no backend: it takes ") +
           (HasX11Backend() ? "x11 or headless" : "headless (this build has no X11 backend)")},
      // Asked for, the headless backend runs the window, which no one can use.
      {{"LYTH_BACKEND=headless"},
       {demo},
       "Demo: headless backend: the message loop has waited ten minutes of virtual time for input "
       "that nobody can send (queue the input, or a Terminate, before Run)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {"/usr/bin/env", "-u", "DISPLAY", "-u", "LYTH_BACKEND"};
    argv.insert(argv.end(), c.Env.begin(), c.Env.end());
    argv.insert(argv.end(), c.Program.begin(), c.Program.end());
    const testing::TProgramResult r = testing::RunProgram(argv, ::testing::TempDir() + "err.txt");
    EXPECT_EQ(r.Status, 1) << c.Line;
    EXPECT_EQ(r.Err, c.Line + "\n");
  }
}

}  // namespace
}  // namespace lyth
