/*
 * Keeps a tree of windowed controls whose painted pixels end up in the surface of the top-level
 * window, which hands them to a native window. Handle fixes the style words and, at the top level,
 * creates the native window. Moves, resizes and style changes then go through ResizeSurface,
 * PlaceNative and Realign to keep pixels, native window and children in step. Invalidation only
 * collects one rectangle per window. PaintPending later paints it from the parent down to the
 * child windows, and the root presents the result once. Native input is passed on to Application
 * with the window it arrived at.
 */
#include "lyth/platform/framework/WinControl.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "lyth/platform/framework/Accessible.h"

#include "lyth/platform/base/Limits.h"

#include "lyth/platform/framework/DragDrop.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/framework/SurfaceDC.h"

namespace lyth {

namespace {

// Sets every byte of Area's pixels to Value.
void FillSurfaceArea(const TPixelView& Surface, const TRect& Area, std::uint8_t Value) {
  // Clipping to the surface first keeps each row's memset inside the pixel buffer, whatever area
  // the caller asks for.
  const TRect r = IntersectRect(Area, {0, 0, Surface.Width, Surface.Height});
  for (int y = r.Top; y < r.Bottom; ++y)
    std::memset(Surface.At(r.Left, y), Value,
                std::size_t(r.Width()) * std::size_t(Surface.PixelBytes));
}

}  // namespace

// The caption's height is added to the top edge only; a style without a caption has no frame at
// all, so its client area equals its outer rectangle.
TRect FrameInsets(DWORD Style) {
  if (!HasCaption(Style)) return {};
  return {FrameBorderWidth, FrameBorderWidth + FrameCaptionHeight, FrameBorderWidth,
          FrameBorderWidth};
}

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) {
  // Other code finds the windowed children through this pointer, without a cast, and tells them
  // from graphic ones by it.
  asWindow_ = this;
  tabStop_ = true;
}

// Negative sizes count as 0 and the product is taken in 64 bits, so a huge size cannot wrap into a
// small cost. A top-level window of 100 by 50 adds 4 * 100 * 50 = 20000 bytes to the cost of its
// 24-bit picture; a child adds nothing.
std::uint64_t TWinControl::SizeCost(int Width, int Height) const {
  const auto w = std::uint64_t(std::max(0, Width)), h = std::uint64_t(std::max(0, Height));
  return PictureBytes24(w, h) + (Parent() ? 0 : 4 * w * h);
}

TWinControl::~TWinControl() {
  asWindow_ = nullptr;  // what is left of it from here on is a plain control
  // The children belong to their owners; they only lose their window.
  for (TControl* c : controls_) c->parent_ = nullptr;
  controls_.clear();
  // Unregisters a top-level window from Application while the object's own members still exist.
  DestroyHandle();
}

// Makes the window on the first call and returns the control itself as the handle. The style must
// be settled before ResizeSurface, because the client size depends on the frame, and the surface
// is sized before CreateWnd may show the window.
HWND TWinControl::Handle() {
  if (!handleAllocated_) {
    TCreateParams params;
    params.Caption = Caption();
    params.X = Left();
    params.Y = Top();
    params.Width = Width();
    params.Height = Height();
    params.WndParent = Parent();
    params.Style = Parent() ? WS_CHILD | WS_CLIPSIBLINGS : 0;
    CreateParams(params);
    // Whatever CreateParams says about WS_VISIBLE is dropped: the bit follows the control's
    // Visible.
    style_ = params.Style & ~WS_VISIBLE;
    if (Visible()) style_ |= WS_VISIBLE;
    exStyle_ = params.ExStyle;
    classStyle_ = params.WindowClassStyle;
    styleKnown_ = true;
    // Set before CreateWnd, so a nested call to Handle during creation returns at once instead of
    // creating a second window.
    handleAllocated_ = true;
    ResizeSurface();
    if (!Parent()) CreateWnd();
  }
  return this;
}

// An override can run many times, not just at creation: WindowStyle and WindowExStyle call it for
// an answer while the style is not yet known, and then most fields of Params hold only their
// defaults.
void TWinControl::CreateParams(TCreateParams&) {}

