/*
 * Runs the program's windows: sets up and closes forms, routes mouse input to controls, paints
 * queued windows and times hints. Run, ProcessMessages and RunUntilIdle all loop over
 * HandlePending, which dispatches events, then runs timers, then paints. The mouse methods share
 * raw pointers to the hovered, pressed and capturing controls; handlers may free a control at any
 * point, so ControlDestroying clears whatever still refers to it. A form joins the screen's list
 * in its constructor, but reads its resource later, in AfterConstruction.
 */
#include "platform/controls/Forms.h"

#include <algorithm>
#include <cstdlib>

#include "platform/base/Platform.h"
#include "platform/components/FormReader.h"
#include "platform/components/Published.h"
#include "platform/graphics/Resources.h"

namespace lyth {

namespace {

constexpr std::uint64_t kDoubleClickTime = 500;
// In pixels and tested on each axis separately, limit included: a second press 4 across and 4 down
// still counts, one 5 across does not.
constexpr int kDoubleClickDistance = 4;
// The cursor's height: a hint is placed this far below the hot spot.
constexpr int kCursorHeight = 20;
// The longest wait of the loop for input when no timer is due.
constexpr int kIdleWait = 500;
// RunUntilIdle gives up after this many rounds that all did something.
constexpr int kRunUntilIdleRounds = 10000;

}  // namespace

// The screen's part is declared before the application's and so outlives it: the forms leave
// its list as the application frees them at exit.
TScreen& ScreenInstance() {
  return TPlatform::Instance().Screen.Get<TScreen>([] { return new TScreen; });
}
TMouse& MouseInstance() {
  return TPlatform::Instance().Mouse.Get<TMouse>([] { return new TMouse; });
}
TApplication& ApplicationInstance() {
  return TPlatform::Instance().Application.Get<TApplication>([] { return new TApplication; });
}

// ---------------------------------------------------------------------------------------------
// TForm

TForm::TForm(TComponent* AOwner) : TCustomControl(AOwner) {
  // A new form stays hidden until it is shown; the client size is a starting value that the form's
  // resource may replace.
  SetVisible(false);
  SetClientWidth(320);
  SetClientHeight(240);
  Screen->AddForm(this);
}

TForm::~TForm() {
  Screen->RemoveForm(this);
}

// Runs after the constructors because inside TForm's own constructor the object's dynamic type is
// still TForm, not the derived form whose name selects the resource. The resource is read before
// OnCreate fires, so the handler finds the form loaded. A form with no resource still gets
// OnCreate.
void TForm::AfterConstruction() {
  const std::string name = ClassNameOf(*this);
  if (FindResource("FORM", name)) ReadFormResource(this, name);
  if (OnCreate) OnCreate(this);
}

void TForm::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // Both style words are built from scratch and replace what the base class put in Params.
  DWORD style = WS_CLIPCHILDREN;
  DWORD ex = 0;
  switch (borderStyle_) {
    case bsNone:
      style |= WS_POPUP;
      break;
    case bsSingle:
      style |= WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
      break;
    case bsSizeable:
      style |= WS_OVERLAPPEDWINDOW;
      break;
    case bsDialog:
      style |= WS_POPUP | WS_CAPTION | WS_SYSMENU;
      ex |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
      break;
    case bsToolWindow:
      style |= WS_CAPTION | WS_SYSMENU;
      ex |= WS_EX_TOOLWINDOW;
      break;
    case bsSizeToolWin:
      style |= WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;
      ex |= WS_EX_TOOLWINDOW;
      break;
  }
  Params.Style = style;
  Params.ExStyle = ex;
}

// The style takes effect in CreateParams, so an existing window has to be destroyed and made
// again. Client size and visibility are read first, while the old window and frame still stand;
// the size is then set again because a different frame takes a different amount of room. Without a
// handle, none is created here.
void TForm::SetBorderStyle(TFormBorderStyle Value) {
  if (Value == borderStyle_) return;
  const int clientWidth = ClientWidth(), clientHeight = ClientHeight();
  const bool hadHandle = HandleAllocated();
  const bool visible = Visible();
  if (hadHandle) DestroyHandle();
  borderStyle_ = Value;
  SetClientWidth(clientWidth);
  SetClientHeight(clientHeight);
  if (hadHandle) {
    HandleNeeded();
    if (visible) ShowWindowState(true, true);
  }
  Invalidate();
}

// Hides the form without freeing it. Closing the main form also ends Run.
void TForm::Close() {
  SetVisible(false);
  if (Application->MainForm() == this) Application->Terminate();
}

void TForm::CloseRequested() {
  Close();
}

void TForm::Paint() {
  TCanvas& canvas = *Canvas();
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(Color());
  canvas.FillRect(ClientRect());
}

