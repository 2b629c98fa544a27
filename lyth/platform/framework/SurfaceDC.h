// Device contexts over a window's surface (internal to the control framework).
#pragma once

#include <climits>

#include "lyth/platform/framework/WinControl.h"
#include "lyth/platform/graphics/Gdi.h"

namespace lyth {

// Draws on a window's surface. The clip is in device (surface) pixels; drawing outside a paint
// is shown at once through the window's SurfaceChanged.
class TWindowDC : public TDeviceContext {
 public:
  explicit TWindowDC(TWinControl* Window) : window_(Window) {}

  void SetWindow(TWinControl* Window) { window_ = Window; }
  TWinControl* Window() const { return window_; }
  void SetClip(const TRect& Clip) { clip_ = Clip; }
  void ClearClip() { clip_ = {INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2}; }

  TSize Extent() override {
    if (!window_) return {0, 0};
    TPixelView v = window_->Surface();
    return {v.Width, v.Height};
  }
  TPixelView Surface() override { return window_ ? window_->Surface() : TPixelView{}; }
  TRect ClipRect() override {
    TSize e = Extent();
    return IntersectRect(clip_, {0, 0, e.cx, e.cy});
  }
  void Changed(const TRect& Area) override {
    if (window_) window_->SurfaceChanged(Area);
  }

 private:
  TWinControl* window_;
  TRect clip_{INT_MIN / 2, INT_MIN / 2, INT_MAX / 2, INT_MAX / 2};
};

class TControlDC : public TWindowDC {
 public:
  using TWindowDC::TWindowDC;
};

}  // namespace lyth