void TWinControl::CreateWnd() {
  TNativeWindowParams params;
  TPoint origin = ClientOrigin();
  TRect client = ClientRect();
  // The native window is given the client rectangle in screen pixels, without the frame, just as
  // PlaceNative does later.
  params.Bounds = client.Offset(origin.X, origin.Y);
  params.Decorated = HasCaption(style_);
  // All three conditions are needed: a popup style alone, or one with a caption, still makes an
  // ordinary window.
  params.Popup = (style_ & WS_POPUP) && (exStyle_ & WS_EX_TOOLWINDOW) && !params.Decorated;
  params.TakesInput = params.Popup && PopupTakesInput();
  params.Translucent = TranslucentWindow();
  params.Title = Caption();
  native_ = Backend().CreateNativeWindow(*this, params);
  // ShowNative is what raises this flag, so it starts false and a window made while hidden stays
  // unpresented.
  nativeVisible_ = false;
  Application->RegisterWindow(this);
  if (exStyle_ & WS_EX_TOPMOST) native_->SetTopmost(true);
  if (Visible()) ShowNative(true, true);
}

// The window leaves Application's list before its native part goes. Forgetting the style means the
// next Handle asks CreateParams again, so styles set through SetWindowStyle or SetWindowExStyle do
// not survive. The pixel buffer is kept.
void TWinControl::DestroyHandle() {
  if (native_) {
    Application->UnregisterWindow(this);
    native_.reset();
  }
  nativeVisible_ = false;
  handleAllocated_ = false;
  styleKnown_ = false;
}

// Before the window is made, the answer is computed afresh on each call and not stored, so asking
// for the style does not create a window.
DWORD TWinControl::WindowStyle() {
  if (styleKnown_) return style_;
  TCreateParams params;
  params.Style = Parent() ? WS_CHILD | WS_CLIPSIBLINGS : 0;
  CreateParams(params);
  return params.Style;
}

DWORD TWinControl::WindowExStyle() {
  if (styleKnown_) return exStyle_;
  TCreateParams params;
  CreateParams(params);
  return params.ExStyle;
}

void TWinControl::SetWindowStyle(DWORD Value) {
  // The window must exist first: Handle fills style_ from CreateParams and would otherwise
  // overwrite the value set here.
  HandleNeeded();
  DWORD old = style_;
  style_ = Value;
  StyleChanged(old, exStyle_);
}

void TWinControl::SetWindowExStyle(DWORD Value) {
  HandleNeeded();
  DWORD old = exStyle_;
  exStyle_ = Value;
  StyleChanged(style_, old);
}

// Brings visibility, decoration, topmost state and frame in line with the new style words. It
// compares old bits with new ones, so an unchanged bit causes no native call.
void TWinControl::StyleChanged(DWORD OldStyle, DWORD OldExStyle) {
  if ((OldStyle ^ style_) & WS_VISIBLE) {
    bool visible = (style_ & WS_VISIBLE) != 0;
    style_ ^= WS_VISIBLE;  // ShowNative sets it again
    if (Parent())
      TControl::SetVisible(visible);
    else
      ShowWindowState(visible, true);
  }
  // The rest concerns the frame and the native window, which a child window does not have.
  if (Parent()) return;
  if (native_ && HasCaption(OldStyle) != HasCaption(style_))
    native_->SetDecorated(HasCaption(style_));
  if (native_ && ((OldExStyle ^ exStyle_) & WS_EX_TOPMOST))
    native_->SetTopmost((exStyle_ & WS_EX_TOPMOST) != 0);
  if (lyth::FrameInsets(OldStyle) != lyth::FrameInsets(style_)) {
    // The outer rectangle stays; the client area takes what the frame gave up (or gave).
    ResizeSurface();
    PlaceNative();
    Realign();
    Invalidate();
  }
}

TRect TWinControl::FrameInsets() {
  return Parent() ? TRect{} : lyth::FrameInsets(WindowStyle());
}

// The cast is needed because finding the frame may call CreateParams, which is not const. A
// control smaller than its own frame gets a client size of 0, not a negative one.
TRect TWinControl::ClientRect() const {
  TRect ins = const_cast<TWinControl*>(this)->FrameInsets();
  return {0, 0, std::max(0, Width() - ins.Left - ins.Right),
          std::max(0, Height() - ins.Top - ins.Bottom)};
}

// For a top-level window this is the screen position of the client area: the outer corner moved in
// by the frame's left and top insets. NativeMoved does the reverse.
TPoint TWinControl::ClientOrigin() const {
  if (Parent()) return TControl::ClientOrigin();
  TRect ins = const_cast<TWinControl*>(this)->FrameInsets();
  return {Left() + ins.Left, Top() + ins.Top};
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  const TRect before = BoundsRect();
  TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  const TRect after = BoundsRect();
  // Compares what the base class really stored, not the arguments, so a call that changed nothing
  // costs no layout or native call.
  if (before == after) return;
  // Needed for a plain move too: a child that shares its parent's surface has to find its new
  // place in it. Children are laid out again only when the size changed, since their positions are
  // relative to this window.
  ResizeSurface();
  PlaceNative();
  if (before.Width() != after.Width() || before.Height() != after.Height()) Realign();
}

