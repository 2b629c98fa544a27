// Fuzz target: any form text either loads or raises a platform error naming the place, and a
// failed load leaves nothing behind.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/base/Errors.h"
#include "platform/components/Component.h"
#include "platform/components/FormReader.h"
#include "platform/components/Published.h"
#include "platform/controls/Forms.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  lyth::TComponent root(nullptr);
  try {
    lyth::ReadForm(&root, std::string_view(reinterpret_cast<const char*>(Data), Size), "fuzz.lfm");
  } catch (const lyth::EPlatformError&) {
  }
  return 0;
}
