/*
 * Keeps a control's place, size, state and links to its parent, and raises its events. Changes of
 * place and size run through SetBounds, which asks CheckNewSize, checks the platform limits,
 * reserves the pixel cost, stores the values, and then repaints, resizes and realigns.
 * ApplyAnchors and ChangeScale work out new bounds and hand them to SetBounds too. A
 * TGraphicControl paints through a device context that SyncCanvas ties to the parent's surface.
 * Focus and keyboard questions climb the parent chain to the form, which holds the focused
 * control.
 */
#include "lyth/platform/framework/Control.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Limits.h"
#include "lyth/platform/framework/Accessible.h"
#include "lyth/platform/framework/Actions.h"
#include "lyth/platform/framework/Application.h"
#include "lyth/platform/framework/DragDrop.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/framework/Menus.h"
#include "lyth/platform/framework/PublishedControls.h"
#include "lyth/platform/framework/SizeConstraints.h"
#include "lyth/platform/framework/SurfaceDC.h"
#include "lyth/platform/framework/WinControl.h"

namespace lyth {

namespace {

// Refuses a size or position past the platform's limits (lyth/platform/base/Limits.h); sizes below
// 0 have been made 0.
void CheckBounds(std::int64_t Left, std::int64_t Top, std::int64_t Width, std::int64_t Height) {
  if (Left < -kMaxControlPosition || Left > kMaxControlPosition || Top < -kMaxControlPosition ||
      Top > kMaxControlPosition)
    throw EPlatformError("control position out of range (" + std::to_string(Left) + ", " +
                         std::to_string(Top) + "): at most " + std::to_string(kMaxControlPosition) +
                         " pixels either way");
  // Two sides within the limit can still make too many bytes together, so the area is tested as
  // well. The side test comes first and keeps oversized values out of PictureBytes24.
  if (Width > kMaxControlSide || Height > kMaxControlSide ||
      PictureBytes24(std::uint64_t(Width), std::uint64_t(Height)) > kMaxBitmapBytes)
    throw EPlatformError("control size too large (" + std::to_string(Width) + " x " +
                         std::to_string(Height) + "): at most " + std::to_string(kMaxControlSide) +
                         " pixels a side and " + std::to_string(kMaxBitmapBytes >> 20) +
                         " MiB of 24-bit pixels");
}

}  // namespace

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner),
      font_(std::make_unique<TFont>()),
      constraints_(std::make_unique<TSizeConstraints>()) {
  RegisterControlClasses();
  font_->OnChange = [this](TObject*) { FontChanged(); };
  // Applies changed limits to the present size: a control 50 wide whose MinWidth becomes 80 gets w
  // = 80 and grows. A refusal by OnCanResize leaves the size as it is.
  constraints_->OnChange = [this](TObject*) {
    int w = width_, h = height_;
    if (CheckNewSize(w, h)) SetBounds(left_, top_, w, h);
  };
}

TControl::~TControl() {
  // The action, the menu, the application and the parent refer to this control by plain pointer,
  // so they are told before its members go.
  if (action_) action_->UnRegisterClient(this);
  if (popupMenu_) popupMenu_->RemoveClient(this);
  Application->ControlDestroying(this);
  if (parent_) parent_->RemoveControl(this);
  parent_ = nullptr;
}

void TControl::SetParent(TWinControl* AParent) {
  if (AParent == parent_) return;
  // Runs before anything changes, so a refusal leaves the old parent in place. A cycle of parents
  // would keep walks up the chain, such as ClientOrigin, from ending.
  for (TWinControl* p = AParent; p; p = p->Parent())
    if (p == this) throw EPlatformError("control " + Name() + " cannot be put inside itself");
  if (parent_) parent_->RemoveControl(this);
  parent_ = AParent;
  // A new parent clears the dock site, so docking code has to set it after SetParent.
  hostDockSite_ = nullptr;
  if (parent_) parent_->InsertControl(this);
  // Anchor distances measured in the old parent mean nothing in the new one, so they are taken
  // afresh.
  KeepAnchorBase();
  // A window's cost depends on whether it has a parent; leaving one cannot be refused.
  sizeCharge_.Force(SizeCost(width_, height_));
}

std::uint64_t TControl::SizeCost(int, int) const {
  return 0;
}

