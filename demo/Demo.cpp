// The demo program: one borderless window with the translucent components.
//
//   Demo                      opens the window on $DISPLAY
//   Demo --snapshot FILE.png  renders the window headlessly into a PNG and exits
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "demo/Main.h"
#include "platform/headless/HeadlessBackend.h"
#if LYTH_HAVE_X11
#ifdef LYTH_HAVE_X11
#include "platform/x11/X11Backend.h"
#endif
#endif

using namespace lyth;

namespace {

int Snapshot(const std::string& File) {
  auto owned = std::make_unique<THeadlessBackend>();
  THeadlessBackend& headless = *owned;
  SetBackend(std::move(owned));
  Application->Initialize();
  Application->CreateForm(MainForm);
  MainForm->Show();
  Application->RunUntilIdle();
  headless.SnapshotWindow(MainForm->NativeWindow(), File);
  return 0;
}

#if LYTH_HAVE_X11
int Run() {
#ifdef LYTH_HAVE_X11
  SetBackend(CreateX11Backend());
#else
  throw EPlatformError("built without X11: only --snapshot FILE.png is available");
#endif
  Application->Initialize();
  Application->CreateForm(MainForm);
  Application->Run();
  return 0;
}
#else
int Run() {
  throw EPlatformError("built without a window system (LYTH_X11=OFF): only --snapshot works");
}
#endif

}  // namespace

int main(int argc, char** argv) {
  try {
    if (argc == 3 && std::strcmp(argv[1], "--snapshot") == 0) return Snapshot(argv[2]);
    if (argc != 1) {
      std::fprintf(stderr, "usage: Demo [--snapshot FILE.png]\n");
      return 2;
    }
    return Run();
  } catch (const EPlatformError& e) {
    std::fprintf(stderr, "Demo: %s\n", e.what());
    return 1;
  }
}