void TWinControl::PlaceNative() {
  if (!native_) return;
  TPoint origin = ClientOrigin();
  native_->SetBounds(ClientRect().Offset(origin.X, origin.Y));
}

void TWinControl::SetVisible(bool Value) {
  ShowWindowState(Value, true);
}

void TWinControl::ShowWindowState(bool Visible, bool Activate) {
  // The qualified call goes straight to the base; the virtual SetVisible would come back here.
  if (Visible != this->Visible()) TControl::SetVisible(Visible);
  if (styleKnown_) style_ = Visible ? style_ | WS_VISIBLE : style_ & ~WS_VISIBLE;
  if (Parent()) return;
  if (Visible) {
    HandleNeeded();
    if (!nativeVisible_) ShowNative(true, Activate);
  } else if (native_ && nativeVisible_) {
    ShowNative(false, false);
  }
}

void TWinControl::ShowNative(bool Visible, bool Activate) {
  if (!native_) return;
  // Recorded before the native call, so anything that call triggers already sees the new state
  // through Showing.
  nativeVisible_ = Visible;
  native_->SetVisible(Visible, Activate);
  // PaintPending clears update areas even while the window is hidden without presenting them, so
  // showing it queues the whole client area again.
  if (Visible) Invalidate();
}

bool TWinControl::Showing() const {
  if (Parent()) return TControl::Showing();
  return Visible() && native_ && nativeVisible_;
}

void TWinControl::SetCaption(const std::string& Value) {
  if (Value == Caption()) return;
  TControl::SetCaption(Value);
  if (native_) native_->SetTitle(Value);
}

// Walks the children from last to first, windows before graphic controls, which is the reverse of
// the order in which they are painted. With AllowDisabled false a disabled child is passed over,
// and an enabled one beneath it can be found.
TControl* TWinControl::ControlAtPos(TPoint P, bool AllowDisabled) const {
  auto hit = [&](TControl* c) {
    return c->Visible() && (AllowDisabled || c->Enabled()) && c->BoundsRect().Contains(P);
  };
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if ((*it)->asWindow_ && hit(*it)) return *it;
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it)
    if (!(*it)->asWindow_ && hit(*it)) return *it;
  return nullptr;
}

