// Fuzz target: any bytes given to the BMP reader either load or raise EInvalidGraphic.
#include <cstddef>
#include <cstdint>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/graphics/Graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
  lyth::TBitmap bitmap;
  try {
    bitmap.LoadFromBytes(Data, Size, "fuzz.bmp");
    bitmap.SetPixelFormat(lyth::pf24bit);
    (void)bitmap.SaveToBytes();
  } catch (const lyth::EInvalidGraphic&) {
  }
  return 0;
}
