#include "tools/lyth-preview/Picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "lyth/platform/graphics/Bitmap.h"
#include "lyth/platform/graphics/Png.h"

namespace lyth::preview {

TPixelView CutView(const TPixelView& View, const TRect& Area) {
  const int left = std::max(Area.Left, 0), top = std::max(Area.Top, 0);
  const int right = std::min(Area.Right, View.Width), bottom = std::min(Area.Bottom, View.Height);
  if (!View.Valid() || right <= left || bottom <= top) return {nullptr, 0, 0, 0, View.PixelBytes};
  return {View.At(left, top), right - left, bottom - top, View.Stride, View.PixelBytes};
}

void SavePicture(const TPixelView& View, int Zoom, const std::string& FileName) {
  if (Zoom <= 1) {
    SavePng(View, FileName);
    return;
  }
  // A side of a view is at most 32767 pixels and a zoom at most 64 times: the product fits.
  const int w = View.Width * Zoom, h = View.Height * Zoom;
  TBitmap zoomed;
  zoomed.SetPixelFormat(pf24bit);
  zoomed.Allocate(w, h);  // the picture size limit and the pixel budget are checked here
  const TPixelView out = zoomed.Pixels();
  const std::size_t rowBytes = std::size_t(w) * 3;
  for (int y = 0; y < View.Height; ++y) {
    std::uint8_t* row = out.Row(y * Zoom);
    std::uint8_t* to = row;
    for (int x = 0; x < View.Width; ++x)
      for (int k = 0; k < Zoom; ++k, to += 3) std::memcpy(to, View.At(x, y), 3);
    for (int k = 1; k < Zoom; ++k) std::memcpy(out.Row(y * Zoom + k), row, rowBytes);
  }
  SavePng(out, FileName);
}

}  // namespace lyth::preview
