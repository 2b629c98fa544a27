#include "platform/base/Platform.h"

namespace lyth {

TPlatform& TPlatform::Instance() {
  // Made at the first use (also while other objects are made at start-up), destroyed after every
  // static object made later.
  static TPlatform platform;
  return platform;
}

}  // namespace lyth
