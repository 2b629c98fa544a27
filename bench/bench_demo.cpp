// The whole demo on the headless backend, in units of one memcpy of the window's 375 x 344
// surface measured in the same process: loading the main form (every component, every caption
// rebuild it triggers) with its first full paint, a full repaint of the finished window, and the
// PNG snapshot. Peak RSS comes from the running program: Demo --snapshot started as a child.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo/Main.h"
#include "lyth/controls/LythButton.h"
#include "lyth/controls/LythPanel.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/headless/HeadlessBackend.h"

namespace lyth {
namespace {

constexpr int kWidth = 375, kHeight = 344;

// The application with the main form loaded and painted; torn down when it goes.
struct TDemo {
  THeadlessBackend* Headless = nullptr;
  TDemo() {
    auto owned = std::make_unique<THeadlessBackend>();
    Headless = owned.get();
    SetBackend(std::move(owned));
    Application->Initialize();
  }
  void Load() {
    RegisterMainForm();
    Application->CreateForm(MainForm);
    MainForm->Show();
    Application->RunUntilIdle();
  }
  ~TDemo() {
    Application->Reset();
    SetBackend(nullptr);
    MainForm = nullptr;
  }
};

// Loading the form and painting it the first time. The first iteration of the process is the
// cold one (fonts matched and glyphs rendered for the first time); it is reported separately.
void BM_FormLoadFirstPaint(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto demo = std::make_unique<TDemo>();
    state.ResumeTiming();
    demo->Load();
    state.PauseTiming();
    demo.reset();
    state.ResumeTiming();
  }
}

// The cold load: each in a fresh child process forked before this process has loaded anything
// (fonts not yet matched, fontconfig not yet configured, no glyph rendered). Median of Runs, in
// microseconds; -1 when no child reported.
double ColdLoadMedianUs(int Runs, std::vector<double>& All) {
  for (int i = 0; i < Runs; ++i) {
    int fds[2];
    if (pipe(fds) != 0) break;
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      double us = -1;
      {
        TDemo demo;
        const auto start = std::chrono::steady_clock::now();
        demo.Load();
        us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                 .count();
      }
      if (write(fds[1], &us, sizeof us) != ssize_t(sizeof us)) _exit(1);
      _exit(0);
    }
    close(fds[1]);
    double us = -1;
    if (pid > 0 && read(fds[0], &us, sizeof us) == ssize_t(sizeof us) && us > 0) All.push_back(us);
    close(fds[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
  }
  if (All.empty()) return -1;
  std::vector<double> sorted = All;
  std::sort(sorted.begin(), sorted.end());
  return sorted[sorted.size() / 2];
}

// Every pixel of a view, row after row.
std::vector<Byte> Pixels(const TPixelView& View) {
  std::vector<Byte> bytes;
  for (int y = 0; y < View.Height; ++y)
    bytes.insert(bytes.end(), View.Row(y), View.Row(y) + std::size_t(View.Width) * View.PixelBytes);
  return bytes;
}

void Poison(const TPixelView& View) {
  for (int y = 0; y < View.Height; ++y)
    std::memset(View.Row(y), 0x5A, std::size_t(View.Width) * View.PixelBytes);
}

// The repaint that is timed: the form and the panel, so that the panel copies its face and every
// control on it paints again.
[[gnu::noinline]] void RepaintEverything() {
  MainForm->Invalidate();
  MainForm->LythPanel1->Invalidate();
  Application->RunUntilIdle();
}

// Checks that RepaintEverything runs every control's Paint. The form's and the panel's surfaces
// are overwritten first; after the repaint the window must equal its first frame byte for byte,
// and each visible control's rectangle on the panel must differ from the bare face beneath it
// (every control of the demo draws pixels of its own), which it cannot unless its Paint ran after
// the panel's. Empty when all holds, else what did not.
std::string EveryControlPainted(const std::vector<Byte>& FirstFrame) {
  TLythPanel* panel = MainForm->LythPanel1;
  Poison(MainForm->Surface());
  Poison(panel->Surface());
  RepaintEverything();
  if (Pixels(MainForm->Surface()) != FirstFrame) return "the window differs from its first frame";
  const TPixelView surface = panel->Surface();
  const TBitmap* face = panel->Buffer();
  if (surface.Width != face->Width() || surface.Height != face->Height())
    return "the panel's surface is not the size of its face";
  int painted = 0;
  for (int i = 0; i < panel->ControlCount(); ++i) {
    TControl* control = panel->Controls(i);
    if (!control->Visible()) continue;
    const TRect r = control->BoundsRect();
    bool differs = false;
    for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, surface.Height) && !differs; ++y)
      for (int x = std::max(r.Left, 0); x < std::min(r.Right, surface.Width) && !differs; ++x)
        differs = std::memcmp(surface.At(x, y), face->ScanLine(y) + 3 * x, 3) != 0;
    if (!differs) return "nothing of " + control->Name() + " was drawn over the face";
    ++painted;
  }
  if (painted != 18) return "expected 18 controls, found " + std::to_string(painted);
  return std::string();
}

void BM_FullRepaint(benchmark::State& state) {
  TDemo demo;
  demo.Load();
  const std::vector<Byte> firstFrame = Pixels(MainForm->Surface());
  if (const std::string error = EveryControlPainted(firstFrame); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) RepaintEverything();
  if (const std::string error = EveryControlPainted(firstFrame); !error.empty())
    state.SkipWithError(error.c_str());
}