// ---------------------------------------------------------------------------------------------
// TScreen, TMouse

int TScreen::Width() const {
  return Backend().Screen().Size().cx;
}
int TScreen::Height() const {
  return Backend().Screen().Size().cy;
}

void TScreen::RemoveForm(TForm* Form) {
  forms_.erase(std::remove(forms_.begin(), forms_.end(), Form), forms_.end());
}

TPoint TMouse::CursorPos() const {
  return Backend().CursorPos();
}

// ---------------------------------------------------------------------------------------------
// TApplication

TApplication::TApplication() : TComponent(nullptr) {}

TApplication::~TApplication() {
  // The forms go while the application's own state still exists: they report to it as they go.
  Reset();
}

void TApplication::Reset() {
  // The hint goes first, while hintWindow_ still points to a live window. The loop then deletes
  // the last component and asks for the count again each time, since one destructor may remove
  // further components.
  CancelHint();
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  hintWindow_ = nullptr;
  mainForm_ = nullptr;
  terminated_ = false;
  showHint_ = true;
  hintColor_ = clInfoBk;
  hintPause_ = 500;
  hintHidePause_ = 2500;
  capture_ = nullptr;
  captureWindow_ = nullptr;
  hover_ = nullptr;
  pressed_ = nullptr;
  hintControl_ = nullptr;
  hintShowAt_.reset();
  hintHideAt_.reset();
  lastPress_ = {};
}

void TApplication::Initialize() {
  Backend();  // raises the error now when the program installed none
  if (showHint_ && !hintWindow_) MakeHintWindow();
}

void TApplication::Run() {
  if (!mainForm_) return;
  mainForm_->Show();
  while (!terminated_) {
    const bool busy = HandlePending();
    // Handlers run by HandlePending may have terminated the application or freed the main form,
    // which sets mainForm_ to null, so this is tested before waiting.
    if (terminated_ || Backend().Broken() || !mainForm_) break;
    if (!busy) Backend().DispatchEvents(WaitTimeout());
  }
}

// Stops quietly after 1000 busy rounds, so a window that keeps asking for paint cannot hold the
// caller for good.
void TApplication::ProcessMessages() {
  for (int round = 0; round < 1000 && HandlePending(); ++round) {
  }
}

// The count is tested after a busy round: 10000 of them pass, and the 10001st throws.
void TApplication::RunUntilIdle() {
  for (int round = 0; HandlePending(); ++round)
    if (round >= kRunUntilIdleRounds)
      throw EPlatformError(
          "the application never became idle (a paint that always invalidates again?)");
}

bool TApplication::HandlePending() {
  bool any = Backend().DispatchEvents(0);
  // The call stands left of the || so that it runs even when any is already true. Painting comes
  // last and so picks up what events and timers changed in this round.
  any = RunTimers() || any;
  any = PaintWindows() || any;
  return any;
}

int TApplication::WaitTimeout() {
  std::optional<std::uint64_t> next;
  for (auto& t : {hintShowAt_, hintHideAt_})
    if (t && (!next || *t < *next)) next = t;
  if (!next) return kIdleWait;
  const std::uint64_t now = Backend().NowMs();
  // Also keeps the unsigned subtraction below from wrapping. A hint due in 120 ms gives a wait of
  // 120, one due in 2500 ms is cut to 500.
  if (*next <= now) return 0;
  return static_cast<int>(std::min<std::uint64_t>(*next - now, kIdleWait));
}

bool TApplication::PaintWindows() {
  bool any = false;
  // Iterates over a copy because painting may register or unregister windows. Each pointer is
  // looked up in the live list before it is used, as its window may be gone by then.
  std::vector<TWinControl*> windows = windows_;
  for (TWinControl* w : windows) {
    if (std::find(windows_.begin(), windows_.end(), w) == windows_.end()) continue;
    // A hidden window with paint queued does not count as work; otherwise the loops would not
    // become idle.
    if (!w->Showing() || !w->PaintQueued()) continue;
    w->PaintPending();
    any = true;
  }
  return any;
}

bool TApplication::RunTimers() {
  const std::uint64_t now = Backend().NowMs();
  bool any = false;
  if (hintShowAt_ && now >= *hintShowAt_) {
    hintShowAt_.reset();
    // The mouse may have moved to another control since the hint was scheduled.
    if (hintControl_ && hintControl_ == hover_) ShowHintFor(hintControl_);
    any = true;
  }
  if (hintHideAt_ && now >= *hintHideAt_) {
    hintHideAt_.reset();
    HideHint();
    any = true;
  }
  return any;
}

