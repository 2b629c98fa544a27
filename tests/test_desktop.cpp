// The backend chosen when a program runs: LYTH_BACKEND when set, otherwise the session's window
// system, each refusal one line naming what to set; and the programs that choose it (the demo,
// lyth-preview --watch) run with the environment a user gives them.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/desktop/AtSpiModule.h"
#include "lyth/platform/desktop/BackendModule.h"
#include "lyth/platform/desktop/DesktopBackend.h"
#include "lyth/platform/desktop/OpeningBackend.h"
#include "lyth/platform/headless/HeadlessBackend.h"
#include "tests/support/ChildProcess.h"

namespace lyth {
namespace {

constexpr const char* kNoX11 =
    "this build has no window-system backend (LYTH_X11=OFF, LYTH_WAYLAND=OFF): "
    "LYTH_BACKEND=headless runs the program on the headless backend";

// The names LYTH_BACKEND takes in this build.
std::string Names() {
  if (HasX11Backend() && HasWaylandBackend()) return "x11, wayland or headless";
  if (HasX11Backend()) return "x11 or headless";
  if (HasWaylandBackend()) return "wayland or headless";
  return "headless (this build has no X11 backend)";
}

// The choice, or the error's text.
struct TOutcome {
  std::optional<TBackendKind> Kind;
  std::string Error;
};

TOutcome Choose(const char* LythBackend, const char* WaylandDisplay, const char* Display) {
  try {
    return {ChooseDesktopBackend(LythBackend, WaylandDisplay, Display), ""};
  } catch (const EPlatformError& e) {
    return {std::nullopt, e.what()};
  }
}

// What a build with the X11 backend, the Wayland backend, both or neither chooses.
TEST(DesktopBackendTest, ChoosesByLythBackendThenTheSessionsWindowSystem) {
  using K = TBackendKind;
  const bool x11 = HasX11Backend(), wayland = HasWaylandBackend();
  const TOutcome none{{}, kNoX11};
  const TOutcome session = x11 ? TOutcome{K::X11, ""} : wayland ? TOutcome{K::Wayland, ""} : none;
  const TOutcome withDisplay = x11 ? TOutcome{K::X11, ""}
                               : wayland
                                   ? TOutcome{K::Wayland, ""}
                                   : TOutcome{{}, std::string("DISPLAY is set, but ") + kNoX11};
  const TOutcome withWayland =
      wayland ? TOutcome{K::Wayland, ""}
      : x11   ? TOutcome{K::X11, ""}
              : TOutcome{{}, std::string("WAYLAND_DISPLAY is set, but ") + kNoX11};
  auto refused = [](const std::string& name) {
    return TOutcome{{}, "LYTH_BACKEND=" + name + " names no backend: it takes " + Names()};
  };
  const struct {
    const char* LythBackend;
    const char* WaylandDisplay;
    const char* Display;
    TOutcome Expected;
  } cases[] = {
      {nullptr, nullptr, ":0", withDisplay},
      // No display named: the backend says so itself ("cannot open X display").
      {nullptr, nullptr, nullptr, session},
      {"", "", "", session},  // empty is unset
      // A Wayland session names both; the compositor wins.
      {nullptr, "wayland-0", ":0", withWayland},
      {nullptr, "wayland-0", nullptr, withWayland},
      {"x11", nullptr, nullptr, x11 ? TOutcome{K::X11, ""} : refused("x11")},
      {"x11", "wayland-0", ":0", x11 ? TOutcome{K::X11, ""} : refused("x11")},
      {"wayland", nullptr, ":0", wayland ? TOutcome{K::Wayland, ""} : refused("wayland")},
      {"headless", nullptr, ":0", {K::Headless, ""}},
      {"headless", "wayland-0", nullptr, {K::Headless, ""}},
      {"headless", nullptr, nullptr, {K::Headless, ""}},
      {"X11", nullptr, ":0", refused("X11")},
      {"quartz", "wayland-0", ":0", refused("quartz")},
  };
  for (const auto& c : cases) {
    const TOutcome got = Choose(c.LythBackend, c.WaylandDisplay, c.Display);
    const std::string where = std::string("LYTH_BACKEND=") + (c.LythBackend ? c.LythBackend : "-") +
                              " WAYLAND_DISPLAY=" + (c.WaylandDisplay ? c.WaylandDisplay : "-") +
                              " DISPLAY=" + (c.Display ? c.Display : "-");
    EXPECT_EQ(got.Kind, c.Expected.Kind) << where;
    EXPECT_EQ(got.Error, c.Expected.Error) << where;
  }
  // The two-value form is the three-value one without WAYLAND_DISPLAY.
  if (withDisplay.Kind) {
    EXPECT_EQ(ChooseDesktopBackend(nullptr, ":0"), *withDisplay.Kind);
  }
}

TEST(DesktopBackendTest, MakesTheBackendsTheBuildHas) {
  EXPECT_NE(dynamic_cast<THeadlessBackend*>(CreateBackend(TBackendKind::Headless).get()), nullptr);
  if (!HasX11Backend()) {
    EXPECT_THROW(CreateBackend(TBackendKind::X11), EPlatformError);
  }
  if (!HasWaylandBackend()) {
    EXPECT_THROW(CreateBackend(TBackendKind::Wayland), EPlatformError);
  }
}

// The programs as a user starts them, with LYTH_BACKEND and DISPLAY as given and no display
// running: exit status 1 and one line naming what to set.
TEST(DesktopBackendTest, ProgramsSayWhatToSetWhenTheyCannotOpenAWindow) {
  const std::string demo = LYTH_DEMO_PROGRAM;
  const std::vector<std::string> watch = {LYTH_PREVIEW_PROGRAM, "--watch",
                                          std::string(LYTH_SOURCE_DIR) + "/demo/Main.lfm"};
  const std::string noDisplay =
      HasX11Backend() ? "cannot open X display \"\": set DISPLAY to a running X server"
      : HasWaylandBackend()
          ? "cannot connect to the Wayland compositor \"\": set WAYLAND_DISPLAY to a running "
            "compositor"
          : kNoX11;
  const struct {
    std::vector<std::string> Env;
    std::vector<std::string> Program;
    std::string Line;
  } cases[] = {
      {{}, {demo}, "Demo: " + noDisplay},
      {{}, watch, "lyth-preview: " + noDisplay},
      {{"LYTH_BACKEND="}, {demo}, "Demo: " + noDisplay},
      {{"LYTH_BACKEND=quartz"},
       {demo},
       "Demo: LYTH_BACKEND=quartz names no backend: it takes " + Names()},
      // A compositor named that is not running.
      {{"LYTH_BACKEND=" + std::string(HasWaylandBackend() ? "wayland" : "quartz"),
        "WAYLAND_DISPLAY=lyth-no-such-compositor", "XDG_RUNTIME_DIR=/tmp"},
       {demo},
       HasWaylandBackend()
           ? "Demo: cannot connect to the Wayland compositor "
             "\"lyth-no-such-compositor\": set WAYLAND_DISPLAY to a running compositor"
           : "Demo: LYTH_BACKEND=quartz names no backend: it takes " + Names()},
      {{"LYTH_BACKEND=" + std::string(HasWaylandBackend() ? "wayland" : "quartz"),
        "WAYLAND_DISPLAY=wayland-0", "XDG_RUNTIME_DIR="},
       {demo},
       HasWaylandBackend() ? "Demo: cannot connect to the Wayland compositor \"wayland-0\": "
                             "XDG_RUNTIME_DIR is not set"
                           : "Demo: LYTH_BACKEND=quartz names no backend: it takes " + Names()},
      // Asked for, the headless backend runs the window, which no one can use.
      {{"LYTH_BACKEND=headless"},
       {demo},
       "Demo: headless backend: the message loop has waited ten minutes of virtual time for input "
       "that nobody can send (queue the input, or a Terminate, before Run)"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {"/usr/bin/env", "-u", "DISPLAY",        "-u",
                                     "LYTH_BACKEND", "-u", "WAYLAND_DISPLAY"};
    argv.insert(argv.end(), c.Env.begin(), c.Env.end());
    argv.insert(argv.end(), c.Program.begin(), c.Program.end());
    const testing::TProgramResult r = testing::RunProgram(argv, ::testing::TempDir() + "err.txt");
    EXPECT_EQ(r.Status, 1) << c.Line;
    EXPECT_EQ(r.Err, c.Line + "\n");
  }
}

// The accessibility module is loaded only when the environment names a bus the bridge could find
// the accessibility bus through.
TEST(AtSpiModuleTest, LoadsWhenTheEnvironmentNamesABus) {
  struct TCase {
    const char* AtSpiBus;
    const char* SessionBus;
    bool Loads;
  };
  const TCase cases[] = {
      {nullptr, nullptr, false},
      {"", "", false},
      {"unix:path=/run/a11y", nullptr, true},
      {nullptr, "unix:path=/run/user/1000/bus", true},
      {"", "unix:path=/run/user/1000/bus", true},
      {"unix:path=/run/a11y", "unix:path=/run/user/1000/bus", true},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(AtSpiBusMayRun(c.AtSpiBus, c.SessionBus), c.Loads)
        << (c.AtSpiBus ? c.AtSpiBus : "(unset)") << " "
        << (c.SessionBus ? c.SessionBus : "(unset)");
}

// Beside the program first (the build tree), then the library folders (BackendModulePaths).
TEST(AtSpiModuleTest, IsLookedForWhereTheBackendModulesAre) {
  for (const std::string program : {"/opt/app/bin/program", ""}) {
    const std::vector<std::string> paths = AtSpiModulePaths(program);
    EXPECT_EQ(paths, BackendModulePaths(program, "liblyth-atspi.so")) << program;
    ASSERT_FALSE(paths.empty());
    for (const std::string& path : paths) EXPECT_TRUE(path.ends_with("/liblyth-atspi.so")) << path;
  }
  // A moved installation finds it in its own library folder.
  const std::vector<std::string> moved = AtSpiModulePaths("/opt/app/bin/program");
  EXPECT_TRUE(std::any_of(moved.begin(), moved.end(),
                          [](const std::string& p) { return p.starts_with("/opt/app/lib"); }));
}

// A missing module is no accessibility, silently: the bridge then does nothing and asks the loop
// for nothing.
TEST(AtSpiModuleTest, WithoutTheModuleDoesNothing) {
  TAtSpiModuleBridge bridge("program", {"/nonexistent/liblyth-atspi.so"});
  for (int round = 0; round < 3; ++round) {
    EXPECT_FALSE(bridge.Dispatch());
    EXPECT_FALSE(bridge.Loaded());
    EXPECT_EQ(bridge.WakeFd(), -1);
    EXPECT_EQ(bridge.WaitLimitMs(), -1);
  }
}

// Beside the program first (the build tree), then the library folder relative to the program's
// folder (a moved installation), then the configured library folder.
TEST(BackendModuleTest, IsLookedForBesideTheProgramThenInTheLibraryFolders) {
  const std::vector<std::string> paths =
      BackendModulePaths("/opt/app/bin/program", "liblyth-wayland.so");
  ASSERT_EQ(paths.size(), 3u);
  EXPECT_EQ(paths[0], "/opt/app/bin/liblyth-wayland.so");
  EXPECT_TRUE(paths[1].starts_with("/opt/app/lib")) << paths[1];
  EXPECT_TRUE(paths[1].ends_with("/lyth/liblyth-wayland.so")) << paths[1];
  EXPECT_EQ(paths[1].find(".."), std::string::npos) << paths[1];
  EXPECT_EQ(paths[2].substr(0, 1), "/");
  EXPECT_TRUE(paths[2].ends_with("/lyth/liblyth-wayland.so")) << paths[2];
  // A program whose path is unknown: only the configured folder.
  EXPECT_EQ(BackendModulePaths("", "liblyth-wayland.so"), std::vector<std::string>{paths[2]});
}

// Every way loading a module can fail ends in one line naming what is missing.
TEST(BackendModuleTest, EachFailureNamesWhatIsMissing) {
  auto failure = [](const TBackendModule& module, const std::vector<std::string>& paths) {
    try {
      LoadBackendModule(module, paths);
    } catch (const EPlatformError& e) {
      return std::string(e.what());
    }
    return std::string("(loaded)");
  };
  const std::string folder = ::testing::TempDir() + "lyth_backend_module";
  std::filesystem::create_directories(folder);
  const std::string garbage = folder + "/liblyth-wayland.so";
  std::ofstream(garbage) << "not a library\n";

  // In none of the folders.
  EXPECT_EQ(failure(WaylandModule(), {"/nonexistent/a/liblyth-wayland.so"}),
            "the Wayland backend is not installed: no liblyth-wayland.so in /nonexistent/a");
  EXPECT_EQ(failure(WaylandModule(),
                    {"/nonexistent/a/liblyth-wayland.so", "/nonexistent/b/liblyth-wayland.so",
                     "/nonexistent/c/liblyth-wayland.so"}),
            "the Wayland backend is not installed: no liblyth-wayland.so in /nonexistent/a, "
            "/nonexistent/b or /nonexistent/c");
  // A file the dynamic loader refuses: its reason, after the path. The first file found is the
  // one loaded (a broken module is not passed over for another).
  EXPECT_EQ(
      failure(WaylandModule(), {"/nonexistent/a/liblyth-wayland.so", garbage}),
      "cannot load the Wayland backend from " + garbage + ": " + garbage + ": file too short");
#ifdef LYTH_WAYLAND_MODULE
  // A library without the entry point.
  const TBackendModule other = {"liblyth-wayland.so", "lyth_wayland_backend_0",
                                "the Wayland backend"};
  EXPECT_EQ(failure(other, {LYTH_WAYLAND_MODULE}),
            "cannot load the Wayland backend from " LYTH_WAYLAND_MODULE
            ": it has no entry point lyth_wayland_backend_0 (a module of another version of the "
            "pack)");
  // The module loads, and what the backend raises comes through as it was raised.
  const char* old = std::getenv("WAYLAND_DISPLAY");
  const std::string saved = old ? old : "";
  setenv("WAYLAND_DISPLAY", "/nonexistent/lyth-no-such-compositor", 1);
  EXPECT_EQ(failure(WaylandModule(), {garbage + "-not-there", LYTH_WAYLAND_MODULE}),
            "cannot connect to the Wayland compositor \"/nonexistent/lyth-no-such-compositor\": "
            "set WAYLAND_DISPLAY to a running compositor");
  if (old)
    setenv("WAYLAND_DISPLAY", saved.c_str(), 1);
  else
    unsetenv("WAYLAND_DISPLAY");
#endif
  std::filesystem::remove_all(folder);
}

// The backend is made on a thread of its own while the constructor returns at once; every call
// then waits for it and goes to it.
TEST(OpeningBackendTest, OpensOnAThreadOfItsOwnAndPassesEveryCallOn) {
  std::promise<void> go;
  std::shared_future<void> released = go.get_future().share();
  std::thread::id openedOn;
  THeadlessBackend* made = nullptr;
  TOpeningBackend backend([&] {
    released.wait();  // the constructor has returned before the backend is made
    openedOn = std::this_thread::get_id();
    auto headless = std::make_unique<THeadlessBackend>();
    headless->SetPixelsPerInch(120);
    headless->SetDoubleClickTime(333);
    headless->SetDoubleClickDistance(7);
    made = headless.get();
    return std::unique_ptr<TBackend>(std::move(headless));
  });
  ASSERT_TRUE(backend.OpenedOnAThread());
  TScreenDevice& screen = backend.Screen();  // there before the backend is
  go.set_value();
  EXPECT_EQ(&backend.Opened(), made);
  EXPECT_NE(openedOn, std::this_thread::get_id());
  EXPECT_EQ(backend.PixelsPerInch(), 120);
  EXPECT_EQ(backend.DoubleClickTime(), 333);
  EXPECT_EQ(backend.DoubleClickDistance(), 7);
  EXPECT_EQ(backend.NowMs(), made->NowMs());
  EXPECT_EQ(backend.PlacesWindows(), made->PlacesWindows());
  EXPECT_EQ(backend.ReadsScreen(), made->ReadsScreen());
  EXPECT_EQ(backend.GrabsPointer(), made->GrabsPointer());
  EXPECT_EQ(backend.ComposesTranslucency(), made->ComposesTranslucency());
  EXPECT_EQ(backend.Broken(), made->Broken());
  EXPECT_EQ(screen.Size(), made->Screen().Size());
  // Written through the screen passed on, read back from the backend's own.
  std::vector<std::uint8_t> pixel = {1, 2, 3}, back(3);
  screen.Write({5, 6, 6, 7}, {pixel.data(), 1, 1, 3, 3});
  made->Screen().Read({5, 6, 6, 7}, {back.data(), 1, 1, 3, 3});
  EXPECT_EQ(back, pixel);
  EXPECT_EQ(backend.CursorPos(), made->CursorPos());
}

// What the opening raised comes with every call, as it was raised; the backend still goes
// quietly.
TEST(OpeningBackendTest, EveryCallRaisesWhatTheOpeningRaised) {
  auto failing = std::make_unique<TOpeningBackend>([]() -> std::unique_ptr<TBackend> {
    throw EPlatformError("cannot open X display \":99\": set DISPLAY to a running X server");
  });
  for (int i = 0; i < 2; ++i) {
    try {
      failing->PixelsPerInch();
      ADD_FAILURE() << "no error";
    } catch (const EPlatformError& e) {
      EXPECT_STREQ(e.what(), "cannot open X display \":99\": set DISPLAY to a running X server");
    }
  }
  EXPECT_THROW(failing->Screen().Size(), EPlatformError);
  EXPECT_THROW(failing->DispatchEvents(0), EPlatformError);
  failing.reset();
  // Dropped before anyone asked: the thread is waited for.
  auto unasked = std::make_unique<TOpeningBackend>(
      []() -> std::unique_ptr<TBackend> { throw EPlatformError("unasked"); });
  unasked.reset();
}

}  // namespace
}  // namespace lyth