void TControl::SizeCostChanged() {
  sizeCharge_.Set(SizeCost(width_, height_), "a control of " + std::to_string(width_) + " x " +
                                                 std::to_string(height_) + " pixels");
}

void TControl::SetParentComponent(TComponent* Value) {
  // A Value that is not a window, nullptr included, leaves the parent unchanged.
  if (auto* window = dynamic_cast<TWinControl*>(Value)) SetParent(window);
}

TComponent* TControl::GetParentComponent() const {
  return parent_;
}

void TControl::SetLeft(int Value) {
  SetBounds(Value, top_, width_, height_);
}
void TControl::SetTop(int Value) {
  SetBounds(left_, Value, width_, height_);
}
void TControl::SetWidth(int Value) {
  SetBounds(left_, top_, Value, height_);
}
void TControl::SetHeight(int Value) {
  SetBounds(left_, top_, width_, Value);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  // A plain move skips the size events and limits. When the size is refused, the move that came
  // with it is dropped too.
  if ((AWidth != width_ || AHeight != height_) && !CheckNewSize(AWidth, AHeight)) return;
  CheckBounds(ALeft, ATop, AWidth, AHeight);
  // Compared after the limits were applied: asking for width 10 on a control held at its minimum
  // of 50 ends here, without repaint or OnResize.
  if (ALeft == left_ && ATop == top_ && AWidth == width_ && AHeight == height_) return;
  const TRect old = BoundsRect();
  const bool resized = AWidth != width_ || AHeight != height_;
  // Reserved before the fields are written, so an exception from the budget leaves the old bounds
  // whole.
  if (resized)
    sizeCharge_.Set(SizeCost(AWidth, AHeight), "a control of " + std::to_string(AWidth) + " x " +
                                                   std::to_string(AHeight) + " pixels");
  left_ = ALeft;
  top_ = ATop;
  width_ = AWidth;
  height_ = AHeight;
  if (parent_ && visible_) {
    // The old area must be repainted to show what lay beneath, the new one to show the control.
    parent_->InvalidateRect(old);
    parent_->InvalidateRect(BoundsRect());
  }
  // A move made by ApplyAnchors keeps the earlier base, so a series of parent resizes is reckoned
  // from the same numbers and rounding does not add up.
  if (!anchoring_) KeepAnchorBase();
  if (resized) Resize();
  if (parent_ && align_ != alNone) parent_->Realign();
}

// The frame is added in 64 bits: a client size near the int range is refused, not wrapped.
void TControl::SetClientWidth(int Value) {
  // The frame is the difference between outer and client width: with 108 outside and 100 inside, a
  // Value of 200 gives 208.
  const std::int64_t width =
      std::max<std::int64_t>(0, std::int64_t(Value) + width_ - ClientWidth());
  // Checked while still 64 bits wide, because the cast to int below could otherwise change the
  // value.
  CheckBounds(left_, top_, width, height_);
  SetWidth(int(width));
}
void TControl::SetClientHeight(int Value) {
  const std::int64_t height =
      std::max<std::int64_t>(0, std::int64_t(Value) + height_ - ClientHeight());
  CheckBounds(left_, top_, width_, height);
  SetHeight(int(height));
}

// Screen positions are sums over the chain of parents; they saturate at the int range.
TPoint TControl::ClientOrigin() const {
  // Ends the recursion at the top of the chain. Below it the offsets add up: a parent origin of
  // (100, 50) and a control at (10, 20) give (110, 70).
  if (!parent_) return {left_, top_};
  TPoint p = parent_->ClientOrigin();
  return {ClampToInt(std::int64_t(p.X) + left_), ClampToInt(std::int64_t(p.Y) + top_)};
}

TPoint TControl::ClientToScreen(TPoint P) const {
  TPoint o = ClientOrigin();
  return {ClampToInt(std::int64_t(P.X) + o.X), ClampToInt(std::int64_t(P.Y) + o.Y)};
}

TPoint TControl::ScreenToClient(TPoint P) const {
  TPoint o = ClientOrigin();
  return {ClampToInt(std::int64_t(P.X) - o.X), ClampToInt(std::int64_t(P.Y) - o.Y)};
}

void TControl::SetAlign(TAlign Value) {
  if (Value == align_) return;
  align_ = Value;
  if (parent_) parent_->Realign();
}

