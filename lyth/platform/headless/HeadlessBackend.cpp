/*
 * Simulates a screen, its windows, a mouse, a keyboard and a clock in memory. Input calls only
 * queue events; DispatchEvents takes one at a time and Deliver turns it into calls on the target
 * window's client. Changes to windows or desktop mark the composed screen as out of date, and it
 * is rebuilt when somebody reads it, from the desktop and each visible window in z-order. Windows
 * belong to whoever created them, while the backend keeps plain pointers; whichever of the two
 * dies first clears the other's references. Time moves only when a dispatch waits on an empty
 * queue or StepClock is called.
 */
#include "lyth/platform/headless/HeadlessBackend.h"

#include <algorithm>
#include <cstring>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/graphics/Canvas.h"
#include "lyth/platform/graphics/Icon.h"
#include "lyth/platform/graphics/Png.h"

namespace lyth {

namespace {

constexpr std::uint64_t kIdleLimitMs = 10 * 60 * 1000;

// Owned pixels, three bytes each, in rows without padding. A view points into Bits, so Resize
// makes earlier views invalid.
struct TBuffer {
  std::vector<std::uint8_t> Bits;
  int Width = 0;
  int Height = 0;
  TPixelView View() {
    return {Bits.empty() ? nullptr : Bits.data(), Width, Height,
            static_cast<std::ptrdiff_t>(Width) * 3, 3};
  }
  // Keeps the pixels that fit, the rest black.
  void Resize(int W, int H) {
    W = std::max(0, W);
    H = std::max(0, H);
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(W) * H * 3, 0);
    const int cw = std::min(W, Width), ch = std::min(H, Height);
    // Going from 4 x 2 to 3 x 5 copies two rows of 9 bytes; the other three rows keep the zeros
    // they were made with.
    for (int y = 0; cw > 0 && y < ch; ++y)  // no buffer to copy from or to when a side is 0
      std::memcpy(bits.data() + static_cast<std::size_t>(y) * W * 3,
                  Bits.data() + static_cast<std::size_t>(y) * Width * 3,
                  static_cast<std::size_t>(cw) * 3);
    Bits = std::move(bits);
    Width = W;
    Height = H;
  }
};

TPixelView ViewOf(std::vector<std::uint8_t>& bits, int w, int h) {
  return {bits.data(), w, h, static_cast<std::ptrdiff_t>(w) * 3, 3};
}

// Copies the part of Src (placed at X, Y) that lies on Dst.
void Blit(const TPixelView& Src, const TPixelView& Dst, int X, int Y) {
  TRect r = IntersectRect({X, Y, X + Src.Width, Y + Src.Height}, {0, 0, Dst.Width, Dst.Height});
  if (r.IsEmpty()) return;
  // Subtracting the placement turns screen positions into source positions: a source placed at X =
  // -3 has r.Left = 0, so copying starts at its column 3.
  CopyPixels(Src, r.Left - X, r.Top - Y, Dst, r.Left, r.Top, r.Width(), r.Height());
}

}  // namespace

// ---------------------------------------------------------------------------------------------

class THeadlessWindow final : public TNativeWindow {
 public:
  // A pop-up gets no frame even when Params asks for one; SetDecorated keeps the same rule.
  THeadlessWindow(THeadlessBackend& Backend, TNativeWindowClient& Client,
                  const TNativeWindowParams& Params)
      : backend_(&Backend),
        client_(Client),
        bounds_(Params.Bounds),
        popup_(Params.Popup),
        takesInput_(Params.TakesInput),
        decorated_(Params.Decorated && !Params.Popup),
        title_(Params.Title) {}
  ~THeadlessWindow() override {
    // Removes the plain pointers and queued events that name this window, which would dangle
    // otherwise.
    if (backend_) backend_->Forget(this);
  }

