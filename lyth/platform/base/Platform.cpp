#include "lyth/platform/base/Platform.h"

#include <cstdlib>
#include <initializer_list>

namespace lyth {

TPlatform& TPlatform::Instance() {
  // Made at the first use (also while other objects are made at start-up). Its destructor is
  // the last resort: TearDownAtExit's handler has freed the parts before.
  static TPlatform platform;
  return platform;
}

void TPlatform::TearDown() {
  // The reverse of the declaration order.
  for (TPart* part : {&Application, &Mouse, &Screen, &HintWindowClass, &Backend, &ClassRegistry,
                      &Resources, &ScreenDevice, &FontEngine})
    part->Free();
}

void TPlatform::TearDownAtExit() {
  // Instance() makes the platform first, so that it outlives the handler.
  TPlatform& platform = Instance();
  if (platform.tearDownAtExit_) return;
  platform.tearDownAtExit_ = std::atexit([] { Instance().TearDown(); }) == 0;
}

}  // namespace lyth
