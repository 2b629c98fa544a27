/*
 * Keeps one wl_surface for the object's whole life and gives it an xdg-shell role only while it is
 * mapped. SetVisible and SetBounds lead to Map, whose commit carries no buffer; the compositor's
 * configure then reaches Configured, which lets Draw start. Present only adds to damage_ and tries
 * Draw, which commits a buffer when the surface is configured, no frame callback is pending and a
 * buffer is free. When one of these holds it back, the damage stays, and the configure, the frame
 * callback or the buffer's release calls Draw again.
 */
#include "lyth/platform/wayland/WaylandWindow.h"

#include <algorithm>

#include "lyth/platform/wayland/Premultiplied.h"
#include "lyth/platform/wayland/WaylandBackendImpl.h"

#include <wayland-client.h>
#include <xdg-shell-client-protocol.h>

namespace lyth::wayland {
namespace {

// The data pointer is the window that Map passed with the listener, so the callbacks only cast it
// back and forward the event.
void OnSurfaceConfigure(void* data, xdg_surface*, std::uint32_t serial) {
  static_cast<TWaylandWindow*>(data)->Configured(serial);
}
const xdg_surface_listener kSurfaceListener = {&OnSurfaceConfigure};

// The window's size is the program's: the compositor's suggestions are not taken.
void OnToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}
void OnToplevelClose(void* data, xdg_toplevel*) {
  static_cast<TWaylandWindow*>(data)->ToplevelClose();
}
void OnToplevelBounds(void*, xdg_toplevel*, std::int32_t, std::int32_t) {}
void OnToplevelCapabilities(void*, xdg_toplevel*, wl_array*) {}
// libwayland calls straight through this table, so an event the window ignores still needs a
// function in its slot.
const xdg_toplevel_listener kToplevelListener = {&OnToplevelConfigure, &OnToplevelClose,
                                                 &OnToplevelBounds, &OnToplevelCapabilities};

// The place the compositor settled on is dropped: bounds_ keeps the one the program asked for,
// even when the pop-up was slid.
void OnPopupConfigure(void*, xdg_popup*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) {}
void OnPopupDone(void* data, xdg_popup*) {
  static_cast<TWaylandWindow*>(data)->PopupDone();
}
void OnPopupRepositioned(void*, xdg_popup*, std::uint32_t) {}
const xdg_popup_listener kPopupListener = {&OnPopupConfigure, &OnPopupDone, &OnPopupRepositioned};

void OnFrameDone(void* data, wl_callback*, std::uint32_t) {
  static_cast<TWaylandWindow*>(data)->FrameDone();
}
const wl_callback_listener kFrameListener = {&OnFrameDone};

// Sizes in the compositor's (logical) pixels: the window's pixels divided by the buffer scale,
// rounded up (the buffer is padded to a multiple of the scale).
int Logical(int pixels, int scale) {
  // At scale 2, 101 pixels give (101 + 1) / 2 = 51; Draw then makes the buffer 51 * 2 = 102 pixels
  // wide.
  return (pixels + scale - 1) / scale;
}

}  // namespace

TWaylandWindow::TWaylandWindow(TWaylandBackendImpl& backend, TNativeWindowClient& client,
                               const TNativeWindowParams& params)
    : backend_(backend),
      client_(client),
      bounds_(params.Bounds),
      popup_(params.Popup),
      takesInput_(params.TakesInput),
      translucent_(params.Translucent),
      decorated_(params.Decorated && !params.Popup),
      title_(params.Title) {
  surface_ = wl_compositor_create_surface(backend_.Compositor());
  if (backend_.Scale() > 1) wl_surface_set_buffer_scale(surface_, backend_.Scale());
  backend_.Add(this, surface_);
}

TWaylandWindow::~TWaylandWindow() {
  // The role objects must be gone before their wl_surface is destroyed, so unmapping comes first.
  Unmap();
  backend_.Remove(this, surface_);
  if (frame_) wl_callback_destroy(frame_);
  for (auto& b : buffers_) b.reset();
  wl_surface_destroy(surface_);
  backend_.Flush();
}