  void SetBounds(const TRect& Bounds) override {
    bounds_ = Bounds;
    if (backend_) backend_->Dirty();
  }
  TRect Bounds() override { return bounds_; }
  void SetVisible(bool Visible, bool Activate) override {
    // Only the change from hidden to shown raises the window; showing a visible one again keeps
    // its place in the z-order.
    if (Visible && !visible_ && backend_) backend_->Raise(this);
    if (Visible && Activate && !popup_ && backend_) backend_->focus_ = this;
    visible_ = Visible;
    if (backend_) backend_->Dirty();
  }
  bool IsVisible() override { return visible_; }
  void SetTopmost(bool Topmost) override {
    topmost_ = Topmost;
    // Moves it above the other topmost windows. Turning the flag off leaves its place in the list,
    // which then counts among the normal windows.
    if (Topmost && backend_) backend_->Raise(this);
    if (backend_) backend_->Dirty();
  }
  void SetDecorated(bool Decorated) override {
    decorated_ = Decorated && !popup_;
    if (backend_) backend_->Dirty();
  }
  void SetTitle(const std::string& Title) override { title_ = Title; }
  // Nothing is copied: the window shows its client's surface (see Shown).
  void Present(const TRect& Area) override {
    const TPixelView src = client_.NativeSurface();
    const TRect r = IntersectRect(
        Area, {0, 0, std::min(src.Width, bounds_.Width()), std::min(src.Height, bounds_.Height())});
    // Counts every call, also one whose area is clipped to nothing; such a call does not yet
    // switch the window from black to its client's surface.
    ++presentCount_;
    lastPresented_ = r;
    if (r.IsEmpty()) return;
    presented_ = true;
    // The black buffer is no longer needed once the surface is shown, so its memory is given back.
    blank_.Resize(0, 0);
    if (backend_) backend_->Dirty();
  }
  void RunMoveLoop() override {
    if (backend_) backend_->MoveLoop(this);
  }
  void SetCapture(bool Captured) override {
    if (!backend_) return;
    // Letting go clears the capture only if this window holds it, so a late release cannot take it
    // from another window.
    if (Captured)
      backend_->capture_ = this;
    else if (backend_->capture_ == this)
      backend_->capture_ = nullptr;
  }

  void SetCursor(TCursor Cursor) override { cursor_ = Cursor; }
  void SetIcon(const TIcon& Icon) override { icon_.Assign(&Icon); }

  // What the window shows, its client area's size: black until it first presents pixels, then its
  // client's surface as it is. The client changes its surface only while it paints, and presents
  // what it painted when the paint is done; so outside a paint the surface is what it presented
  // last, and reading it when the screen or a snapshot is asked for spares a copy a present.
  TPixelView Shown() {
    const int w = std::max(0, bounds_.Width()), h = std::max(0, bounds_.Height());
    if (presented_) {
      const TPixelView src = client_.NativeSurface();
      // The surface may be larger than the window: its own stride is passed on, so the view covers
      // the top left w x h pixels without a copy.
      if (src.Valid() && src.Width >= w && src.Height >= h && src.PixelBytes == 3)
        return {src.Bits, w, h, src.Stride, 3};
      // A surface smaller than the window: what it has, the rest black.
      blank_.Resize(w, h);
      // Resize keeps old pixels that fit, so what an earlier call copied here must be wiped before
      // the smaller surface goes in.
      std::fill(blank_.Bits.begin(), blank_.Bits.end(), std::uint8_t(0));
      if (src.Valid()) {
        const int cw = std::min(w, src.Width), ch = std::min(h, src.Height);
        if (cw > 0 && ch > 0) CopyPixels(src, 0, 0, blank_.View(), 0, 0, cw, ch);
      }
      return blank_.View();
    }
    if (blank_.Width != w || blank_.Height != h) blank_.Resize(w, h);
    return blank_.View();
  }

  // The outer rectangle, frame included.
  TRect Outer() const {
    // bounds_ is the client area and the frame lies around it. The total height is the client's
    // plus two borders and the caption.
    if (!decorated_) return bounds_;
    return {bounds_.Left - FrameBorderWidth, bounds_.Top - FrameBorderWidth - FrameCaptionHeight,
            bounds_.Right + FrameBorderWidth, bounds_.Bottom + FrameBorderWidth};
  }

  THeadlessBackend* backend_;  // nullptr once the backend is gone
  // Not owned. Painting queries and event delivery call it, so the client must outlive its window.
  TNativeWindowClient& client_;
  TRect bounds_;
  bool popup_;
  bool takesInput_;
  bool decorated_;
  TCursor cursor_ = crDefault;
  TIcon icon_;
  bool visible_ = false;
  bool topmost_ = false;
  std::string title_;
  bool presented_ = false;  // pixels were presented: the window shows its client's surface
  TBuffer blank_;           // what it shows otherwise (black), made when first asked for
  int presentCount_ = 0;
  TRect lastPresented_;
};