void TApplication::RegisterWindow(TWinControl* Window) {
  if (std::find(windows_.begin(), windows_.end(), Window) == windows_.end())
    windows_.push_back(Window);
}

void TApplication::UnregisterWindow(TWinControl* Window) {
  windows_.erase(std::remove(windows_.begin(), windows_.end(), Window), windows_.end());
  // Drops just the native side of the capture; capture_ keeps its control.
  if (captureWindow_ == Window) captureWindow_ = nullptr;
}

// Must be called while the control is still a TWinControl if it is one, or the dynamic_cast at the
// end fails and the window stays listed.
void TApplication::ControlDestroying(TControl* Control) {
  if (capture_ == Control) SetCaptureControl(nullptr);
  if (hover_ == Control) hover_ = nullptr;
  if (pressed_ == Control) pressed_ = nullptr;
  // Tells MousePressed and MouseReleased that their target died inside its own handler.
  if (calling_ == Control) calling_ = nullptr;
  if (lastPress_.Control == Control) lastPress_.Control = nullptr;
  if (hintControl_ == Control) {
    hintControl_ = nullptr;
    hintShowAt_.reset();
    HideHint();
  }
  if (mainForm_ == Control) mainForm_ = nullptr;
  if (hintWindow_ == Control) {
    hintWindow_ = nullptr;
    hintShowing_ = false;
    hintHideAt_.reset();
  }
  if (auto* w = dynamic_cast<TWinControl*>(Control)) UnregisterWindow(w);
}

// ---------------------------------------------------------------------------------------------
// Hints

void TApplication::MakeHintWindow() {
  // The application owns the window, so Reset deletes it with the other components.
  hintWindow_ = HintWindowClass(this);
  hintWindow_->SetColor(hintColor_);
}

void TApplication::FreeHintWindow() {
  HideHint();
  THintWindow* window = hintWindow_;
  // Cleared before the delete, so nothing reached from the destructor finds the dying window
  // through it.
  hintWindow_ = nullptr;
  delete window;  // leaves the application's component list
}

void TApplication::SetShowHint(bool Value) {
  if (Value == showHint_) return;
  showHint_ = Value;
  if (Value) {
    MakeHintWindow();
  } else {
    CancelHint();
    FreeHintWindow();
  }
}

void TApplication::SetHintColor(TColor Value) {
  hintColor_ = Value;
  // Without a window the colour is just kept; MakeHintWindow applies it later.
  if (hintWindow_) hintWindow_->SetColor(Value);
}

void TApplication::HideHint() {
  hintHideAt_.reset();
  if (!hintShowing_) return;
  hintShowing_ = false;
  if (hintWindow_) hintWindow_->ReleaseHandle();
}

// Unlike HideHint, this also drops a hint that is still waiting to appear.
void TApplication::CancelHint() {
  hintShowAt_.reset();
  HideHint();
}

void TApplication::ShowHintFor(TControl* Control) {
  if (!showHint_ || !Control->ShowHint()) return;
  std::string text;
  // Climbs to the nearest ancestor with a text: a button without a hint on a panel with one shows
  // the panel's.
  for (TControl* c = Control; c && text.empty(); c = c->Parent()) text = c->Hint();
  if (text.empty()) return;
  if (!hintWindow_) MakeHintWindow();
  TRect r = hintWindow_->CalcHintRect(Screen->Width(), text);
  TPoint cursor = Mouse->CursorPos();
  // With the cursor at (100, 50) the rectangle moves by (100, 70).
  r = r.Offset(cursor.X, cursor.Y + kCursorHeight);
  hintShowing_ = true;
  hintWindow_->ActivateHint(r, text);
  // A negative pause is raised to 0 before the cast, which would otherwise turn it into a huge
  // unsigned number.
  hintHideAt_ = Backend().NowMs() + static_cast<std::uint64_t>(std::max(0, hintHidePause_));
}

// ---------------------------------------------------------------------------------------------
// Mouse

TControl* TApplication::HitTest(TWinControl* Window, TPoint P) {
  TControl* hit = Window;
  TWinControl* w = Window;
  while (w) {
    TControl* child = w->ControlAtPos(P, false);
    if (!child) break;
    P = {P.X - child->Left(), P.Y - child->Top()};
    hit = child;
    w = dynamic_cast<TWinControl*>(child);
  }
  return hit;
}

void TApplication::SetCaptureControl(TControl* Control) {
  if (Control == capture_) return;
  if (captureWindow_ && captureWindow_->NativeWindow())
    captureWindow_->NativeWindow()->SetCapture(false);
  capture_ = Control;
  captureWindow_ = nullptr;
  if (!Control) return;
  TControl* top = Control;
  while (top->Parent()) top = top->Parent();
  // Native capture is taken on the topmost parent's window. If that has none, capture_ still
  // directs the mouse methods.
  if (auto* w = dynamic_cast<TWinControl*>(top); w && w->NativeWindow()) {
    captureWindow_ = w;
    w->NativeWindow()->SetCapture(true);
  }
}

