#include "lyth/platform/backend/Backend.h"

#include <algorithm>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Platform.h"

namespace lyth {

namespace {

// The installed backend. Its screen is the platform's screen while it is installed; the slot
// takes the screen back before the backend goes, also at program exit (the screen's part is
// declared before the backend's, so it is still there).
struct TBackendSlot {
  std::unique_ptr<TBackend> Backend;
  void Reset(std::unique_ptr<TBackend> Next) {
    SetScreenDevice(nullptr);
    Backend = std::move(Next);
    if (Backend) SetScreenDevice(&Backend->Screen());
  }
  ~TBackendSlot() { SetScreenDevice(nullptr); }
};

TBackendSlot& Slot() {
  return TPlatform::Instance().Backend.Get<TBackendSlot>([] { return new TBackendSlot; });
}

}  // namespace

void SetBackend(std::unique_ptr<TBackend> Backend) {
  // The program installs its backend from main: the platform then goes at exit while the
  // window system's library is still there.
  if (Backend) TPlatform::TearDownAtExit();
  Slot().Reset(std::move(Backend));
}

TBackend& Backend() {
  TBackendSlot& slot = Slot();
  if (!slot.Backend)
    throw EPlatformError(
        "no window-system backend is installed (the program installs one with SetBackend before "
        "it makes windows)");
  return *slot.Backend;
}

void CopyWindowPixels(TNativeWindowClient& Client, const TRect& Bounds, const TRect& Area,
                      const TPixelView& Dst) {
  const TPixelView surface = Client.NativeSurface();
  if (!surface.Valid()) return;
  const TRect shown = {Bounds.Left, Bounds.Top,
                       Bounds.Left + std::min(Bounds.Width(), surface.Width),
                       Bounds.Top + std::min(Bounds.Height(), surface.Height)};
  const TRect r = IntersectRect(shown, Area);
  if (r.IsEmpty()) return;
  CopyPixels(surface, r.Left - Bounds.Left, r.Top - Bounds.Top, Dst, r.Left - Area.Left,
             r.Top - Area.Top, r.Width(), r.Height());
}

bool HasBackend() {
  return Slot().Backend != nullptr;
}

}  // namespace lyth