void TControl::SetVisible(bool Value) {
  if (Value == visible_) return;
  visible_ = Value;
  if (parent_) {
    // Asks the parent directly, because Invalidate does nothing once visible_ is false and a
    // hidden control's place must still be repainted.
    parent_->InvalidateRect(BoundsRect());
    if (align_ != alNone) parent_->Realign();
  }
}

bool TControl::Showing() const {
  // A control without a parent answers false here, so a top-level window needs its own override to
  // end the chain with true.
  return visible_ && parent_ && parent_->Showing();
}

void TControl::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  Invalidate();
}

void TControl::SetShowHint(bool Value) {
  // Cleared before the comparison: writing the value it already has also stops the control from
  // following its parent.
  parentShowHint_ = false;
  if (Value == showHint_) return;
  showHint_ = Value;
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->ChildShowHintChanged();
}

void TControl::SetParentShowHint(bool Value) {
  if (Value == parentShowHint_) return;
  parentShowHint_ = Value;
  if (Value) ParentShowHintChanged();
}

void TControl::ParentShowHintChanged() {
  if (!parentShowHint_ || !parent_) return;
  // An equal value stops the change from travelling further down this branch.
  if (parent_->ShowHint() == showHint_) return;
  showHint_ = parent_->ShowHint();
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->ChildShowHintChanged();
}

void TControl::SetColor(TColor Value) {
  if (Value == color_) return;
  color_ = Value;
  Invalidate();
}

void TControl::SetCaption(const std::string& Value) {
  if (Value == caption_) return;
  caption_ = Value;
  Invalidate();
}

void TControl::Invalidate() {
  if (parent_ && visible_) parent_->InvalidateRect(BoundsRect());
}

void TControl::Update() {
  if (parent_) parent_->Update();
}

LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam) {
  // Result starts at 0, which is therefore the answer to a message that WndProc leaves alone.
  TMessage message{Msg, WParam, LParam, 0};
  WndProc(message);
  return message.Result;
}

void TControl::WndProc(TMessage&) {}

void TControl::Click() {
  if (action_)
    action_->Execute(this);
  else if (OnClick)
    OnClick(this);
}

void TControl::SetCursor(TCursor Value) {
  if (Value == cursor_) return;
  cursor_ = Value;
  Application->CursorChanged();
}

void TControl::SetAction(TBasicAction* Value) {
  if (Value == action_) return;
  if (action_) action_->UnRegisterClient(this);
  action_ = Value;
  if (action_) {
    action_->RegisterClient(this);
    ActionChange(action_);
  }
}

void TControl::ActionChange(TBasicAction* Sender) {
  // Settings come from a TAction; another kind of TBasicAction still runs on Click but changes
  // nothing here.
  auto* action = dynamic_cast<TAction*>(Sender);
  if (!action) return;
  // An empty action caption keeps the control's own text, whereas an empty hint does replace the
  // control's hint.
  if (!action->Caption().empty()) SetCaption(action->Caption());
  SetEnabled(action->Enabled());
  SetHint(action->Hint());
  SetVisible(action->Visible());
}

void TControl::SetAnchors(TAnchors Value) {
  if (Value == anchors_) return;
  anchors_ = Value;
  KeepAnchorBase();
}

void TControl::SetConstraints(TSizeConstraints* Value) {
  constraints_->Assign(Value);
}

void TControl::SetPopupMenu(TPopupMenu* Value) {
  if (Value == popupMenu_) return;
  if (popupMenu_) popupMenu_->RemoveClient(this);
  popupMenu_ = Value;
  if (popupMenu_) popupMenu_->AddClient(this);
}

void TControl::KeepAnchorBase() {
  // Without a parent there is nothing to measure against, and ApplyAnchors does nothing until a
  // base is known.
  anchorKnown_ = parent_ != nullptr;
  if (!parent_) return;
  const TRect client = parent_->ClientRect();
  anchorBounds_ = BoundsRect();
  anchorParent_ = {client.Width(), client.Height()};
}

