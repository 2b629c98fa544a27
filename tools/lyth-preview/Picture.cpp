#include "tools/lyth-preview/Picture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Limits.h"
#include "lyth/platform/graphics/Png.h"

namespace lyth::preview {

TPicture::TPicture(const TPixelView& View) : width_(View.Width), height_(View.Height) {
  pixels_.resize(std::size_t(width_) * std::size_t(height_) * 3);
  std::uint8_t* out = pixels_.data();
  for (int y = 0; y < height_; ++y)
    for (int x = 0; x < width_; ++x, out += 3) std::memcpy(out, View.At(x, y), 3);
}

TPicture::TPicture(const std::vector<std::uint8_t>& Screen, int ScreenWidth, int ScreenHeight,
                   const TRect& Area) {
  const int left = std::max(Area.Left, 0), top = std::max(Area.Top, 0);
  const int right = std::min(Area.Right, ScreenWidth), bottom = std::min(Area.Bottom, ScreenHeight);
  if (right <= left || bottom <= top) return;
  width_ = right - left;
  height_ = bottom - top;
  pixels_.resize(std::size_t(width_) * std::size_t(height_) * 3);
  for (int y = 0; y < height_; ++y)
    std::memcpy(&pixels_[std::size_t(y) * std::size_t(width_) * 3],
                &Screen[(std::size_t(top + y) * std::size_t(ScreenWidth) + std::size_t(left)) * 3],
                std::size_t(width_) * 3);
}

TPicture TPicture::Zoomed(int N) const {
  if (N == 1) return *this;
  const std::size_t w = std::size_t(width_) * std::size_t(N);
  const std::size_t h = std::size_t(height_) * std::size_t(N);
  if (w * h * 3 > kMaxBitmapBytes)
    throw EInvalidGraphic("bitmap too large (" + std::to_string(w) + " x " + std::to_string(h) +
                          ")");
  TPicture z;
  z.width_ = int(w);
  z.height_ = int(h);
  z.pixels_.resize(w * h * 3);
  for (int y = 0; y < height_; ++y) {
    std::uint8_t* row = &z.pixels_[std::size_t(y) * std::size_t(N) * w * 3];
    std::uint8_t* out = row;
    const std::uint8_t* in = &pixels_[std::size_t(y) * std::size_t(width_) * 3];
    for (int x = 0; x < width_; ++x, in += 3)
      for (int k = 0; k < N; ++k, out += 3) std::memcpy(out, in, 3);
    for (int k = 1; k < N; ++k) std::memcpy(row + std::size_t(k) * w * 3, row, w * 3);
  }
  return z;
}

TPixelView TPicture::View() const {
  // SavePng only reads through the view.
  return {const_cast<std::uint8_t*>(pixels_.data()), width_, height_, std::ptrdiff_t(width_) * 3,
          3};
}

void TPicture::Save(const std::string& FileName) const {
  SavePng(View(), FileName);
}

}  // namespace lyth::preview
