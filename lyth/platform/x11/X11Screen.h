// The screen device of the X11 backend: what a user sees on the X server's screen.
#pragma once

#include "lyth/platform/base/PixelView.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/graphics/Gdi.h"

namespace lyth::x11 {

class TX11BackendImpl;

class TX11Screen final : public TScreenDevice {
 public:
  explicit TX11Screen(TX11BackendImpl& backend) : backend_(backend) {}
  TSize Size() override;
  void Read(const TRect& area, const TPixelView& dst) override;
  // The real screen is not ours to write on: drawing on the screen context changes nothing.
  void Write(const TRect&, const TPixelView&) override {}

 private:
  TX11BackendImpl& backend_;
};

}  // namespace lyth::x11