// The anchored edges keep their distances to the parent's edges; an axis anchored on neither
// side keeps the control's centre at the same fraction of the parent.
void TControl::ApplyAnchors(const TRect& ParentClient) {
  if (!anchorKnown_ || align_ != alNone) return;
  // While the form is being loaded, the bounds present become the base instead of being shifted.
  if (ComponentState().Contains(csLoading)) {
    KeepAnchorBase();
    return;
  }
  const std::int64_t dw = std::int64_t(ParentClient.Width()) - anchorParent_.cx;
  const std::int64_t dh = std::int64_t(ParentClient.Height()) - anchorParent_.cy;
  // The bounds are compared too: when the parent is back at its base size, dw and dh are 0, but a
  // control moved earlier must still return.
  if (dw == 0 && dh == 0 && anchorBounds_ == BoundsRect()) return;
  // Works out one axis. With pos 10, size 100 and a parent growing from 300 to 360, both anchors
  // give size 160, the far one alone gives pos 70, and the near one alone changes nothing.
  auto axis = [](bool near, bool far, std::int64_t pos, std::int64_t size, std::int64_t delta,
                 std::int64_t base, std::int64_t& newPos, std::int64_t& newSize) {
    newPos = pos;
    newSize = size;
    if (near && far) {
      newSize = size + delta;
    } else if (far) {
      newPos = pos + delta;
    } else if (!near && base > 0) {
      // With the same numbers the centre 60 becomes 60 * 360 / 300 = 72, so pos is 22. The test
      // for base > 0 prevents a division by zero.
      newPos = (pos + size / 2) * (base + delta) / base - size / 2;
    }
  };
  std::int64_t l, w, t, h;
  axis(anchors_.Contains(akLeft), anchors_.Contains(akRight), anchorBounds_.Left,
       anchorBounds_.Width(), dw, anchorParent_.cx, l, w);
  axis(anchors_.Contains(akTop), anchors_.Contains(akBottom), anchorBounds_.Top,
       anchorBounds_.Height(), dh, anchorParent_.cy, t, h);
  // Resets the flag even when SetBounds or an event handler throws; left on, it would stop later
  // moves from renewing the anchor base.
  struct TGuard {
    bool& flag;
    ~TGuard() { flag = false; }
  } guard{anchoring_};
  anchoring_ = true;
  // A control 100 wide in a parent that shrinks by 150 would get -50 and becomes 0 wide. The base
  // is kept, so the width returns when the parent grows again.
  SetBounds(ClampPosition(l), ClampPosition(t),
            int(std::clamp<std::int64_t>(w, 0, kMaxControlSide)),
            int(std::clamp<std::int64_t>(h, 0, kMaxControlSide)));
}

bool TControl::CheckNewSize(int& NewWidth, int& NewHeight) {
  bool resize = true;
  // The handler may change the proposed size as well as refuse it; the limits below apply to what
  // it leaves.
  if (OnCanResize) OnCanResize(this, NewWidth, NewHeight, resize);
  if (!resize) return false;
  int minW = constraints_->MinWidth(), minH = constraints_->MinHeight();
  int maxW = constraints_->MaxWidth(), maxH = constraints_->MaxHeight();
  // The handler edits local copies, so its limits hold for this change and Constraints stays as it
  // was.
  if (OnConstrainedResize) OnConstrainedResize(this, minW, minH, maxW, maxH);
  if (maxW > 0 && NewWidth > maxW) NewWidth = maxW;
  if (maxH > 0 && NewHeight > maxH) NewHeight = maxH;
  // Minimums come after maximums and win a conflict: with maximum 50 and minimum 80, a width of 60
  // becomes 50, then 80.
  if (minW > 0 && NewWidth < minW) NewWidth = minW;
  if (minH > 0 && NewHeight < minH) NewHeight = minH;
  NewWidth = std::max(0, NewWidth);
  NewHeight = std::max(0, NewHeight);
  return true;
}

void TControl::BeginDrag(bool Immediate, int Threshold) {
  Application->DragManager().BeginDrag(this, Immediate, Threshold);
}

void TControl::EndDrag(bool Drop) {
  // The drag manager runs one drag for the whole program, so a control that is not its source must
  // not end it.
  if (Dragging()) Application->DragManager().EndDrag(Drop);
}

bool TControl::Dragging() const {
  return Application->DragManager().Source() == this;
}

bool TControl::DoContextPopup(TPoint MousePos) {
  bool handled = false;
  if (OnContextPopup) OnContextPopup(this, MousePos, handled);
  return handled;
}