// ---------------------------------------------------------------------------------------------

class THeadlessBackend::THeadlessScreen final : public TScreenDevice {
 public:
  explicit THeadlessScreen(THeadlessBackend& Backend) : backend_(Backend) {}
  TSize Size() override { return {backend_.width_, backend_.height_}; }
  // While the composed screen is out of date, only the area read is composed: reading what lies
  // under a hint balloon costs the balloon's pixels, not the screen's.
  void Read(const TRect& Area, const TPixelView& Dst) override {
    if (backend_.dirty_ || backend_.composed_.empty()) {
      std::vector<std::uint8_t> part(std::size_t(std::max(0, Area.Width())) *
                                     std::size_t(std::max(0, Area.Height())) * 3);
      const TPixelView view = ViewOf(part, Area.Width(), Area.Height());
      // This leaves dirty_ and composed_ alone, so the next full Compose still does its work.
      backend_.ComposeArea(Area, view);
      CopyPixels(view, 0, 0, Dst, 0, 0, Area.Width(), Area.Height());
      return;
    }
    CopyPixels(ViewOf(backend_.composed_, backend_.width_, backend_.height_), Area.Left, Area.Top,
               Dst, 0, 0, Area.Width(), Area.Height());
  }
  // Drawing straight on the screen lasts until the windows there are shown again.
  void Write(const TRect& Area, const TPixelView& Src) override {
    // Brings the picture up to date first: composed_ may still be empty, and a pending
    // recomposition would wipe the drawing at the next read.
    backend_.Compose();
    CopyPixels(Src, 0, 0, ViewOf(backend_.composed_, backend_.width_, backend_.height_), Area.Left,
               Area.Top, Area.Width(), Area.Height());
  }

 private:
  THeadlessBackend& backend_;
};

// Each side is at least 1, so the screen always has a pixel. The mouse starts in the middle.
THeadlessBackend::THeadlessBackend(int ScreenWidth, int ScreenHeight)
    : width_(std::max(1, ScreenWidth)),
      height_(std::max(1, ScreenHeight)),
      cursor_{width_ / 2, height_ / 2},
      screen_(std::make_unique<THeadlessScreen>(*this)) {
  const std::size_t bytes = static_cast<std::size_t>(width_) * height_ * 3;
  // Covers the desktop and the composed screen, although neither is allocated yet: 1024 x 768
  // takes 2,359,296 bytes for one and 4,718,592 for both.
  screenCharge_.Set(2 * bytes, "a virtual screen of " + std::to_string(width_) + " x " +
                                   std::to_string(height_) + " pixels");
  // Both screens are made when first needed: a program that only snapshots its windows never
  // reads the screen, and 4.7 MB of it would be its largest memory.
  FillDesktop(RGB(0, 128, 128));
}

THeadlessBackend::~THeadlessBackend() {
  // Windows still open must not report to a backend that is gone.
  for (THeadlessWindow* window : windows_) window->backend_ = nullptr;
}

std::unique_ptr<TNativeWindow> THeadlessBackend::CreateNativeWindow(
    TNativeWindowClient& Client, const TNativeWindowParams& Params) {
  auto window = std::make_unique<THeadlessWindow>(*this, Client, Params);
  // The end of the list is the top, so a new window starts above the earlier ones of its layer.
  // The caller owns it; the list only points to it.
  windows_.push_back(window.get());
  Dirty();
  return window;
}

TScreenDevice& THeadlessBackend::Screen() {
  return *screen_;
}

void THeadlessBackend::Forget(THeadlessWindow* Window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), Window), windows_.end());
  // Close events carry their window and must go with it, or Deliver would call into a destroyed
  // object. Mouse and key events find their target at delivery and stay queued.
  queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                              [Window](const TEvent& e) { return e.Window == Window; }),
               queue_.end());
  if (hover_ == Window) hover_ = nullptr;
  if (capture_ == Window) capture_ = nullptr;
  if (grab_ == Window) grab_ = nullptr;
  if (focus_ == Window) focus_ = nullptr;
  Dirty();
}