// A hint balloon shown over the default button and hidden again: the pointer rests on the
// button until the balloon is up, then leaves the window, which repaints beneath it.
void BM_HoverRepaint(benchmark::State& state) {
  TDemo demo;
  demo.Load();
  TControl* button = MainForm->LythButton1;
  const TPoint at = button->ClientToScreen({button->Width() / 2, button->Height() / 2});
  const auto hover = [&] {
    demo.Headless->MoveMouse(at.X, at.Y);
    Application->RunUntilIdle();
    demo.Headless->StepClock(Application->HintPause() + 1);
    Application->RunUntilIdle();
    const bool shown = Application->HintWindow() && Application->HintWindow()->Visible();
    demo.Headless->MoveMouse(0, 0);
    Application->RunUntilIdle();
    return shown && !Application->HintWindow()->Visible();
  };
  if (!hover()) {
    state.SkipWithError("no balloon shown and hidden");
    return;
  }
  for (auto _ : state) hover();
}

void BM_Snapshot(benchmark::State& state) {
  TDemo demo;
  demo.Load();
  const std::string file = "/tmp/lyth-bench-snapshot-" + std::to_string(getpid()) + ".png";
  for (auto _ : state) demo.Headless->SnapshotWindow(MainForm->NativeWindow(), file);
  std::remove(file.c_str());
}

void BM_MemcpySurface(benchmark::State& state) {
  std::vector<Byte> from(std::size_t(kWidth) * kHeight * 3, 7), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::ClobberMemory();
  }
}

// The three copies of the whole surface a full repaint made while each window painted into a
// surface of its own and the backend kept a copy of what it showed (the panel's face into its
// surface, the panel's surface into the form's, the form's into what the backend shows), between
// four buffers of the surface's size; of them the repaint now makes the first only.
void BM_RepaintCopies(benchmark::State& state) {
  const std::size_t bytes = std::size_t(kWidth) * kHeight * 3;
  std::vector<Byte> face(bytes, 7), panel(bytes), form(bytes), shown(bytes);
  for (auto _ : state) {
    std::memcpy(panel.data(), face.data(), bytes);
    std::memcpy(form.data(), panel.data(), bytes);
    std::memcpy(shown.data(), form.data(), bytes);
    benchmark::ClobberMemory();
  }
}

// Peak resident set of a child, read from /proc while it runs; -1 when it cannot be read.
long PeakRssKb(pid_t pid) {
  std::FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!f) return -1;
  long kb = -1;
  char line[256];
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
  std::fclose(f);
  return kb;
}

// The running window: Demo on $DISPLAY, left for a second to show itself and settle, then ended.
long WindowPeakRssKb() {
  const pid_t pid = fork();
  if (pid == 0) {
    execl(LYTH_DEMO_PATH, LYTH_DEMO_PATH, static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid < 0) return -1;
  long kb = -1;
  for (int i = 0; i < 10; ++i) {
    usleep(100000);
    const long now = PeakRssKb(pid);
    if (now < 0) break;
    kb = now;
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  return kb;
}

// Demo --snapshot as a child process: its peak resident set (the headless screens included).
long SnapshotPeakRssKb() {
  const std::string file = "/tmp/lyth-bench-rss-" + std::to_string(getpid()) + ".png";
  const pid_t pid = fork();
  if (pid == 0) {
    execl(LYTH_DEMO_PATH, LYTH_DEMO_PATH, "--snapshot", file.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    return -1;
  std::remove(file.c_str());
  return usage.ru_maxrss;
}

BENCHMARK(BM_FormLoadFirstPaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HoverRepaint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpySurface)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintCopies)->Unit(benchmark::kMicrosecond);

// The console report, then each figure in memcpy units.
class TUnitsReporter : public benchmark::ConsoleReporter {
 public:
  explicit TUnitsReporter(double ColdUs) { times_["BM_FormLoadFirstPaintCold"] = ColdUs; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      const std::string name = run.run_name.function_name;
      if (median || medians_.count(name) == 0) times_[name] = run.GetAdjustedRealTime();
      if (median) medians_[name] = true;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto unit = times_.find("BM_MemcpySurface");
    if (unit == times_.end()) return;
    const auto floor = times_.find("BM_RepaintCopies"), full = times_.find("BM_FullRepaint");
    if (floor != times_.end() && full != times_.end() && floor->second > 0)
      std::printf("\nFull repaint / its three surface copies: %.2f x\n",
                  full->second / floor->second);
    std::printf("\nIn units of one memcpy of the 375 x 344 surface (%.2f us):\n", unit->second);
    for (const char* name : {"BM_FormLoadFirstPaintCold", "BM_FormLoadFirstPaint", "BM_FullRepaint",
                             "BM_HoverRepaint", "BM_Snapshot", "BM_RepaintCopies"}) {
      const auto t = times_.find(name);
      if (t != times_.end() && t->second > 0)
        std::printf("  %-22s %9.1f units  %9.0f us\n", name + 3, t->second / unit->second,
                    t->second);
    }
  }

 private:
  std::map<std::string, double> times_;
  std::map<std::string, bool> medians_;
};

}  // namespace
}  // namespace lyth

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Before anything else in this process touches the platform: the cold loads fork from here.
  std::vector<double> cold;
  const double coldUs = lyth::ColdLoadMedianUs(9, cold);
  std::printf("Cold form load + first paint, %zu fresh processes:", cold.size());
  for (double us : cold) std::printf(" %.0f", us);
  std::printf(" us\n");
  lyth::TUnitsReporter reporter(coldUs);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  if (std::getenv("DISPLAY")) {
    const long window = lyth::WindowPeakRssKb();
    if (window > 0)
      std::printf("\nPeak RSS of the running window (Demo): %.1f MB\n", window / 1024.0);
  } else {
    std::printf("\nNo DISPLAY: the running window's RSS is not measured\n");
  }
  const long snapshot = lyth::SnapshotPeakRssKb();
  if (snapshot > 0) std::printf("Peak RSS of Demo --snapshot: %.1f MB\n", snapshot / 1024.0);
  return 0;
}