void TControl::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) {
  // Without a handler the control refuses the drag.
  Accept = static_cast<bool>(OnDragOver);
  if (OnDragOver) OnDragOver(this, Source, X, Y, State, Accept);
}

void TControl::DragDrop(TObject* Source, int X, int Y) {
  if (OnDragDrop) OnDragDrop(this, Source, X, Y);
}

void TControl::DoStartDrag(TDragObject*& DragObject) {
  if (OnStartDrag) OnStartDrag(this, DragObject);
}

void TControl::DoEndDrag(TObject* Target, int X, int Y) {
  if (OnEndDrag) OnEndDrag(this, Target, X, Y);
}

void TControl::DoStartDock(TDragDockObject*& DragObject) {
  if (OnStartDock) OnStartDock(this, DragObject);
}

void TControl::DoEndDock(TObject* Target, int X, int Y) {
  if (OnEndDock) OnEndDock(this, Target, X, Y);
}

// Rounds to nearest, halves away from zero; -1 for a zero denominator.
int MulDiv(int Number, int Numerator, int Denominator) {
  if (Denominator == 0) return -1;
  std::int64_t p = std::int64_t(Number) * Numerator;
  std::int64_t d = Denominator;
  // Moves the sign to the numerator, so the rounding below deals with a positive divisor.
  if (d < 0) {
    d = -d;
    p = -p;
  }
  // Adds half the divisor to the magnitude before dividing: 7 / 2 gives (7 + 1) / 2 = 4, and -7 /
  // 2 gives -4.
  const std::int64_t q = p >= 0 ? (p + d / 2) / d : -((-p + d / 2) / d);
  return ClampToInt(q);
}

void TControl::ChangeScale(int M, int D) {
  if (M == D || D == 0) return;
  const int l = MulDiv(left_, M, D), t = MulDiv(top_, M, D);
  // The size is the distance between scaled edges. At 3 / 2, left 1 and width 1 give edges 2 and
  // 3, so width 1, and a neighbour at 2 moves to 3 and still touches. Scaling the width itself
  // would give 2 and overlap.
  const int w = MulDiv(left_ + width_, M, D) - l, h = MulDiv(top_ + height_, M, D) - t;
  // The limits are scaled before SetBounds, or the old ones would cut the new size. The new bounds
  // are already computed, since a changed limit can resize the control. A limit of 0 stays 0,
  // meaning none.
  constraints_->SetMinWidth(MulDiv(constraints_->MinWidth(), M, D));
  constraints_->SetMaxWidth(MulDiv(constraints_->MaxWidth(), M, D));
  constraints_->SetMinHeight(MulDiv(constraints_->MinHeight(), M, D));
  constraints_->SetMaxHeight(MulDiv(constraints_->MaxHeight(), M, D));
  SetBounds(l, t, w, h);
  font_->SetHeight(MulDiv(font_->Height(), M, D));
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::FontChanged() {
  Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TGraphicControl

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner),
      dc_(std::make_unique<TControlDC>(nullptr)),
      canvas_(std::make_unique<TCanvas>(dc_.get())) {
  asGraphic_ = this;
}

TGraphicControl::~TGraphicControl() {
  // Cleared before the TControl destructor runs, so that painting no longer finds a windowless
  // control here.
  asGraphic_ = nullptr;
}

void TGraphicControl::SyncCanvas() {
  // Parent and position may have changed since the last use, so window, origin and clip are all
  // set again. Origin and clip are in the parent's client pixels.
  dc_->SetWindow(Parent());
  dc_->Origin = {Left(), Top()};
  dc_->SetClip(BoundsRect());
}

void TGraphicControl::PickUpBackground(HDC Dest, const TRect& Area) {
  TWinControl* parent = Parent();
  if (!parent || !Dest) return;
  HDC dc = GetDC(parent->Handle());
  // The source is in parent pixels: for a control at (40, 30) and an Area starting at (5, 0),
  // copying starts at (45, 30).
  BitBlt(Dest, 0, 0, Area.Width(), Area.Height(), dc, Left() + Area.Left, Top() + Area.Top,
         SRCCOPY);
  ReleaseDC(parent->Handle(), dc);
}

TCanvas* TGraphicControl::Canvas() {
  // During a paint the clip is narrowed to the area being repainted; syncing then would widen it
  // to the whole control.
  if (!inPaint_) SyncCanvas();
  return canvas_.get();
}

void TGraphicControl::PaintClipped(const TRect& Clip) {
  // A Paint that leads to another paint of the same control is stopped here instead of recursing.
  if (inPaint_ || !Parent()) return;
  SyncCanvas();
  dc_->SetClip(IntersectRect(Clip, BoundsRect()));
  canvas_->Font()->Assign(Font());
  // Ends the paint even when Paint throws: the flag falls first, then the clip goes back to the
  // whole control.
  struct TGuard {
    TGraphicControl* self;
    ~TGuard() {
      self->inPaint_ = false;
      self->SyncCanvas();
    }
  } guard{this};
  inPaint_ = true;
  Paint();
}

}  // namespace lyth