void THeadlessBackend::Raise(THeadlessWindow* Window) {
  auto it = std::find(windows_.begin(), windows_.end(), Window);
  if (it == windows_.end()) return;
  windows_.erase(it);
  windows_.push_back(Window);
}

// Bottom to top: normal windows first, then topmost ones, each group in list order. With A,
// topmost B and C in the list the result is A, C, B.
std::vector<THeadlessWindow*> THeadlessBackend::ZOrder() const {
  std::vector<THeadlessWindow*> order;
  for (THeadlessWindow* w : windows_)
    if (!w->topmost_) order.push_back(w);
  for (THeadlessWindow* w : windows_)
    if (w->topmost_) order.push_back(w);
  return order;
}

std::vector<TNativeWindow*> THeadlessBackend::Windows() const {
  std::vector<TNativeWindow*> list;
  for (THeadlessWindow* w : ZOrder()) list.push_back(w);
  return list;
}

namespace {
THeadlessWindow* Cast(TNativeWindow* Window) {
  // Gives nullptr for a null pointer or a window of another backend. The simple queries then
  // answer with a default, while PresentedPixels and CloseWindow throw.
  return dynamic_cast<THeadlessWindow*>(Window);
}
}  // namespace

bool THeadlessBackend::IsDecorated(TNativeWindow* Window) const {
  THeadlessWindow* w = Cast(Window);
  return w && w->decorated_;
}
bool THeadlessBackend::IsTopmost(TNativeWindow* Window) const {
  THeadlessWindow* w = Cast(Window);
  return w && w->topmost_;
}
bool THeadlessBackend::IsPopup(TNativeWindow* Window) const {
  THeadlessWindow* w = Cast(Window);
  return w && w->popup_;
}
const std::string& THeadlessBackend::Title(TNativeWindow* Window) const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string none;
  THeadlessWindow* w = Cast(Window);
  return w ? w->title_ : none;
}
int THeadlessBackend::PresentCount(TNativeWindow* Window) const {
  THeadlessWindow* w = Cast(Window);
  return w ? w->presentCount_ : 0;
}
TRect THeadlessBackend::LastPresented(TNativeWindow* Window) const {
  THeadlessWindow* w = Cast(Window);
  return w ? w->lastPresented_ : TRect{};
}
TNativeWindow* THeadlessBackend::CaptureWindow() const {
  return capture_;
}
TNativeWindow* THeadlessBackend::FocusWindow() const {
  return focus_;
}
const TIcon* THeadlessBackend::WindowIcon(TNativeWindow* Window) const {
  THeadlessWindow* w = Cast(Window);
  // The pointer leads into the window itself, so it is valid only while that window lives, and a
  // later SetIcon changes what it shows.
  return w && !w->icon_.Empty() ? &w->icon_ : nullptr;
}
TCursor THeadlessBackend::WindowCursor(TNativeWindow* Window) const {
  THeadlessWindow* w = Cast(Window);
  return w ? w->cursor_ : crDefault;
}
TCursor THeadlessBackend::CursorShape() const {
  bool inClient = false;
  // Goes through Target, so a window holding the mouse decides the shape even when the pointer is
  // outside it. Over a frame or the bare desktop it is crDefault.
  THeadlessWindow* w = Target(cursor_, inClient);
  return w && inClient ? w->cursor_ : crDefault;
}

TPixelView THeadlessBackend::PresentedPixels(TNativeWindow* Window) {
  THeadlessWindow* w = Cast(Window);
  if (!w) throw EPlatformError("not a window of the headless backend");
  // The view borrows the client's surface or the window's black buffer; use it before the window
  // is painted, resized or destroyed.
  return w->Shown();
}

// ---------------------------------------------------------------------------------------------
// Composition

TPixelView THeadlessBackend::Desktop() {
  // The caller may draw through the returned view, which nothing here can notice, so the screen is
  // marked beforehand. Drawing again after a composition needs another call.
  Dirty();
  if (desktop_.empty()) {
    // Filled with the colour that ComposeArea used while there was no buffer, so allocating it
    // does not change the picture.
    desktop_.resize(std::size_t(width_) * std::size_t(height_) * 3);
    FillPixels(ViewOf(desktop_, width_, height_), {0, 0, width_, height_}, desktopColour_);
  }
  return ViewOf(desktop_, width_, height_);
}

