// What the accessibility bridge costs a start without an accessibility bus: the demo's form
// loaded and painted until its window's first present on the headless backend, with and without the
// desktop's look for the bus before it (InstallDesktopAccessibility), in the same run and
// interleaved; and the start of the look alone (it goes on, without blocking, while the program
// runs). scripts/bench.sh runs it twice: without a session bus (nothing is looked up) and under
// dbus-run-session, a session bus without the accessibility bus (one look-up).
#include <benchmark/benchmark.h>

#include <memory>

#include "demo/Main.h"
#include "lyth/platform/desktop/DesktopBackend.h"
#include "lyth/platform/framework/Application.h"
#include "lyth/platform/headless/HeadlessBackend.h"

namespace lyth {
namespace {

// Up to the first present of the main form's window: the first frame a user sees.
void Start(bool LookForTheBus) {
  auto owned = std::make_unique<THeadlessBackend>();
  THeadlessBackend& headless = *owned;
  SetBackend(std::move(owned));
  if (LookForTheBus) InstallDesktopAccessibility();
  Application->Initialize();
  RegisterMainForm();
  Application->CreateForm(MainForm);
  MainForm->Show();
  while (headless.PresentCount(MainForm->NativeWindow()) == 0) Application->HandlePending();
}

// The rest of the start (the look for the bus among it), then the end.
void Stop() {
  Application->RunUntilIdle();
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
