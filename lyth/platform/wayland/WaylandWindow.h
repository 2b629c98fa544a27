// A window of the Wayland backend: a wl_surface with the xdg-shell role of a top-level window
// or, for a pop-up, an xdg_popup placed relative to a parent window. Two shm buffers; a present
// waits for the compositor's frame callback when the last frame is not yet shown.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lyth/platform/backend/Backend.h"
#include "lyth/platform/wayland/WaylandBuffer.h"

struct wl_surface;
struct wl_callback;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_popup;

namespace lyth::wayland {

class TWaylandBackendImpl;

class TWaylandWindow final : public TNativeWindow {
 public:
  TWaylandWindow(TWaylandBackendImpl& backend, TNativeWindowClient& client,
                 const TNativeWindowParams& params);
  ~TWaylandWindow() override;

  void SetBounds(const TRect& Bounds) override;
  TRect Bounds() override { return bounds_; }
  void SetVisible(bool Visible, bool Activate) override;
  bool IsVisible() override { return visible_; }
  void SetTopmost(bool Topmost) override { topmost_ = Topmost; }
  void SetDecorated(bool Decorated) override { decorated_ = Decorated; }
  void SetTitle(const std::string& Title) override;
  void Present(const TRect& Area) override;
  void RunMoveLoop() override;
  void SetCapture(bool Captured) override { captured_ = Captured; }
  void SetCursor(TCursor Cursor) override;

  TNativeWindowClient& Client() { return client_; }
  TCursor Cursor() const { return cursor_; }
  bool Popup() const { return popup_; }
  bool Grabbing() const { return popup_ && takesInput_; }
  bool Mapped() const { return xdgSurface_ != nullptr; }
  TWaylandWindow* Parent() const { return parent_; }
  // Hides the window when Parent is (or leads to) this window: a pop-up goes before its parent.
  void ParentGoing(TWaylandWindow* going);

  // Listener entry points.
  void Configured(std::uint32_t serial);
  void ToplevelClose();
  void PopupDone();
  void FrameDone();

 private:
  void Map();
  void Unmap();
  // The top-level's least and greatest size are its bounds': the compositor does not resize it.
  void FixSize();
  void Draw();
  TWaylandBuffer* FreeBuffer(int width, int height, std::uint32_t format);

  TWaylandBackendImpl& backend_;
  TNativeWindowClient& client_;
  TRect bounds_;
  bool popup_;
  bool takesInput_;
  bool translucent_;
  bool decorated_;
  bool topmost_ = false;
  bool visible_ = false;
  bool captured_ = false;
  std::string title_;
  TCursor cursor_ = crDefault;

  wl_surface* surface_ = nullptr;
  xdg_surface* xdgSurface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  xdg_popup* xdgPopup_ = nullptr;
  wl_callback* frame_ = nullptr;
  TWaylandWindow* parent_ = nullptr;
  bool configured_ = false;
  TRect damage_;  // presented but not yet drawn into a buffer, client coordinates
  std::unique_ptr<TWaylandBuffer> buffers_[2];
};

}  // namespace lyth::wayland