void THeadlessBackend::FillDesktop(TColor Color) {
  desktopColour_ = ColorToRGB(Color);
  // A buffer that exists is painted over, including anything drawn on it. Without one, remembering
  // the colour is enough.
  if (!desktop_.empty())
    FillPixels(ViewOf(desktop_, width_, height_), {0, 0, width_, height_}, desktopColour_);
  Dirty();
}

void THeadlessBackend::Compose() {
  if (!dirty_ && !composed_.empty()) return;
  // Cleared before composing, so that a change marked while the clients are asked for their
  // surfaces still leads to another composition.
  dirty_ = false;
  composed_.resize(std::size_t(width_) * std::size_t(height_) * 3);
  ComposeArea({0, 0, width_, height_}, ViewOf(composed_, width_, height_));
}

// Area (screen pixels, inside the screen) as the screen shows it, into Dst (Area's size, 3 bytes
// a pixel): the desktop, then each shown window in z-order with its frame.
void THeadlessBackend::ComposeArea(const TRect& Area, const TPixelView& Dst) {
  // Moves screen positions to positions in Dst: with Area.Left = 100, a window at 130 lands at
  // column 30.
  const auto place = [&](const TRect& R) { return R.Offset(-Area.Left, -Area.Top); };
  if (desktop_.empty())
    FillPixels(Dst, {0, 0, Dst.Width, Dst.Height}, desktopColour_);
  else
    CopyPixels(ViewOf(desktop_, width_, height_), Area.Left, Area.Top, Dst, 0, 0, Area.Width(),
               Area.Height());
  for (THeadlessWindow* w : ZOrder()) {
    if (!w->visible_) continue;
    if (w->decorated_) {
      TRect outer = w->Outer();
      // The border colour fills the whole outer rectangle; the caption and then the client pixels
      // cover its inside, and what stays visible is the frame.
      FillPixels(Dst, place(outer), ColorToRGB(clActiveBorder));
      FillPixels(Dst,
                 place({outer.Left + FrameBorderWidth, outer.Top + FrameBorderWidth,
                        outer.Right - FrameBorderWidth,
                        outer.Top + FrameBorderWidth + FrameCaptionHeight}),
                 ColorToRGB(clActiveCaption));
    }
    Blit(w->Shown(), Dst, w->bounds_.Left - Area.Left, w->bounds_.Top - Area.Top);
  }
}

TColor THeadlessBackend::ScreenPixel(int X, int Y) {
  if (X < 0 || Y < 0 || X >= width_ || Y >= height_) return clNone;
  Compose();
  // Composed pixels are stored blue first, hence the reversed indices in the result.
  const std::uint8_t* p = ViewOf(composed_, width_, height_).At(X, Y);
  return RGB(p[2], p[1], p[0]);
}

std::vector<std::uint8_t> THeadlessBackend::CaptureScreen(int& Width, int& Height) {
  Compose();
  Width = width_;
  Height = height_;
  // Returns a copy that later compositions leave alone, unlike the view from ScreenPixels, which
  // points into composed_.
  return composed_;
}

TPixelView THeadlessBackend::ScreenPixels() {
  Compose();
  return ViewOf(composed_, width_, height_);
}

void THeadlessBackend::SnapshotScreen(const std::string& FileName) {
  SavePng(ScreenPixels(), FileName);
}

void THeadlessBackend::SnapshotWindow(TNativeWindow* Window, const std::string& FileName) {
  // Saves the client area without its frame. A window with a side of 0 makes SavePng raise
  // EPlatformError.
  SavePng(PresentedPixels(Window), FileName);
}

// ---------------------------------------------------------------------------------------------
// Input

