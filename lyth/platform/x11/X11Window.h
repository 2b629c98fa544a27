// The native window of the X11 backend: a top-level window (or an override-redirect popup) with
// the staging image that presenting converts the client's surface into (under MIT-SHM shared
// with the server).
#pragma once

#include <memory>
#include <string>

#include "lyth/platform/backend/Backend.h"
#include "lyth/platform/base/Types.h"

// Xlib last: its macros (None, Bool, Status, ...) must not reach the platform headers.
#include "lyth/platform/x11/X11Errors.h"

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

namespace lyth::x11 {

class TX11BackendImpl;

class TX11Window final : public TNativeWindow {
 public:
  TX11Window(TX11BackendImpl& backend, TNativeWindowClient& client,
             const TNativeWindowParams& params);
  ~TX11Window() override;

  void SetBounds(const TRect& Bounds) override;
  TRect Bounds() override { return bounds_; }
  void SetVisible(bool Visible, bool Activate) override;
  bool IsVisible() override { return visible_; }
  void SetTopmost(bool Topmost) override;
  void SetDecorated(bool Decorated) override;
  void SetTitle(const std::string& Title) override;
  void SetIcon(const TIcon& Icon) override;
  void Present(const TRect& Area) override;
  // The server's Expose of Area, sent when it had processed the request of serial Serial:
  // presented from the surface unless a present of the whole window came after that request
  // (the mapping's Expose of a window painted at once, which would otherwise be put twice).
  void AnswerExpose(const TRect& Area, unsigned long Serial);
  // Makes the shared image of a shown window that has none (the backend calls it when it is
  // about to wait for events): presents go through it from then on.
  void PrepareSharedImage();
  // True when presents go through the shared image.
  bool PresentsShared() const { return image_ != nullptr; }
  void RunMoveLoop() override;
  void SetCapture(bool Captured) override;
  void SetCursor(TCursor Cursor) override;

  Window Id() const { return id_; }
  bool Popup() const { return popup_; }
  // False once the backend (and with it the connection) is gone or the connection broke: the
  // window then leaves the server alone. Windows can outlive their backend when a program leaves
  // both to the exit, where the order in which they go is not the program's.
  bool Live() const { return !life_.expired() && !ConnectionLost(); }
  TNativeWindowClient& Client() { return client_; }
  // The window was moved by us (move loop): remember where, without telling the client.
  void SetPosition(int left, int top) {
    bounds_ = bounds_.Offset(left - bounds_.Left, top - bounds_.Top);
  }
  // The server says the window may have moved: find out where and tell the client.
  void CheckMoved();

 private:
  void WriteSizeHints();
  void WriteMotifHints();
  void WriteNetState();
  // The shared image of that size, made (and attached) when there is none; false when the
  // server offers no MIT-SHM or attaching fails (then never again for the backend).
  bool EnsureSharedImage(int width, int height);
  // The band image of that width, made when there is none.
  bool EnsureBand(int width);
  // Detaches the shared image from the server, then drops it and the band.
  void FreeImage();
  // Frees the images and unmaps the shared segment on our side only (the server is gone or has
  // let go of it).
  void DropImage();
  void DropBand();
  void WaitImage();

  TX11BackendImpl& backend_;
  std::weak_ptr<int> life_;
  Display* display_;
  TNativeWindowClient& client_;
  Window id_ = 0;
  TRect bounds_;
  bool popup_;
  bool decorated_;
  TCursor cursor_ = crDefault;
  bool topmost_ = false;
  bool visible_ = false;
  bool mapped_ = false;
  // The image presenting converts into, shared with the server (MIT-SHM): made when the
  // program first waits for events, so that the first frame does not wait for the segment's
  // pages and the attach; until then, and without MIT-SHM, a band of rows (band_) is converted
  // and put at a time.
  XImage* image_ = nullptr;
  XShmSegmentInfo shm_{};
  bool shmBusy_ = false;
  XImage* band_ = nullptr;
  // The request serial of the last present of the whole window while it was mapped (0: none).
  unsigned long wholeShownSerial_ = 0;
};

}  // namespace lyth::x11