void TWaylandWindow::SetBounds(const TRect& Bounds) {
  const TRect old = bounds_;
  bounds_ = Bounds;
  // A hidden window only records its bounds; Map reads them when it is shown.
  if (!visible_) return;
  if (bounds_.IsEmpty()) {
    Unmap();
  } else if (!Mapped()) {
    // Shown but not mapped: the bounds were empty until now, or a pop-up found no parent.
    Map();
  } else if (popup_ && old != bounds_) {
    // A pop-up's place is fixed when it is made: it is made again at the new place.
    Unmap();
    Map();
  } else if (toplevel_ && (old.Width() != bounds_.Width() || old.Height() != bounds_.Height())) {
    // Only a change of size gets here; a top-level that merely moved sends nothing. The new limits
    // take effect with the surface's next commit.
    FixSize();
    damage_ = {0, 0, bounds_.Width(), bounds_.Height()};
  }
  backend_.Flush();
}

// With empty bounds visible_ still becomes true, so a later SetBounds with a real size maps the
// window.
void TWaylandWindow::SetVisible(bool Visible, bool) {
  visible_ = Visible;
  if (Visible && !bounds_.IsEmpty()) {
    if (!Mapped()) Map();
  } else {
    Unmap();
  }
  backend_.Flush();
}

void TWaylandWindow::SetTitle(const std::string& Title) {
  title_ = Title;
  if (toplevel_) xdg_toplevel_set_title(toplevel_, title_.c_str());
  backend_.Flush();
}

// Gives the surface its role and asks for the first configure. Callers check that the window is
// not yet mapped, or has just been unmapped, and that its bounds are not empty.
void TWaylandWindow::Map() {
  const int s = backend_.Scale();
  if (popup_) {
    parent_ = backend_.PopupParent(this, Grabbing());
    if (!parent_) return;  // a pop-up needs a window to stand beside
  }
  xdgSurface_ = xdg_wm_base_get_xdg_surface(backend_.WmBase(), surface_);
  xdg_surface_add_listener(xdgSurface_, &kSurfaceListener, this);
  if (!popup_) {
    toplevel_ = xdg_surface_get_toplevel(xdgSurface_);
    xdg_toplevel_add_listener(toplevel_, &kToplevelListener, this);
    xdg_toplevel_set_title(toplevel_, title_.c_str());
    xdg_toplevel_set_app_id(toplevel_, "lyth");
    FixSize();
  } else {
    // Placed relative to the parent's client area, where the program's coordinates put it; the
    // compositor slides it back onto the output when it would reach past an edge.
    const TRect pb = parent_->Bounds();
    xdg_positioner* positioner = xdg_wm_base_create_positioner(backend_.WmBase());
    xdg_positioner_set_size(positioner, Logical(bounds_.Width(), s), Logical(bounds_.Height(), s));
    // A positioner is complete only with a non-zero anchor rectangle, hence the least size of 1 by
    // 1.
    xdg_positioner_set_anchor_rect(positioner, 0, 0, std::max(1, Logical(pb.Width(), s)),
                                   std::max(1, Logical(pb.Height(), s)));
    xdg_positioner_set_anchor(positioner, XDG_POSITIONER_ANCHOR_TOP_LEFT);
    xdg_positioner_set_gravity(positioner, XDG_POSITIONER_GRAVITY_BOTTOM_RIGHT);
    // Anchor top left and gravity bottom right make the offset the distance between the two top
    // left corners: a parent at 100 and a pop-up at 160 give (160 - 100) / 2 = 30 at scale 2.
    xdg_positioner_set_offset(positioner, (bounds_.Left - pb.Left) / s, (bounds_.Top - pb.Top) / s);
    xdg_positioner_set_constraint_adjustment(positioner,
                                             XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_X |
                                                 XDG_POSITIONER_CONSTRAINT_ADJUSTMENT_SLIDE_Y);
    xdgPopup_ = xdg_surface_get_popup(xdgSurface_, parent_->xdgSurface_, positioner);
    xdg_positioner_destroy(positioner);
    xdg_popup_add_listener(xdgPopup_, &kPopupListener, this);
    // A grab needs the serial of an input event and must be requested before the pop-up is mapped.
    if (Grabbing() && backend_.InputSerial() != 0)
      xdg_popup_grab(xdgPopup_, backend_.Seat(), backend_.InputSerial());
  }
  // Nothing is drawn before the first configure, which draws the whole window.
  configured_ = false;
  damage_ = {0, 0, bounds_.Width(), bounds_.Height()};
  // Whichever buffer Draw picks is then filled completely, not just where something changed since
  // its last use.
  for (auto& b : buffers_)
    if (b) b->Stale = damage_;
  wl_surface_commit(surface_);
}