void THeadlessBackend::MoveMouse(int X, int Y) {
  // Input is only queued: the cursor, buttons and windows stay as they are until a dispatch
  // delivers the event.
  queue_.push_back({TKind::Move, X, Y});
}
void THeadlessBackend::Press(TMouseButton Button) {
  // Carries no position: the press applies where the cursor is at delivery, so a move has to be
  // queued before it. Click does so, and takes three dispatches.
  queue_.push_back({TKind::Press, 0, 0, Button});
}
void THeadlessBackend::Release(TMouseButton Button) {
  queue_.push_back({TKind::Release, 0, 0, Button});
}
void THeadlessBackend::Click(int X, int Y, TMouseButton Button) {
  MoveMouse(X, Y);
  Press(Button);
  Release(Button);
}
void THeadlessBackend::KeyDown(Word Key) {
  queue_.push_back({TKind::KeyDown, 0, 0, mbLeft, nullptr, Key});
}
void THeadlessBackend::KeyUp(Word Key) {
  queue_.push_back({TKind::KeyUp, 0, 0, mbLeft, nullptr, Key});
}
void THeadlessBackend::TypeKey(Word Key, char Char) {
  KeyDown(Key);
  // A Char of 0 stands for a key that types nothing. Otherwise the character comes between key
  // down and key up.
  if (Char) queue_.push_back({TKind::Char, 0, 0, mbLeft, nullptr, Key, Char});
  KeyUp(Key);
}
void THeadlessBackend::CloseWindow(TNativeWindow* Window) {
  THeadlessWindow* w = Cast(Window);
  if (!w) throw EPlatformError("not a window of the headless backend");
  queue_.push_back({TKind::Close, 0, 0, mbLeft, w});
}

TShiftState THeadlessBackend::Shift() const {
  TShiftState s;
  // Reflects the events delivered so far, not those still in the queue.
  if (buttons_[mbLeft]) s.Include(ssLeft);
  if (buttons_[mbRight]) s.Include(ssRight);
  if (buttons_[mbMiddle]) s.Include(ssMiddle);
  if (shiftDown_) s.Include(ssShift);
  if (ctrlDown_) s.Include(ssCtrl);
  if (altDown_) s.Include(ssAlt);
  return s;
}

THeadlessWindow* THeadlessBackend::WindowAt(TPoint P, bool& InClient) const {
  auto order = ZOrder();
  // Searches from the top down, so the first hit is the window the user would see at P.
  for (auto it = order.rbegin(); it != order.rend(); ++it) {
    THeadlessWindow* w = *it;
    // Hint pop-ups are transparent to the mouse; menus are not.
    if (!w->visible_ || (w->popup_ && !w->takesInput_)) continue;
    // A hit on the frame also ends the search, with InClient false, so a frame shields the windows
    // below it.
    if (w->Outer().Contains(P)) {
      InClient = w->bounds_.Contains(P);
      return w;
    }
  }
  InClient = false;
  return nullptr;
}

THeadlessWindow* THeadlessBackend::Target(TPoint P, bool& InClient) const {
  // Capture goes before the grab of a held button, and both count as inside the client area. The
  // client may therefore get negative coordinates or ones beyond its size.
  if (capture_ || grab_) {
    InClient = true;
    return capture_ ? capture_ : grab_;
  }
  return WindowAt(P, InClient);
}

void THeadlessBackend::Deliver(const TEvent& Event) {
  bool inClient = false;
  switch (Event.Kind) {
    case TKind::Move: {
      cursor_ = {Event.X, Event.Y};
      THeadlessWindow* target = Target(cursor_, inClient);
      // Moving onto a window's own frame counts as leaving it.
      if (!inClient) target = nullptr;
      if (hover_ && hover_ != target) {
        THeadlessWindow* old = hover_;
        // Cleared before the call, so the client's handler does not find the left window still
        // recorded as hovered.
        hover_ = nullptr;
        old->client_.NativeMouseLeave();
      }
      hover_ = target;
      if (target)
        target->client_.NativeMouseMove(Shift(), cursor_.X - target->bounds_.Left,
                                        cursor_.Y - target->bounds_.Top);
      break;
    }
    case TKind::Press: {
      THeadlessWindow* target = Target(cursor_, inClient);
      // Set before Shift() is read, so the client sees the pressed button in its shift state. A
      // press on a frame or the desktop is recorded too, but reaches nobody.
      buttons_[Event.Button] = true;
      if (!target || !inClient) break;
      // Keeps later moves and releases coming to this window while a button is held, even outside
      // it. Set before the call so that Forget can clear it if the handler destroys the window.
      grab_ = target;
      if (!target->popup_) focus_ = target;
      target->client_.NativeMouseDown(Event.Button, Shift(), cursor_.X - target->bounds_.Left,
                                      cursor_.Y - target->bounds_.Top);
      break;
    }
    case TKind::Release: {
      // Looked up before the grab is dropped, so the release reaches the window that got the
      // press. The shift state is also taken first and still includes the button.
      THeadlessWindow* target = Target(cursor_, inClient);
      TShiftState shift = Shift();
      buttons_[Event.Button] = false;
      // With left and right held, releasing left keeps the grab; it ends with the last button.
      if (!buttons_[0] && !buttons_[1] && !buttons_[2]) grab_ = nullptr;
      if (!target || !inClient) break;
      target->client_.NativeMouseUp(Event.Button, shift, cursor_.X - target->bounds_.Left,
                                    cursor_.Y - target->bounds_.Top);
      break;
    }
    case TKind::Close:
      if (Event.Window) Event.Window->client_.NativeClose();
      break;
    case TKind::KeyDown:
    case TKind::KeyUp: {
      const bool down = Event.Kind == TKind::KeyDown;
      // Modifiers are tracked even without a focused window, and before Shift() is read: pressing
      // Shift reports ssShift, releasing it does not.
      if (Event.Key == VK_SHIFT) shiftDown_ = down;
      if (Event.Key == VK_CONTROL) ctrlDown_ = down;
      if (Event.Key == VK_MENU) altDown_ = down;
      if (!focus_) break;
      if (down)
        focus_->client_.NativeKeyDown(Event.Key, Shift());
      else
        focus_->client_.NativeKeyUp(Event.Key, Shift());
      break;
    }
    case TKind::Char:
      if (focus_) focus_->client_.NativeKeyPress(Event.Char);
      break;
  }
}