void TWinControl::InsertControl(TControl* AControl) {
  controls_.push_back(AControl);
  if (auto* w = dynamic_cast<TWinControl*>(AControl)) {
    // A window that becomes a child gives up its native window, as only top-level windows have
    // one. Its own Handle is then made anew as a child's when next needed.
    if (w->native_) w->DestroyHandle();
  }
  AControl->ParentShowHintChanged();
  if (AControl->Visible()) InvalidateRect(AControl->BoundsRect());
  if (AControl->Align() != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* AControl) {
  auto it = std::find(controls_.begin(), controls_.end(), AControl);
  if (it == controls_.end()) return;
  controls_.erase(it);
  // The area the control covered is repainted with what lay behind it.
  if (AControl->Visible()) InvalidateRect(AControl->BoundsRect());
  if (AControl->Align() != alNone) Realign();
}

void TWinControl::ChildShowHintChanged() {
  for (TControl* c : controls_) c->ParentShowHintChanged();
}

void TWinControl::AdjustClientRect(TRect&) {}

void TWinControl::Realign() {
  // Placing children can lead back here, and ChangeScale raises the same counter to hold layout
  // off. A call made meanwhile does nothing; the outer one finishes the work.
  if (aligning_) return;
  TRect r = ClientRect();
  AdjustClientRect(r);
  ++aligning_;
  struct TGuard {
    int& n;
    ~TGuard() { --n; }
  } guard{aligning_};
  AlignControls(nullptr, r);
  // The anchored children keep their distances to the client area's edges.
  const TRect client = ClientRect();
  // Applying anchors may change the list of children, so a copy is walked and each one is looked
  // up again before it is used.
  const std::vector<TControl*> children = controls_;
  for (TControl* c : children)
    if (std::find(controls_.begin(), controls_.end(), c) != controls_.end())
      c->ApplyAnchors(client);
}

// Edges move by the children's sizes in 64 bits and stay within the positions a control may have,
// however many children there are.
void TWinControl::AlignControls(TControl*, TRect& Rect) {
  auto move = [](int& edge, std::int64_t by) { edge = ClampPosition(std::int64_t(edge) + by); };
  auto place = [&](TAlign align) {
    std::vector<TControl*> list;
    for (TControl* c : controls_)
      if (c->Visible() && c->Align() == align) list.push_back(c);
    // Children on the same edge keep their present order, the one nearest the edge first. For
    // alBottom, one ending at 300 has the key -300 and comes before one ending at 280 (-280). The
    // stable sort leaves equal keys in insertion order.
    auto key = [align](TControl* c) {
      switch (align) {
        case alTop:
          return c->Top();
        case alBottom:
          return -(c->Top() + c->Height());
        case alLeft:
          return c->Left();
        case alRight:
          return -(c->Left() + c->Width());
        default:
          return 0;
      }
    };
    std::stable_sort(list.begin(), list.end(),
                     [&](TControl* a, TControl* b) { return key(a) < key(b); });
    for (TControl* c : list) {
      switch (align) {
        case alTop:
          c->SetBounds(Rect.Left, Rect.Top, Rect.Width(), c->Height());
          move(Rect.Top, c->Height());
          break;
        case alBottom:
          move(Rect.Bottom, -std::int64_t(c->Height()));
          c->SetBounds(Rect.Left, Rect.Bottom, Rect.Width(), c->Height());
          break;
        case alLeft:
          c->SetBounds(Rect.Left, Rect.Top, c->Width(), Rect.Height());
          move(Rect.Left, c->Width());
          break;
        case alRight:
          move(Rect.Right, -std::int64_t(c->Width()));
          c->SetBounds(Rect.Right, Rect.Top, c->Width(), Rect.Height());
          break;
        case alClient:
          // Rect is not reduced here, so several alClient children get the same rectangle and
          // overlap.
          c->SetBounds(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
          break;
        case alNone:
          break;
      }
    }
  };
  // The order decides who gets the corners. In a Rect of 200 by 100, a top child 20 high takes
  // rows 0 to 20 and a bottom child 30 high rows 70 to 100. A left child 50 wide then gets only
  // rows 20 to 70, and a client child is left with 150 by 50 at (50, 20).
  for (TAlign a : {alTop, alBottom, alLeft, alRight, alClient}) place(a);
}

// ---------------------------------------------------------------------------------------------
// Surface and painting

TPixelView TWinControl::PlaceSurface() {
  // A visible child window wholly inside its parent's surface draws into it at its place; the
  // children of a top-level window painted twice (over black and over white) keep their pixels
  // apart, copied into each rendering.
  if (TWinControl* parent = Parent();
      parent && Visible() && Width() > 0 && Height() > 0 && Left() >= 0 && Top() >= 0) {
    // Asking the parent for its surface places that one first, and so on up to the root, so the
    // view below rests on current pixels.
    const TPixelView outer = parent->Surface();
    TWinControl* root = parent;
    while (root->Parent()) root = root->Parent();
    // Added in 64 bits so a far position cannot overflow. In a parent 60 wide, a child 50 wide
    // fits at Left 10 (60 <= 60) but not at 11, where it needs pixels of its own.
    if (outer.Bits && std::int64_t(Left()) + Width() <= outer.Width &&
        std::int64_t(Top()) + Height() <= outer.Height && !root->ComposedTranslucency()) {
      const TPoint at{Left(), Top()};
      if (!shared_ || Width() != surfaceWidth_ || Height() != surfaceHeight_ || at != sharedAt_ ||
          parent != sharedParent_) {
        // What the window held is wherever it was drawn before: it paints all of itself again.
        std::vector<std::uint8_t>().swap(bits_);
        shared_ = true;
        sharedAt_ = at;
        sharedParent_ = parent;
        surfaceWidth_ = Width();
        surfaceHeight_ = Height();
        InvalidateRect(ClientRect());
      }
      // The view keeps the parent's stride, so stepping down a row skips the parent's pixels on
      // either side of the child.
      return {outer.At(at.X, at.Y), surfaceWidth_, surfaceHeight_, outer.Stride, 3};
    }
  }
  // Rows are padded to a multiple of 4 bytes: 5 pixels take 15 bytes, and (15 + 3) with the low
  // two bits cleared gives 16.
  const auto strideOf = [](int Width) {
    return (static_cast<std::ptrdiff_t>(Width) * 3 + 3) & ~std::ptrdiff_t(3);
  };
  if (shared_) {
    // Back to pixels of its own, black until it paints.
    shared_ = false;
    sharedParent_ = nullptr;
    // Sizes of 0 make the comparison below see a change, which allocates a fresh buffer and queues
    // a full repaint.
    surfaceWidth_ = 0;
    surfaceHeight_ = 0;
    placedStyleKnown_ = false;
  } else if (!Parent() && styleKnown_ && placedStyleKnown_ && style_ == placedStyle_ &&
             Width() == placedWidth_ && Height() == placedHeight_) {
    // A top-level window's client size follows from its size and its style alone: as placed.
    return {bits_.empty() ? nullptr : bits_.data(), surfaceWidth_, surfaceHeight_,
            strideOf(surfaceWidth_), 3};
  }
  TRect client = ClientRect();
  const int w = client.Width(), h = client.Height();
  // Recorded only once the style is fixed: before that CreateParams answers each time, and a
  // remembered size could be out of date.
  placedStyleKnown_ = !Parent() && styleKnown_;
  placedStyle_ = style_;
  placedWidth_ = Width();
  placedHeight_ = Height();
  if (w != surfaceWidth_ || h != surfaceHeight_) {
    // The size was checked when it was set (no larger than the control's outer size, whose 24-bit
    // picture fits the platform's limit).
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(strideOf(w)) * h, 0);
    // The overlap of old and new size is carried over: going from 100 by 50 to 80 by 60 keeps 80
    // by 50 pixels, and the rest is black. The copy goes row by row because the two strides can
    // differ.
    const int cw = std::min(w, surfaceWidth_), ch = std::min(h, surfaceHeight_);
    if (cw > 0 && ch > 0) {  // a surface of width or height 0 holds no pixels (and no buffer)
      for (int y = 0; y < ch; ++y)
        std::memcpy(bits.data() + y * strideOf(w), bits_.data() + y * strideOf(surfaceWidth_),
                    static_cast<std::size_t>(cw) * 3);
    }
    bits_ = std::move(bits);
    surfaceWidth_ = w;
    surfaceHeight_ = h;
    InvalidateRect(client);
  }
  return {bits_.empty() ? nullptr : bits_.data(), surfaceWidth_, surfaceHeight_,
          strideOf(surfaceWidth_), 3};
}

void TWinControl::ResizeSurface() {
  PlaceSurface();
}

TPixelView TWinControl::Surface() {
  return PlaceSurface();
}

void TWinControl::InvalidateRect(const TRect& R) {
  TRect r = IntersectRect(R, ClientRect());
  if (r.IsEmpty()) return;
  // One rectangle covers everything pending, so two small areas in opposite corners cause the
  // whole area between them to be repainted.
  update_ = UnionRect(update_, r);
}

void TWinControl::Invalidate() {
  InvalidateRect(ClientRect());
}

void TWinControl::Update() {
  // Painting starts at the root even when a child asks, because only the root can present pixels.
  TWinControl* root = this;
  while (root->Parent()) root = root->Parent();
  if (root->Showing()) root->PaintPending();
}

// Hidden child windows are left out because PaintPending does not paint them; counting them would
// report work that never gets done.
bool TWinControl::PaintQueued() const {
  if (!update_.IsEmpty()) return true;
  for (TControl* c : controls_)
    if (TWinControl* w = c->asWindow_; w && w->Visible() && w->PaintQueued()) return true;
  return false;
}

TRect TWinControl::PaintPending() {
  // Comes first because a change of size or place adds to update_, which is read next.
  ResizeSurface();
  TRect changed;
  if (!update_.IsEmpty()) {
    TRect area = IntersectRect(update_, ClientRect());
    // Cleared before painting, so an invalidation made by the paint code is kept for the next
    // round instead of being lost.
    update_ = {};
    if (!area.IsEmpty()) {
      if (ComposedTranslucency()) {
        // Over black into the surface, then over white into the other picture: the backend
        // tells from the two what each pixel lets through.
        const TPixelView surface = Surface();
        if (overWhite_.size() != bits_.size()) overWhite_.assign(bits_.size(), 255);
        FillSurfaceArea(surface, area, 0);
        PaintArea(area);
        // With the buffers swapped, Surface returns the white picture, and the same painting code
        // fills it. The second swap puts the black one back as the surface; both buffers have the
        // same size, so the recorded width and height fit either.
        std::swap(bits_, overWhite_);
        FillSurfaceArea(Surface(), area, 255);
        PaintArea(area);
        std::swap(bits_, overWhite_);
      } else {
        PaintArea(area);
      }
      changed = area;
    }
  }
  std::vector<TControl*> children = controls_;
  for (TControl* c : children) {
    TWinControl* w = c->asWindow_;
    if (!w || !w->Visible() || std::find(controls_.begin(), controls_.end(), c) == controls_.end())
      continue;
    // The area comes back in the child's pixels and is shifted by its position before it is merged
    // into this window's.
    TRect inner = w->PaintPending();
    if (inner.IsEmpty()) continue;
    TRect area = IntersectRect(inner.Offset(w->Left(), w->Top()), ClientRect());
    CopyChildWindow(w, area);
    changed = UnionRect(changed, area);
  }
  if (!Parent() && native_ && nativeVisible_ && !changed.IsEmpty()) native_->Present(changed);
  return changed;
}

void TWinControl::PaintArea(const TRect& Area) {
  struct TGuard {
    bool& flag;
    ~TGuard() { flag = false; }
  } guard{inPaint_};
  // While this is set SurfaceChanged returns at once, so drawing through a window context during a
  // paint is not presented piece by piece. The guard lowers it even when a paint throws.
  inPaint_ = true;
  PaintWindow(Area);
  // A paint may add or remove controls: walk a copy, skipping those that left.
  std::vector<TControl*> children = controls_;
  auto stillHere = [this](TControl* c) {
    return std::find(controls_.begin(), controls_.end(), c) != controls_.end();
  };
  for (TControl* c : children) {
    TGraphicControl* g = c->asGraphic_;
    if (!g || !stillHere(c) || !g->Visible()) continue;
    TRect clip = IntersectRect(g->BoundsRect(), Area);
    if (!clip.IsEmpty()) g->PaintClipped(clip);
  }
  for (TControl* c : controls_) {
    TWinControl* w = c->asWindow_;
    if (!w) continue;
    // Brings shared_ up to date before it is tested below.
    w->ResizeSurface();
    if (w->shared_) {
      // This paint drew over the child window's pixels: it paints them again next (PaintPending).
      const TRect clip = IntersectRect(w->BoundsRect(), Area);
      // Shifts the area into the child's pixels: for a child at (30, 20), the area (40, 25)-(60,
      // 45) becomes (10, 5)-(30, 25).
      if (!clip.IsEmpty()) w->InvalidateRect(clip.Offset(-w->Left(), -w->Top()));
      continue;
    }
    if (!w->Visible()) continue;
    TRect clip = IntersectRect(w->BoundsRect(), Area);
    if (clip.IsEmpty()) continue;
    // A child window that repaints all of it next (PaintPending) is copied once, after that.
    const TRect pending = IntersectRect(w->update_, w->ClientRect()).Offset(w->Left(), w->Top());
    if (IntersectRect(pending, clip) == clip) continue;
    CopyChildWindow(w, clip);
  }
}

// Area is in this window's pixels and is clipped to both surfaces. For a child 20 by 10 at (-5,
// 0), an Area of (0, 0)-(100, 100) gives columns 5 to 20 of the child, which land at columns 0 to
// 15 here.
void TWinControl::CopyChildWindow(TWinControl* Child, const TRect& Area) {
  TPixelView src = Child->Surface();
  // Tested only after the call to Surface, which may itself change whether the child shares.
  if (Child->shared_) return;  // its pixels are already there
  TRect inChild =
      IntersectRect(Area.Offset(-Child->Left(), -Child->Top()), {0, 0, src.Width, src.Height});
  TRect dst = IntersectRect(inChild.Offset(Child->Left(), Child->Top()), ClientRect());
  if (dst.IsEmpty()) return;
  CopyPixels(src, dst.Left - Child->Left(), dst.Top - Child->Top(), Surface(), dst.Left, dst.Top,
             dst.Width(), dst.Height());
}

void TWinControl::PaintWindow(const TRect&) {}

bool TWinControl::ComposedTranslucency() const {
  return !Parent() && native_ && TranslucentWindow() && Backend().ComposesTranslucency();
}

TPixelView TWinControl::NativeSurfaceOverWhite() {
  // Until a composed paint has filled the white picture for the current size, the caller gets an
  // empty view.
  if (!ComposedTranslucency() || overWhite_.size() != bits_.size()) return {};
  const TPixelView surface = Surface();
  return {overWhite_.empty() ? nullptr : overWhite_.data(), surface.Width, surface.Height,
          surface.Stride, 3};
}

// Passes the change up one parent at a time, clipped at each level, until the root presents it. It
// stops at a hidden window, and at one that is painting, whose own paint will show the pixels.
void TWinControl::SurfaceChanged(const TRect& Area) {
  if (inPaint_) return;
  TRect area = IntersectRect(Area, ClientRect());
  if (area.IsEmpty()) return;
  if (Parent()) {
    if (!Visible()) return;
    TRect inParent = IntersectRect(area.Offset(Left(), Top()), Parent()->ClientRect());
    CopyChildWindow(this, inParent);
    Parent()->SurfaceChanged(inParent);
  } else if (native_ && nativeVisible_) {
    native_->Present(area);
  }
}

// The window owns the context. The returned pointer stays valid when more are acquired, since the
// vector moves only the owning pointers, and ends with ReleaseDC or with the window.
HDC TWinControl::AcquireDC() {
  dcs_.push_back(std::make_unique<TWindowDC>(this));
  return dcs_.back().get();
}

void TWinControl::ReleaseDC(HDC dc) {
  // A context that is not in this window's list is ignored.
  auto it = std::find_if(dcs_.begin(), dcs_.end(), [dc](auto& p) { return p.get() == dc; });
  if (it != dcs_.end()) dcs_.erase(it);
}

// ---------------------------------------------------------------------------------------------
// Input and messages of a top-level window

void TWinControl::NativeMouseMove(TShiftState Shift, int X, int Y) {
  Application->MouseMoved(this, Shift, X, Y);
}

void TWinControl::NativeMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  Application->MousePressed(this, Button, Shift, X, Y);
}