// ---------------------------------------------------------------------------------------------
// Focus and keys

namespace lyth {

namespace {
// Finds the outermost parent, nullptr when that is not a form. A form finds itself, which is why
// callers also test form != this.
TForm* FormOf(const TControl* Control) {
  const TControl* top = Control;
  while (top->Parent()) top = top->Parent();
  return dynamic_cast<TForm*>(const_cast<TControl*>(top));
}
}  // namespace

bool TControl::VisibleAndEnabledUp() const {
  for (const TControl* c = this; c; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return true;
}

bool TControl::CanFocus() const {
  return tabStop_ && VisibleAndEnabledUp();
}

bool TControl::IsTabStop() const {
  // CanFocus is virtual and an override may leave the tab stop out, so tabStop_ is asked here
  // again.
  return tabStop_ && CanFocus();
}

bool TControl::Focused() const {
  TForm* form = FormOf(this);
  return form && form != this && form->FocusedControl() == this;
}

void TControl::SetFocus() {
  if (TForm* form = FormOf(this); form && form != this) form->SetFocusedControl(this);
}

bool TControl::ShowsFocusCue() const {
  TForm* form = FormOf(this);
  return form && form != this && form->FocusedControl() == this && form->FocusCues();
}

void TControl::GetAccessibleInfo(TAccessibleInfo& Info) const {
  Info.Role = TAccessibleRole::Filler;
  Info.Name = Caption();
  Info.Description = Hint();
  Info.States = {};
  bool enabled = true;
  // Being enabled depends on the whole chain: an enabled button in a disabled panel reports
  // neither asEnabled nor asSensitive, yet keeps asVisible, which is its own flag.
  for (const TControl* c = this; c; c = c->Parent()) enabled = enabled && c->Enabled();
  if (enabled) Info.States.Include(asEnabled).Include(asSensitive);
  if (Visible()) Info.States.Include(asVisible);
  if (Showing()) Info.States.Include(asShowing);
  if (CanFocus() && (TabStop() || Parent())) Info.States.Include(asFocusable);
  if (Focused()) Info.States.Include(asFocused);
}

void TControl::DoEnter() {}
void TControl::DoExit() {}
void TControl::KeyDown(Word& /*Key*/, TShiftState /*Shift*/) {}
void TControl::KeyUp(Word& /*Key*/, TShiftState /*Shift*/) {}
void TControl::KeyPress(char& /*Key*/) {}

char AcceleratorOf(const std::string& Text) {
  const std::string& text = Text;
  // Stops before the last character, so a trailing '&' counts for nothing and an empty text never
  // enters the loop.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    // std::isalnum needs a value in the unsigned char range; a UTF-8 byte held in a signed char
    // could be negative.
    const auto next = static_cast<unsigned char>(text[i + 1]);
    if (next == '&') {
      // Steps over the second '&' of a pair: "A&&B&C" gives 'C', not 'B'.
      ++i;
      continue;
    }
    if (std::isalnum(next)) return static_cast<char>(std::toupper(next));
    // The first single '&' decides: with a space after it the result is 0, even if a later '&'
    // precedes a letter.
    return 0;
  }
  return 0;
}

char TControl::Accelerator() const {
  return AcceleratorOf(Caption());
}

void TControl::AcceleratorPressed() {
  // A control that cannot take the focus is still clicked.
  if (CanFocus()) SetFocus();
  Click();
}

}  // namespace lyth