void TApplication::SetMouseControl(TControl* Control) {
  if (Control == hover_) return;
  TControl* old = hover_;
  hover_ = Control;
  CancelHint();
  hintControl_ = Control;
  if (Control && showHint_ && Control->ShowHint())
    hintShowAt_ = Backend().NowMs() + static_cast<std::uint64_t>(std::max(0, hintPause_));
  if (old) old->MouseLeave();
  // MouseLeave may have freed Control or changed the hover, so hover_ is compared again before the
  // call.
  if (hover_ == Control && Control) Control->MouseEnter();
}

void TApplication::MouseMoved(TWinControl* Window, TShiftState Shift, int X, int Y) {
  if (dynamic_cast<THintWindow*>(Window)) return;
  // Taken before SetMouseControl, whose handlers may move or free Window.
  const TPoint screen = Window->ClientToScreen({X, Y});
  SetMouseControl(HitTest(Window, {X, Y}));
  // Hover follows what lies under the mouse even during a capture, but the move itself goes to the
  // capturing control.
  TControl* target = capture_ ? capture_ : hover_;
  if (!target) return;
  const TPoint p = target->ScreenToClient(screen);
  target->MouseMove(Shift, p.X, p.Y);
}

void TApplication::MousePressed(TWinControl* Window, TMouseButton Button, TShiftState Shift, int X,
                                int Y) {
  if (dynamic_cast<THintWindow*>(Window)) return;
  CancelHint();
  const TPoint screen = Window->ClientToScreen({X, Y});
  TControl* target = capture_ ? capture_ : HitTest(Window, {X, Y});
  if (!target) return;
  const std::uint64_t now = Backend().NowMs();
  // A press that was itself a double cannot start another, so four quick presses count as single,
  // double, single, double. An ssDouble already in Shift is accepted without these tests.
  const bool isDouble = Shift.Contains(ssDouble) ||
                        (!lastPress_.Double && lastPress_.Control == target &&
                         lastPress_.Button == Button && now - lastPress_.Time <= kDoubleClickTime &&
                         std::abs(screen.X - lastPress_.Pos.X) <= kDoubleClickDistance &&
                         std::abs(screen.Y - lastPress_.Pos.Y) <= kDoubleClickDistance);
  lastPress_ = {now, screen, Button, target, isDouble};
  SetCaptureControl(target);
  calling_ = target;
  if (isDouble) {
    Shift.Include(ssDouble);
    if (Button == mbLeft) target->DblClick();
    if (!calling_) return;
  } else if (Button == mbLeft) {
    // Not set for a double press, so its release gives no further Click.
    pressed_ = target;
  }
  const TPoint p = target->ScreenToClient(screen);
  target->MouseDown(Button, Shift, p.X, p.Y);
  calling_ = nullptr;
}

void TApplication::MouseReleased(TWinControl* Window, TMouseButton Button, TShiftState Shift, int X,
                                 int Y) {
  if (dynamic_cast<THintWindow*>(Window)) return;
  const TPoint screen = Window->ClientToScreen({X, Y});
  TControl* target = capture_ ? capture_ : HitTest(Window, {X, Y});
  if (target) {
    const TPoint p = target->ScreenToClient(screen);
    calling_ = target;
    if (Button == mbLeft) {
      TControl* pressed = pressed_;
      // Cleared before Click, whose handler may process further input. A click needs press and
      // release on the same control, with the release inside its client area.
      pressed_ = nullptr;
      if (pressed == target && target->ClientRect().Contains(p)) target->Click();
    }
    // Click may have freed the target; ControlDestroying has then set calling_ to null.
    if (calling_) target->MouseUp(Button, Shift, p.X, p.Y);
    calling_ = nullptr;
  }
  SetCaptureControl(nullptr);
  // The window may be gone after a click (a form closed by its button).
  if (std::find(windows_.begin(), windows_.end(), Window) != windows_.end() && Window->Showing()) {
    TControl* under = HitTest(Window, Window->ScreenToClient(screen));
    if (under != hover_) SetMouseControl(under);
  }
}

void TApplication::MouseLeft(TWinControl* Window) {
  if (dynamic_cast<THintWindow*>(Window)) return;
  // While a button is held, the capturing control keeps the mouse outside the window too, so the
  // hover stays.
  if (capture_) return;
  SetMouseControl(nullptr);
}

}  // namespace lyth
