// The picture lyth-preview writes: pixels copied out of a window or the screen, cut to a
// rectangle, scaled up without smoothing, saved as PNG.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lyth/platform/base/PixelView.h"
#include "lyth/platform/base/Types.h"

namespace lyth::preview {

class TPicture {
 public:
  TPicture() = default;
  // A copy of the view's pixels.
  explicit TPicture(const TPixelView& View);
  // The part of Area inside a screen of blue-green-red triples (THeadlessBackend::CaptureScreen).
  TPicture(const std::vector<std::uint8_t>& Screen, int ScreenWidth, int ScreenHeight,
           const TRect& Area);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Blue, green and red of every pixel, row after row.
  const std::vector<std::uint8_t>& Pixels() const { return pixels_; }

  // Each pixel as an N x N block. Raises EInvalidGraphic when the result would exceed the
  // platform's picture size limit.
  TPicture Zoomed(int N) const;
  // Raises EPlatformError naming the file when it cannot be written (SavePng).
  void Save(const std::string& FileName) const;

 private:
  TPixelView View() const;

  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> pixels_;
};

}  // namespace lyth::preview
