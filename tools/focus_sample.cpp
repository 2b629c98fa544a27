// Renders the demo window driven by the keyboard alone, for the README's pictures: Tab to the
// check box, Space on it, then Tab to the radio group and Up, so that "75% Opacity" is checked
// and focused and shows its focus cue.
//
//   focus_sample OUT.png
#include <cstdio>
#include <memory>

#include "demo/Main.h"
#include "lyth/platform/backend/Keys.h"
#include "lyth/platform/headless/HeadlessBackend.h"

using namespace lyth;

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: focus_sample OUT.png\n");
    return 2;
  }
  try {
    auto owned = std::make_unique<THeadlessBackend>();
    THeadlessBackend& headless = *owned;
    SetBackend(std::move(owned));
    Application->Initialize();
    Application->CreateForm(MainForm);
    MainForm->Show();
    Application->RunUntilIdle();
    for (Word key : {VK_TAB, VK_TAB, VK_TAB, VK_SPACE, VK_TAB, VK_UP}) headless.TypeKey(key);
    Application->RunUntilIdle();
    headless.SnapshotWindow(MainForm->NativeWindow(), argv[1]);
    return 0;
  } catch (const EPlatformError& e) {
    std::fprintf(stderr, "focus_sample: %s\n", e.what());
    return 1;
  }
}