void TWinControl::NativeMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  Application->MouseReleased(this, Button, Shift, X, Y);
}

void TWinControl::NativeMouseLeave() {
  Application->MouseLeft(this);
}

void TWinControl::NativeClose() {
  CloseRequested();
}

// The base only hides the window; the control and its native window stay and can be shown again.
void TWinControl::CloseRequested() {
  SetVisible(false);
}

// The backend reports the client area's corner, so the frame is subtracted to get the outer
// position. The fields are written directly because SetBounds would send the same move back to the
// native window.
void TWinControl::NativeMoved(int Left, int Top) {
  TRect ins = FrameInsets();
  left_ = ClampPosition(std::int64_t(Left) - ins.Left);
  top_ = ClampPosition(std::int64_t(Top) - ins.Top);
}

void TWinControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SYSCOMMAND:
      // The low four bits are masked off before comparing: 0xF012 becomes 0xF010, which is
      // SC_MOVE.
      if ((Message.WParam & 0xFFF0) == SC_MOVE) {
        if (!Parent() && native_ && nativeVisible_) native_->RunMoveLoop();
        // The command counts as handled even when there is no shown native window to move.
        return;
      }
      if ((Message.WParam & 0xFFF0) == SC_CLOSE) {
        CloseRequested();
        return;
      }
      break;
    case WM_CLOSE:
      CloseRequested();
      return;
    default:
      break;
  }
  TControl::WndProc(Message);
}

