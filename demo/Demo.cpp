// The demo program: one borderless window with the translucent components.
//
//   Demo                      opens the window on the desktop (LYTH_BACKEND, else $DISPLAY)
//   Demo --snapshot FILE.png  renders the window headlessly into a PNG and exits
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "demo/Main.h"
#include "lyth/platform/desktop/DesktopBackend.h"
#include "lyth/platform/headless/HeadlessBackend.h"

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

int Run() {
  // The window system is connected to while the form is read.
  SetBackend(CreateDesktopBackend(TBackendOpening::Meanwhile));
  Application->Initialize();
  Application->CreateForm(MainForm);
  Application->Run();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // The name the program was started by: Demo in the build, lyth-demo where it is installed.
  const char* slash = argc > 0 ? std::strrchr(argv[0], '/') : nullptr;
  const char* name = slash ? slash + 1 : (argc > 0 && argv[0][0] ? argv[0] : "Demo");
  try {
    if (argc == 3 && std::strcmp(argv[1], "--snapshot") == 0) return Snapshot(argv[2]);
    if (argc != 1) {
      std::fprintf(stderr, "usage: %s [--snapshot FILE.png]\n", name);
      return 2;
    }
    return Run();
  } catch (const EPlatformError& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return 1;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "%s: out of memory\n", name);
    return 1;
  }
}
