// What the end-to-end tests share: the program under test, waiting for what a server shows, an
// Xvfb of their own, and the headless renderings of the demo's window they compare with.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lyth/platform/graphics/Png.h"
#include "tests/support/ChildProcess.h"

namespace lyth::testing::e2e {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using TPixels = std::vector<std::uint8_t>;  // red-green-blue triples, row after row

// The demo's window: its client size.
constexpr int kWidth = 375, kHeight = 344;
// Limits for things that take milliseconds when all is well.
constexpr milliseconds kPatience{5000};
// A program's start (a sanitized build on a busy machine takes seconds).
constexpr milliseconds kStartPatience{30000};

// True once Done holds, false if it still does not after Limit.
inline bool WaitFor(const std::function<bool()>& Done, milliseconds Limit = kPatience) {
  const auto end = Clock::now() + Limit;
  for (;;) {
    if (Done()) return true;
    if (Clock::now() >= end) return false;
    std::this_thread::sleep_for(milliseconds(10));
  }
}

// The program under test: the build's Demo, or another one named by LYTH_E2E_DEMO (a release
// build, or one changed to see a test fail).
inline std::string DemoProgram() {
  const char* other = std::getenv("LYTH_E2E_DEMO");
  return other && *other ? other : LYTH_DEMO_PROGRAM;
}

// Waits for a program rendering the demo's window into File, then reads the picture and removes
// the file: "" when it exited with status 0 and the picture has the window's size, else what
// failed.
inline std::string TakePicture(TChildProgram& Program, const std::string& File, const char* What,
                               TPixels& Pixels) {
  const std::optional<int> done = Program.WaitFor(kStartPatience);
  if (!done || !WIFEXITED(*done) || WEXITSTATUS(*done) != 0) return std::string(What) + " failed";
  int w = 0, h = 0;
  Pixels = LoadPngRgb(File, w, h);
  std::remove(File.c_str());
  if (w != kWidth || h != kHeight)
    return std::string(What) + " gave " + std::to_string(w) + " x " + std::to_string(h);
  return "";
}

// Starts an Xvfb of one screen of Width x Height on a display number it picks itself; gives the
// display's name (":N"), or "" when it did not come up.
inline std::string StartXvfb(TChildProgram& Server, int Width, int Height) {
  const std::string xvfb = FindProgram("Xvfb");
  if (xvfb.empty()) return "";
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return "";
  // -displayfd: the server picks a free display number and writes it once it takes clients.
  const std::string screen = std::to_string(Width) + "x" + std::to_string(Height) + "x24";
  TChildSetup setup;
  setup.PassFd = fds[1];
  setup.Output = "/dev/null";
  const bool started = Server.Start(
      {xvfb, "-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, setup);
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (started && poll(&p, 1, 20000) > 0) {
    char c = 0;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  return number.empty() ? "" : ":" + number;
}

}  // namespace lyth::testing::e2e
