/// @file
/// Unit LythSizes: the part of a canvas a paint can change, and the size a control with AutoSize
/// takes for its content's extent. Extents are
/// 16-bit (up to 65535 a side); the platform makes controls of at most kMaxControlSide a side and
/// kMaxBitmapBytes of 24-bit pixels (lyth/platform/base/Limits.h). A wider or higher extent gives
/// the largest size the platform makes: the content is then cut at the control's edges, as it is in
/// any control smaller than its content, instead of the size write raising out of a notification.
#pragma once

#include <algorithm>
#include <cstdint>

#include "lyth/platform/base/Limits.h"
#include "lyth/platform/base/Types.h"
#include "lyth/platform/graphics/Graphics.h"

namespace lyth {

/// The part of the canvas a paint can change (inside its surface and its clip), in the canvas's
/// own pixels. What lies outside is never written, so composing it is work nobody sees.
inline TRect PaintableArea(TCanvas* Canvas) {
  HDC dc = Canvas ? Canvas->Handle() : nullptr;
  if (!dc) return {};
  const TSize extent = dc->Extent();
  const TRect device = IntersectRect({0, 0, extent.cx, extent.cy}, dc->ClipRect());
  return device.Offset(-dc->Origin.X, -dc->Origin.Y);
}

/// The width a control takes for an extent of Width.
inline int FitControlWidth(int Width) {
  return std::clamp(Width, 0, kMaxControlSide);
}

/// The height a control Width pixels wide takes for an extent of Height.
inline int FitControlHeight(int Width, int Height) {
  const std::uint64_t row = PictureBytes24(std::uint64_t(std::max(Width, 0)), 1);
  const std::uint64_t rows = row == 0 ? std::uint64_t(kMaxControlSide) : kMaxBitmapBytes / row;
  return int(std::min<std::uint64_t>(std::uint64_t(std::clamp(Height, 0, kMaxControlSide)), rows));
}

}  // namespace lyth