// ---------------------------------------------------------------------------------------------
// Keyboard, focus, docking and scaling

void TWinControl::NativeKeyDown(Word Key, TShiftState Shift) {
  Application->KeyPressed(this, Key, Shift);
}

void TWinControl::NativeKeyUp(Word Key, TShiftState Shift) {
  Application->KeyReleased(this, Key, Shift);
}

void TWinControl::NativeKeyPress(char Key) {
  Application->CharTyped(this, Key);
}

void TWinControl::KeyDown(Word& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(Word& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

void TWinControl::GetAccessibleInfo(TAccessibleInfo& Info) const {
  TControl::GetAccessibleInfo(Info);
  Info.Role = TAccessibleRole::Panel;
  // The base's answer is narrowed here: a window that Tab skips is not reported as focusable,
  // although CanFocus may still allow it.
  if (!TabStop()) Info.States.Exclude(asFocusable);
}

bool TWinControl::CanFocus() const {
  return VisibleAndEnabledUp();
}

int TWinControl::DockClientCount() const {
  int n = 0;
  for (TControl* c : controls_)
    if (c->HostDockSite() == this) ++n;
  return n;
}

TControl* TWinControl::DockClients(int Index) const {
  for (TControl* c : controls_)
    if (c->HostDockSite() == this && Index-- == 0) return c;
  throw EPlatformError("dock client index out of range");
}

void TWinControl::GetSiteInfo(TControl* Client, TRect& InfluenceRect, TPoint MousePos,
                              bool& CanDock) {
  if (OnGetSiteInfo) OnGetSiteInfo(this, Client, InfluenceRect, MousePos, CanDock);
}

void TWinControl::DockOver(TDragDockObject* Source, int X, int Y, TDragState State, bool& Accept) {
  // Where the dock manager would put it.
  if (Source && Source->Control()) {
    TControl* c = Source->Control();
    TRect area = ClientRect();
    AdjustClientRect(area);
    // Without the dock manager the rectangle follows the mouse, keeping the grip point at Offset
    // inside it.
    TRect r = {X - Source->Offset.X, Y - Source->Offset.Y, 0, 0};
    r.Right = r.Left + c->Width();
    r.Bottom = r.Top + c->Height();
    Source->DropAlign = alNone;
    if (useDockManager_) {
      const int left = X - area.Left, right = area.Right - X;
      const int top = Y - area.Top, bottom = area.Bottom - Y;
      // The nearest side wins, and ties go to left, right, top, bottom in that order. In an area
      // of 200 by 100, a point at (30, 40) has the distances 30, 170, 40 and 60, so it docks left;
      // a control 150 wide is cut to 100 there.
      const int nearest = std::min({left, right, top, bottom});
      Source->DropAlign = nearest == left    ? alLeft
                          : nearest == right ? alRight
                          : nearest == top   ? alTop
                                             : alBottom;
      // The docked control keeps its width (height) but takes at most half the site.
      const int w = std::min(c->Width(), area.Width() / 2);
      const int h = std::min(c->Height(), area.Height() / 2);
      switch (Source->DropAlign) {
        case alLeft:
          r = {area.Left, area.Top, area.Left + w, area.Bottom};
          break;
        case alRight:
          r = {area.Right - w, area.Top, area.Right, area.Bottom};
          break;
        case alTop:
          r = {area.Left, area.Top, area.Right, area.Top + h};
          break;
        default:
          r = {area.Left, area.Bottom - h, area.Right, area.Bottom};
          break;
      }
    }
    // DockRect is kept in screen pixels; DockDrop converts it back.
    const TPoint origin = ClientToScreen({0, 0});
    Source->DockRect = r.Offset(origin.X, origin.Y);
  }
  // Runs last, so the handler sees the proposed place and can change it in Source, from which
  // DockDrop takes it.
  if (OnDockOver) OnDockOver(this, Source, X, Y, State, Accept);
}

void TWinControl::DockDrop(TDragDockObject* Source, int X, int Y) {
  if (!Source || !Source->Control()) return;
  TControl* c = Source->Control();
  const TPoint origin = ClientToScreen({0, 0});
  const TRect r = Source->DockRect.Offset(-origin.X, -origin.Y);
  // Alignment is off while the control changes parent and gets its bounds, so InsertControl starts
  // no layout for it. It is set again at the end, when the control already has the docked width or
  // height that AlignControls keeps.
  c->SetAlign(alNone);
  c->SetParent(this);
  c->hostDockSite_ = this;
  c->SetBounds(r.Left, r.Top, r.Width(), r.Height());
  if (Source->DropAlign != alNone) c->SetAlign(Source->DropAlign);
  if (OnDockDrop) OnDockDrop(this, Source, X, Y);
}

// Without a handler the control is free to leave.
bool TWinControl::DoUnDock(TWinControl* NewTarget, TControl* Client) {
  bool allow = true;
  if (OnUnDock) OnUnDock(this, Client, NewTarget, allow);
  return allow;
}

void TWinControl::ChangeScale(int M, int D) {
  if (M == D || D == 0) return;
  // Holds Realign off while sizes are only partly scaled; otherwise a child stretched by layout
  // could then be scaled a second time. The inner block ends before the Realign below so that the
  // counter is lowered again by then.
  ++aligning_;
  {
    struct TGuard {
      int& n;
      ~TGuard() { --n; }
    } guard{aligning_};
    TControl::ChangeScale(M, D);
    const std::vector<TControl*> children = controls_;
    for (TControl* c : children) c->ChangeScale(M, D);
  }
  Realign();
}

// ---------------------------------------------------------------------------------------------
// TCustomControl

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner),
      dc_(std::make_unique<TWindowDC>(this)),
      canvas_(std::make_unique<TCanvas>(dc_.get())) {}

// Members are destroyed in reverse order of declaration, so the canvas goes before the context it
// draws on.
TCustomControl::~TCustomControl() = default;

TCanvas* TCustomControl::Canvas() {
  return canvas_.get();
}

// Limits the context to Clip for the length of Paint. The guard removes the clip even if Paint
// throws, so later drawing on Canvas outside a paint reaches the whole client area again.
void TCustomControl::PaintWindow(const TRect& Clip) {
  struct TGuard {
    TWindowDC& dc;
    ~TGuard() { dc.ClearClip(); }
  } guard{*dc_};
  dc_->SetClip(Clip);
  // Renewed for each paint, so a font that Paint left on the canvas does not carry over, and a
  // changed control font takes effect.
  canvas_->Font()->Assign(Font());
  Paint();
}

}  // namespace lyth