void THeadlessBackend::MoveLoop(THeadlessWindow* Window) {
  // The window follows the queued movements until a button release (or until the queue runs
  // dry: nobody is there to release the button).
  capture_ = nullptr;
  // Steps are measured from the previous cursor position: a window at (10, 10) with the cursor
  // going from (50, 50) to (60, 55) moves to (20, 15).
  TPoint last = cursor_;
  while (!queue_.empty()) {
    // Only looked at here. An event that is neither a move nor a release ends the loop and stays
    // queued for DispatchEvents.
    TEvent e = queue_.front();
    if (e.Kind == TKind::Move) {
      queue_.pop_front();
      cursor_ = {e.X, e.Y};
      TRect b = Window->bounds_.Offset(cursor_.X - last.X, cursor_.Y - last.Y);
      last = cursor_;
      // Stored before the client is told, so a handler that asks for the bounds gets the new ones.
      Window->bounds_ = b;
      Dirty();
      Window->client_.NativeMoved(b.Left, b.Top);
    } else if (e.Kind == TKind::Release) {
      // The release is used up here and the client gets no NativeMouseUp for it, so the button
      // state and the grab must be updated as Deliver would.
      queue_.pop_front();
      buttons_[e.Button] = false;
      if (!buttons_[0] && !buttons_[1] && !buttons_[2]) grab_ = nullptr;
      break;
    } else {
      break;
    }
  }
}

bool THeadlessBackend::DispatchEvents(int TimeoutMs) {
  if (!queue_.empty()) {
    idleWaited_ = 0;
    TEvent e = queue_.front();
    // Taken off the queue before delivery, because the handler may queue more input, dispatch
    // again, run a move loop or destroy a window, and each of these changes the queue.
    queue_.pop_front();
    Deliver(e);
    return true;
  }
  if (TimeoutMs > 0) {
    // Waiting means advancing the virtual clock, without sleeping. A timeout of 0 or less only
    // polls and leaves the time alone.
    clock_ += static_cast<std::uint64_t>(TimeoutMs);
    idleWaited_ += static_cast<std::uint64_t>(TimeoutMs);
    // The sum must pass the limit: of empty waits of 60,000 ms each, the tenth reaches 600,000 and
    // returns, the eleventh throws. Any delivered event starts the count again.
    if (idleWaited_ > kIdleLimitMs) {
      idleWaited_ = 0;
      throw EPlatformError(
          "headless backend: the message loop has waited ten minutes of virtual time for input "
          "that nobody can send (queue the input, or a Terminate, before Run)");
    }
  }
  return false;
}

void THeadlessBackend::StepClock(std::uint64_t Ms) {
  // Does not count as idle waiting, so tests can skip any span of time without reaching the limit.
  clock_ += Ms;
}

}  // namespace lyth
