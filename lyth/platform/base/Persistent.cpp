/*
 * The base Assign copies nothing and always throws, so a class supports assignment only by
 * overriding it.
 */
#include "lyth/platform/base/Persistent.h"

#include "lyth/platform/base/Errors.h"

namespace lyth {

void TPersistent::Assign(const TPersistent* Source) {
  throw EPlatformError(Source ? "cannot assign this object to an object of another class"
                              : "cannot assign nothing to an object");
}

}  // namespace lyth