// Needs toplevel_: Map calls this after making it, and SetBounds tests it first.
void TWaylandWindow::FixSize() {
  const int s = backend_.Scale();
  const int width = Logical(bounds_.Width(), s), height = Logical(bounds_.Height(), s);
  xdg_toplevel_set_min_size(toplevel_, width, height);
  xdg_toplevel_set_max_size(toplevel_, width, height);
}

void TWaylandWindow::Unmap() {
  if (!xdgSurface_) return;
  // The backend hears of it while the role objects still exist, because xdg-shell wants pop-ups
  // destroyed before their parent.
  backend_.WindowGoing(this);
  if (xdgPopup_) xdg_popup_destroy(xdgPopup_);
  if (toplevel_) xdg_toplevel_destroy(toplevel_);
  xdg_surface_destroy(xdgSurface_);
  xdgPopup_ = nullptr;
  toplevel_ = nullptr;
  xdgSurface_ = nullptr;
  parent_ = nullptr;
  configured_ = false;
  // A callback left pending here would keep Draw waiting after the next Map.
  if (frame_) {
    wl_callback_destroy(frame_);
    frame_ = nullptr;
  }
  // Committing a null buffer takes the content off the surface, which must have none when Map
  // gives it a role again.
  wl_surface_attach(surface_, nullptr, 0, 0);
  wl_surface_commit(surface_);
}

// visible_ stays true, so a later SetVisible(true) or SetBounds can map the pop-up again.
void TWaylandWindow::ParentGoing(TWaylandWindow* going) {
  if (parent_ == going) Unmap();
}

void TWaylandWindow::Configured(std::uint32_t serial) {
  if (!xdgSurface_) return;
  // The acknowledgement must come before the commit in Draw that answers this configure.
  xdg_surface_ack_configure(xdgSurface_, serial);
  configured_ = true;
  Draw();
  backend_.Flush();
}

// Nothing is hidden here: whether the window closes is the client's decision.
void TWaylandWindow::ToplevelClose() {
  backend_.Delivered();
  client_.NativeClose();
}

void TWaylandWindow::PopupDone() {
  // The compositor dismissed the pop-up (a press elsewhere): it is hidden, and its client told.
  Unmap();
  visible_ = false;
  backend_.Delivered();
  client_.NativeClose();
}

void TWaylandWindow::FrameDone() {
  // Draw returns while frame_ is set, so it is cleared first.
  if (frame_) wl_callback_destroy(frame_);
  frame_ = nullptr;
  Draw();
}

void TWaylandWindow::Present(const TRect& Area) {
  // Presents made while a frame is pending join into one rectangle and go out together.
  damage_ = UnionRect(damage_, IntersectRect(Area, {0, 0, bounds_.Width(), bounds_.Height()}));
  Draw();
}

