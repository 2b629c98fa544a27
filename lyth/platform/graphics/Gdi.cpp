#include "lyth/platform/graphics/Gdi.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "lyth/platform/base/Platform.h"

namespace lyth {

void TDeviceContext::Read(const TRect& area, const TPixelView& dst) {
  CopyPixels(Surface(), area.Left, area.Top, dst, 0, 0, area.Width(), area.Height());
}

TRect TDeviceContext::ClipRect() {
  TSize s = Extent();
  return {0, 0, s.cx, s.cy};
}

void TDeviceContext::Changed(const TRect&) {}

bool TDeviceContext::ReadsOwnSurface() {
  return true;
}

void CopyPixels(const TPixelView& src, int sx, int sy, const TPixelView& dst, int dx, int dy,
                int width, int height) {
  if (width <= 0 || height <= 0) return;
  const std::uint8_t* firstSrc = src.At(sx, sy);
  std::uint8_t* firstDst = dst.At(dx, dy);
  // A block copied onto itself (a control picking up what lies under it on the surface it draws
  // on) changes nothing.
  if (firstSrc == firstDst && src.Stride == dst.Stride && src.PixelBytes == dst.PixelBytes) return;
  // Rows are walked bottom-up when the destination follows the source within the rows it reads
  // (the same buffer); otherwise top-down, as the memory lies.
  const std::uintptr_t sourceEnd = std::uintptr_t(firstSrc) +
                                   std::uintptr_t(height - 1) * std::uintptr_t(src.Stride) +
                                   std::uintptr_t(width) * std::uintptr_t(src.PixelBytes);
  const bool upward =
      firstDst > firstSrc && src.Stride == dst.Stride && std::uintptr_t(firstDst) < sourceEnd;
  // Walked with pointers of their own: the copies may write where the views lie.
  const std::ptrdiff_t srcStep = upward ? -src.Stride : src.Stride;
  const std::ptrdiff_t dstStep = upward ? -dst.Stride : dst.Stride;
  const std::uint8_t* s = upward ? firstSrc + (height - 1) * src.Stride : firstSrc;
  std::uint8_t* d = upward ? firstDst + (height - 1) * dst.Stride : firstDst;
  const int srcBytes = src.PixelBytes, dstBytes = dst.PixelBytes;
  if (srcBytes == dstBytes) {
    const std::size_t rowBytes = static_cast<std::size_t>(width) * srcBytes;
    for (int i = 0; i < height; ++i, s += srcStep, d += dstStep) std::memmove(d, s, rowBytes);
    return;
  }
  for (int i = 0; i < height; ++i, s += srcStep, d += dstStep) {
    const std::uint8_t* sp = s;
    std::uint8_t* dp = d;
    if (srcBytes == 3) {
      for (int x = 0; x < width; ++x, sp += 3, dp += 4) {
        dp[0] = sp[0];
        dp[1] = sp[1];
        dp[2] = sp[2];
        dp[3] = 0;
      }
    } else {
      for (int x = 0; x < width; ++x, sp += 4, dp += 3) {
        dp[0] = sp[0];
        dp[1] = sp[1];
        dp[2] = sp[2];
      }
    }
  }
}

TMemoryDC::TMemoryDC(const TPixelView& view) : view_(view), clip_{0, 0, view.Width, view.Height} {}

TSize TMemoryDC::Extent() {
  return {view_.Width, view_.Height};
}
TPixelView TMemoryDC::Surface() {
  return view_;
}
TRect TMemoryDC::ClipRect() {
  return clip_;
}
void TMemoryDC::SetClipRect(const TRect& clip) {
  clip_ = clip;
}

// ---------------------------------------------------------------------------------------------
// The screen.

struct TVirtualScreen::Impl {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> bits;
  TPixelView View() {
    return {bits.data(), width, height, static_cast<std::ptrdiff_t>(width) * 3, 3};
  }
};

TVirtualScreen::TVirtualScreen(int width, int height) : impl_(std::make_unique<Impl>()) {
  Resize(width, height);
}
TVirtualScreen::~TVirtualScreen() = default;

void TVirtualScreen::Resize(int width, int height) {
  impl_->width = std::max(0, width);
  impl_->height = std::max(0, height);
  impl_->bits.assign(static_cast<std::size_t>(impl_->width) * impl_->height * 3, 0);
}

TSize TVirtualScreen::Size() {
  return {impl_->width, impl_->height};
}
TPixelView TVirtualScreen::Pixels() {
  return impl_->View();
}

void TVirtualScreen::Read(const TRect& area, const TPixelView& dst) {
  CopyPixels(impl_->View(), area.Left, area.Top, dst, 0, 0, area.Width(), area.Height());
}

void TVirtualScreen::Write(const TRect& area, const TPixelView& src) {
  CopyPixels(src, 0, 0, impl_->View(), area.Left, area.Top, area.Width(), area.Height());
}

namespace {

// A context of the whole screen. Reading goes to the screen device; drawing goes to a snapshot
// taken when the surface is first asked for, and changed areas are written back.
class TScreenDC final : public TDeviceContext {
 public:
  TSize Extent() override { return ScreenDevice().Size(); }
  TPixelView Surface() override {
    TSize s = Extent();
    snapshot_.assign(static_cast<std::size_t>(s.cx) * s.cy * 3, 0);
    ScreenDevice().Read({0, 0, s.cx, s.cy}, View(s));
    return View(s);
  }
  void Read(const TRect& area, const TPixelView& dst) override { ScreenDevice().Read(area, dst); }
  void Changed(const TRect& area) override {
    TSize s = Extent();
    TPixelView v = View(s);
    TPixelView sub{v.At(area.Left, area.Top), area.Width(), area.Height(), v.Stride, 3};
    ScreenDevice().Write(area, sub);
  }
  bool ReadsOwnSurface() override { return false; }

