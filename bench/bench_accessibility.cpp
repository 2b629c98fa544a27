// What the accessibility bridge costs a start without an accessibility bus: the demo's form
// loaded and painted the first time on the headless backend, with and without the desktop's look
// for the bus before it (InstallDesktopAccessibility), in the same run and interleaved; and the
// look alone. scripts/bench.sh runs it twice: without a session bus (nothing is looked up) and
// under dbus-run-session, a session bus without the accessibility bus (one look-up).
#include <benchmark/benchmark.h>

#include <memory>

#include "demo/Main.h"
#include "lyth/platform/desktop/DesktopBackend.h"
#include "lyth/platform/framework/Application.h"
#include "lyth/platform/headless/HeadlessBackend.h"

namespace lyth {
namespace {

void Start(bool LookForTheBus) {
  SetBackend(std::make_unique<THeadlessBackend>());
  if (LookForTheBus) InstallDesktopAccessibility();
  Application->Initialize();
  RegisterMainForm();
  Application->CreateForm(MainForm);
  MainForm->Show();
  Application->RunUntilIdle();
}

void Stop() {
  Application->Reset();
  SetBackend(nullptr);
  MainForm = nullptr;
}

void BM_FirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    Start(false);
    state.PauseTiming();
    Stop();
    state.ResumeTiming();
  }
}

void BM_FirstFrameLookingForTheBus(benchmark::State& state) {
  for (auto _ : state) {
    Start(true);
    state.PauseTiming();
    if (Application->AccessibilityBridge()) state.SkipWithError("an accessibility bus runs");
    Stop();
    state.ResumeTiming();
  }
}

void BM_LookForTheBus(benchmark::State& state) {
  for (auto _ : state) {
    InstallDesktopAccessibility();
    state.PauseTiming();
    Application->SetAccessibilityBridge(nullptr);
    state.ResumeTiming();
  }
}

BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FirstFrameLookingForTheBus)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookForTheBus)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace lyth

BENCHMARK_MAIN();