// Prefers an idle buffer that already fits; otherwise the first empty or idle slot gets a new one,
// wholly stale. Null when both are busy, and Released then calls Draw again.
TWaylandBuffer* TWaylandWindow::FreeBuffer(int width, int height, std::uint32_t format) {
  for (auto& b : buffers_)
    if (b && !b->Busy() && b->Width() == width && b->Height() == height && b->Format() == format)
      return b.get();
  for (auto& b : buffers_) {
    if (b && b->Busy()) continue;
    b = std::make_unique<TWaylandBuffer>(backend_.Shm(), width, height, format);
    b->Stale = {0, 0, width, height};
    b->ReleasedData = this;
    b->Released = [](void* data) { static_cast<TWaylandWindow*>(data)->Draw(); };
    return b.get();
  }
  return nullptr;  // both with the compositor: drawn when one comes back
}

void TWaylandWindow::Draw() {
  if (!configured_ || frame_ || damage_.IsEmpty()) return;
  const TPixelView surface = client_.NativeSurface();
  if (!surface.Valid()) return;
  const int s = backend_.Scale();
  // The client's surface and the bounds can differ in size; only the part they share is drawn.
  const int width = std::min(surface.Width, bounds_.Width());
  const int height = std::min(surface.Height, bounds_.Height());
  if (width <= 0 || height <= 0) return;
  const int bw = Logical(width, s) * s, bh = Logical(height, s) * s;
  // A translucent window needs a second view of the same size; without it the pixels are packed as
  // opaque.
  const TPixelView white = translucent_ ? client_.NativeSurfaceOverWhite() : TPixelView{};
  const bool composed =
      white.Valid() && white.Width == surface.Width && white.Height == surface.Height;
  // Padding to a multiple of the scale is transparent, so it needs the alpha channel too.
  const std::uint32_t format =
      composed || bw != width || bh != height ? WL_SHM_FORMAT_ARGB8888 : WL_SHM_FORMAT_XRGB8888;
  TWaylandBuffer* buffer = FreeBuffer(bw, bh, format);
  if (!buffer) return;
  // The buffers take turns, so each lacks what was last drawn into the other. If rows 0 to 10 went
  // into A and rows 20 to 30 now go into an otherwise current B, B gets rows 0 to 30.
  const TRect area = IntersectRect(UnionRect(damage_, buffer->Stale), {0, 0, width, height});
  const TPixelView dst{buffer->Pixels(), bw, bh, buffer->Stride(), 4};
  if (!area.IsEmpty()) {
    if (composed)
      PackPremultiplied(surface, white, area, dst);
    else
      PackOpaque(surface, area, dst);
  }
  for (auto& b : buffers_)
    if (b && b.get() != buffer) b->Stale = UnionRect(b->Stale, damage_);
  buffer->Stale = {};
  wl_surface_attach(surface_, buffer->Buffer(), 0, 0);
  // Only the new damage is reported, in buffer pixels and so without dividing by the scale; the
  // stale part is already on the screen.
  wl_surface_damage_buffer(surface_, damage_.Left, damage_.Top, damage_.Width(), damage_.Height());
  // The callback belongs to the next commit, so it is requested before it.
  frame_ = wl_surface_frame(surface_);
  wl_callback_add_listener(frame_, &kFrameListener, this);
  wl_surface_commit(surface_);
  buffer->SetBusy();
  damage_ = {};
  backend_.Flush();
}

// Returns at once instead of looping, and does nothing unless a press on this window is still
// held.
void TWaylandWindow::RunMoveLoop() {
  std::uint32_t serial = 0;
  if (!toplevel_ || !backend_.HeldPress(this, serial)) return;
  // The compositor moves the window and keeps the pointer until the button is released; the
  // release is its, as a move loop's is.
  xdg_toplevel_move(toplevel_, backend_.Seat(), serial);
  backend_.Flush();
}

void TWaylandWindow::SetCursor(TCursor Cursor) {
  if (Cursor == cursor_) return;
  cursor_ = Cursor;
  backend_.CursorChanged(this);
}

}  // namespace lyth::wayland