 private:
  TPixelView View(TSize s) {
    return {snapshot_.data(), s.cx, s.cy, static_cast<std::ptrdiff_t>(s.cx) * 3, 3};
  }
  std::vector<std::uint8_t> snapshot_;
};

// The screen GetDC(0) reads: the installed device, else a virtual screen of its own, made when
// first needed (a backend that installs its screen never pays for it) and kept from then on; and
// the contexts handed out for it.
struct TScreenState {
  TScreenDevice* Current = nullptr;
  std::unique_ptr<TVirtualScreen> Fallback;
  std::vector<std::unique_ptr<TScreenDC>> DCs;
};

TScreenState& ScreenState() {
  return TPlatform::Instance().ScreenDevice.Get<TScreenState>([] { return new TScreenState; });
}

}  // namespace

void SetScreenDevice(TScreenDevice* device) {
  ScreenState().Current = device;
}

TScreenDevice& ScreenDevice() {
  TScreenState& state = ScreenState();
  if (state.Current) return *state.Current;
  if (!state.Fallback) state.Fallback = std::make_unique<TVirtualScreen>();
  return *state.Fallback;
}

HDC GetDC(HWND window) {
  if (window) return window->AcquireDC();
  ScreenState().DCs.push_back(std::make_unique<TScreenDC>());
  return ScreenState().DCs.back().get();
}

int ReleaseDC(HWND window, HDC dc) {
  if (!dc) return 0;
  if (window) {
    window->ReleaseDC(dc);
    return 1;
  }
  auto& dcs = ScreenState().DCs;
  auto it = std::find_if(dcs.begin(), dcs.end(), [dc](auto& p) { return p.get() == dc; });
  if (it == dcs.end()) return 0;
  dcs.erase(it);
  return 1;
}

bool BitBlt(HDC dest, int X, int Y, int Width, int Height, HDC source, int XSrc, int YSrc,
            DWORD Rop) {
  if (!dest || !source || Rop != SRCCOPY) return false;
  if (Width <= 0 || Height <= 0) return true;
  // Device coordinates, 64-bit so that far-out positions cannot overflow.
  long long dx = static_cast<long long>(X) + dest->Origin.X;
  long long dy = static_cast<long long>(Y) + dest->Origin.Y;
  long long sx = static_cast<long long>(XSrc) + source->Origin.X;
  long long sy = static_cast<long long>(YSrc) + source->Origin.Y;
  long long w = Width, h = Height;

  TSize se = source->Extent();
  const TSize de = dest->Extent();
  TRect dc = IntersectRect(dest->ClipRect(), TRect{0, 0, de.cx, de.cy});
  // Clip to the source surface.
  if (sx < 0) {
    dx -= sx;
    w += sx;
    sx = 0;
  }
  if (sy < 0) {
    dy -= sy;
    h += sy;
    sy = 0;
  }
  if (sx + w > se.cx) w = se.cx - sx;
  if (sy + h > se.cy) h = se.cy - sy;
  // Clip to the destination clip rectangle.
  if (dx < dc.Left) {
    sx += dc.Left - dx;
    w -= dc.Left - dx;
    dx = dc.Left;
  }
  if (dy < dc.Top) {
    sy += dc.Top - dy;
    h -= dc.Top - dy;
    dy = dc.Top;
  }
  if (dx + w > dc.Right) w = dc.Right - dx;
  if (dy + h > dc.Bottom) h = dc.Bottom - dy;
  if (w <= 0 || h <= 0) return true;

  const int ix = int(dx), iy = int(dy), isx = int(sx), isy = int(sy), iw = int(w), ih = int(h);
  TPixelView dv = dest->Surface();
  if (source->ReadsOwnSurface()) {
    CopyPixels(source->Surface(), isx, isy, dv, ix, iy, iw, ih);
  } else {
    std::vector<std::uint8_t> tmp(static_cast<std::size_t>(iw) * ih * 3);
    TPixelView tv{tmp.data(), iw, ih, static_cast<std::ptrdiff_t>(iw) * 3, 3};
    source->Read({isx, isy, isx + iw, isy + ih}, tv);
    CopyPixels(tv, 0, 0, dv, ix, iy, iw, ih);
  }
  dest->Changed({ix, iy, ix + iw, iy + ih});
  return true;
}

}  // namespace lyth
