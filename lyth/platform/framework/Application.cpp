/*
 * Runs the program's loop and routes input from native windows to controls. Each round handles
 * backend events, hint timers, queued paints and the accessibility bridge, and the loop waits only
 * after a round that did nothing. Mouse input goes to an open menu first, then to a drag, then to
 * the capturing or hit control; keys go through menu, drag, hint and form before the focused
 * control. The fields that point at controls own nothing, so ControlDestroying must clear them,
 * and handlers may destroy the very control being served, which calling_ reveals.
 */
#include "lyth/platform/framework/Application.h"

#include <algorithm>
#include <cstdlib>

#include "lyth/platform/base/Platform.h"
#include "lyth/platform/framework/DragDrop.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/framework/Menus.h"
#include "lyth/platform/graphics/Resources.h"
#include "lyth/platform/text/FontEngine.h"

namespace lyth {

namespace {

// The cursor's height: a hint is placed this far below the hot spot.
constexpr int kCursorHeight = 20;
// The longest wait of the loop for input when no timer is due.
constexpr int kIdleWait = 500;
// RunUntilIdle gives up after this many rounds that all did something.
constexpr int kRunUntilIdleRounds = 10000;

}  // namespace

TApplication& ApplicationInstance() {
  return TPlatform::Instance().Application.Get<TApplication>([] { return new TApplication; });
}

TApplication::TApplication() : TComponent(nullptr), dragManager_(std::make_unique<TDragManager>()) {
  icon_.OnChange = [this](TObject*) { IconChanged(); };
}

TApplication::~TApplication() {
  // The forms go while the application's own state still exists: they report to it as they go.
  Reset();
}

void TApplication::SetAccessibilityBridge(std::unique_ptr<TAccessibilityBridge> Bridge) {
  // The backend no longer waits on the descriptor of a bridge that goes.
  if (accessibility_ && HasBackend()) Backend().SetWakeFd(-1);
  accessibility_ = std::move(Bridge);
}

void TApplication::AccessibleTreeMade(TAccessibleTree* Tree) {
  trees_.push_back(Tree);
}

void TApplication::AccessibleTreeGone(TAccessibleTree* Tree) {
  trees_.erase(std::remove(trees_.begin(), trees_.end(), Tree), trees_.end());
}

void TApplication::Reset() {
  SetAccessibilityBridge(nullptr);
  // The hint goes before its window, which is deleted below with the other components. They are
  // deleted from last to first, each one leaving the list as it goes.
  CancelHint();
  while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
  // The fields are reset only after the deletions, because dying controls still report to
  // ControlDestroying, which reads and changes them.
  hintWindow_ = nullptr;
  mainForm_ = nullptr;
  icon_.Clear();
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
  dragManager_ = std::make_unique<TDragManager>();
  menuWindow_ = nullptr;
  cursorWindow_ = nullptr;
  cursor_ = crDefault;
}

void TApplication::Initialize() {
  Backend();  // raises the error now when the program installed none
  // The text engine starts fontconfig on a thread of its own: the program meanwhile makes what
  // needs no font (its forms' components up to their first text).
  TFontEngine::Instance();
  // Makes the hint window only when there is none, so a second call does not add another;
  // ShowHintFor makes one too if it is missing by then.
  if (showHint_ && !hintWindow_) MakeHintWindow();
  if (FindResource("ICON", "MAINICON")) icon_.LoadFromResourceName(HInstance, "MAINICON");
}

void TApplication::IconChanged() {
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TForm* form = Screen->Forms(i);
    if (form->NativeWindow()) form->NativeWindow()->SetIcon(icon_);
  }
}

void TApplication::Run() {
  if (!mainForm_) return;
  mainForm_->Show();
  while (!terminated_) {
    // Waiting is allowed only after an idle round: a handler may have queued a paint or changed a
    // timer, and that work should not sit behind the wait.
    const bool busy = HandlePending();
    // Tested again after the handlers ran: one of them may have ended the program or destroyed the
    // main form, which sets mainForm_ to null.
    if (terminated_ || Backend().Broken() || !mainForm_) break;
    if (!busy) {
      // The bridge's work ends the wait where the backend can wait on it.
      wakes_ = Backend().SetWakeFd(accessibility_ ? accessibility_->WakeFd() : -1);
      Backend().DispatchEvents(WaitTimeout());
    }
  }
}

void TApplication::ProcessMessages() {
  // Stops after 1000 busy rounds and returns with work possibly left, so a window that keeps
  // invalidating itself cannot hold the caller; RunUntilIdle throws in that case.
  for (int round = 0; round < 1000 && HandlePending(); ++round) {
  }
}

void TApplication::RunUntilIdle() {
  for (int round = 0; HandlePending(); ++round)
    if (round >= kRunUntilIdleRounds)
      throw EPlatformError(
          "the application never became idle (a paint that always invalidates again?)");
}

bool TApplication::HandlePending() {
  // The call stands left of || in the lines below so that each stage runs even when an earlier one
  // did something. Painting follows input and timers and so shows their results in the same round.
  bool any = Backend().DispatchEvents(0);
  any = RunTimers() || any;
  any = PaintWindows() || any;
  if (accessibility_) any = accessibility_->Dispatch() || any;
  return any;
}

// The wait ends at the nearest hint deadline, capped by the limit. With the limit at 500 ms, a
// hint due in 120 ms gives 120, one due in 800 ms gives 500 and the next call works out the rest.
// The bridge's own limit counts only while the backend is not watching its descriptor.
int TApplication::WaitTimeout() {
  std::optional<std::uint64_t> next;
  for (auto& t : {hintShowAt_, hintHideAt_})
    if (t && (!next || *t < *next)) next = t;
  int limit = kIdleWait;
  if (accessibility_ && accessibility_->WaitLimitMs() >= 0 &&
      !(wakes_ && accessibility_->WakeFd() >= 0))
    limit = std::min(limit, accessibility_->WaitLimitMs());
  if (!next) return limit;
  const std::uint64_t now = Backend().NowMs();
  // A deadline already reached must return here: the unsigned subtraction below would wrap round
  // to a huge number.
  if (*next <= now) return 0;
  return static_cast<int>(std::min<std::uint64_t>(*next - now, std::uint64_t(limit)));
}

bool TApplication::PaintWindows() {
  bool any = false;
  // Painting may run code that adds or destroys windows, so the loop walks a copy and looks each
  // pointer up in windows_ before using it.
  std::vector<TWinControl*> windows = windows_;
  for (TWinControl* w : windows) {
    if (std::find(windows_.begin(), windows_.end(), w) == windows_.end()) continue;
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
    // Cleared before the hint is shown, so one deadline fires once. The hint appears only if the
    // mouse is still over the control it was planned for.
    hintShowAt_.reset();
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
  // Only the window pointers are dropped here; capture_ names a control and is cleared in
  // ControlDestroying.
  if (captureWindow_ == Window) captureWindow_ = nullptr;
  if (cursorWindow_ == Window) cursorWindow_ = nullptr;
}

// Clears every pointer the application holds to Control. A new field that points at a control
// needs its line here, or it dangles. Setting calling_ to null is also the signal by which the
// input methods learn that a handler destroyed their target.
void TApplication::ControlDestroying(TControl* Control) {
  for (TAccessibleTree* tree : trees_) tree->ControlDestroying(Control);
  // Goes through the setter rather than clearing the field, so that the native window gives up its
  // capture too.
  if (capture_ == Control) SetCaptureControl(nullptr);
  if (hover_ == Control) hover_ = nullptr;
  if (pressed_ == Control) pressed_ = nullptr;
  if (calling_ == Control) calling_ = nullptr;
  if (lastPress_.Control == Control) lastPress_.Control = nullptr;
  if (dragManager_) dragManager_->ControlDestroying(Control);
  if (menuWindow_ == Control) menuWindow_ = nullptr;
  for (int i = 0; i < Screen->FormCount(); ++i) Screen->Forms(i)->ForgetActiveControl(Control);
  if (hintControl_ == Control) {
    hintControl_ = nullptr;
    hintShowAt_.reset();
    HideHint();
  }
  if (mainForm_ == Control) mainForm_ = nullptr;
  // The hint window itself is going: the state is reset directly, without HideHint, as there is no
  // handle left to release through it.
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
  hintWindow_ = HintWindowClass(this);
  hintWindow_->SetColor(hintColor_);
}

void TApplication::FreeHintWindow() {
  HideHint();
  THintWindow* window = hintWindow_;
  // Cleared before the delete, so that nothing called from the destructor finds the dying window
  // in hintWindow_.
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
  if (hintWindow_) hintWindow_->SetColor(Value);
}

void TApplication::HideHint() {
  hintHideAt_.reset();
  if (!hintShowing_) return;
  // Cleared before the handle is released, so a nested call returns early. The window object stays
  // and serves the next hint.
  hintShowing_ = false;
  if (hintWindow_) hintWindow_->ReleaseHandle();
}

void TApplication::CancelHint() {
  hintShowAt_.reset();
  HideHint();
}

void TApplication::ShowHintFor(TControl* Control) {
  if (!showHint_ || !Control->ShowHint()) return;
  std::string text;
  // Takes the first text that is not empty on the way up: a button without a hint on a panel with
  // the hint "Tools" shows "Tools". Whether a hint shows at all was decided by the button's own
  // ShowHint.
  for (TControl* c = Control; c && text.empty(); c = c->Parent()) text = c->Hint();
  if (text.empty()) return;
  if (!hintWindow_) MakeHintWindow();
  TRect r = hintWindow_->CalcHintRect(Screen->Width(), text);
  TPoint cursor = Mouse->CursorPos();
  // With the cursor at (300, 200) the rectangle moves by (300, 220), which keeps the balloon below
  // the pointer.
  r = r.Offset(cursor.X, cursor.Y + kCursorHeight);
  hintShowing_ = true;
  hintWindow_->ActivateHint(r, text);
  // A negative pause counts as 0; cast to unsigned as it is, it would put the deadline in the far
  // future.
  hintHideAt_ = Backend().NowMs() + static_cast<std::uint64_t>(std::max(0, hintHidePause_));
}

// ---------------------------------------------------------------------------------------------
// Mouse

TControl* TApplication::HitTest(TWinControl* Window, TPoint P) {
  TControl* hit = Window;
  TWinControl* w = Window;
  // Goes down one level a round, turning P into the child's coordinates: (30, 25) over a child at
  // Left 10, Top 20 becomes (20, 5). Where no child is hit, the deepest control so far is the
  // answer, at least Window itself.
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
  // The old window gives up the native capture before another takes it. If the new control's
  // topmost parent has no native window, capture_ is still set and events that arrive still go to
  // it.
  if (captureWindow_ && captureWindow_->NativeWindow())
    captureWindow_->NativeWindow()->SetCapture(false);
  capture_ = Control;
  captureWindow_ = nullptr;
  if (!Control) return;
  TControl* top = Control;
  while (top->Parent()) top = top->Parent();
  if (auto* w = dynamic_cast<TWinControl*>(top); w && w->NativeWindow()) {
    captureWindow_ = w;
    w->NativeWindow()->SetCapture(true);
  }
}

void TApplication::SetMouseControl(TControl* Control) {
  if (Control == hover_) return;
  TControl* old = hover_;
  // Set before the handlers run. MouseLeave may destroy Control or move the hover elsewhere, so
  // MouseEnter is sent only if hover_ still names it.
  hover_ = Control;
  CancelHint();
  hintControl_ = Control;
  if (Control && showHint_ && Control->ShowHint())
    hintShowAt_ = Backend().NowMs() + static_cast<std::uint64_t>(std::max(0, hintPause_));
  if (old) old->MouseLeave();
  if (hover_ == Control && Control) Control->MouseEnter();
}

void TApplication::MouseMoved(TWinControl* Window, TShiftState Shift, int X, int Y) {
  if (dynamic_cast<THintWindow*>(Window)) return;
  const TPoint screen = Window->ClientToScreen({X, Y});
  cursorWindow_ = Window;
  if (menuWindow_) {
    if (Window == menuWindow_) menuWindow_->MenuMouseMove(X, Y);
    return;
  }
  if (dragManager_->MouseMoved(screen)) {
    // Dragging: the controls under the mouse are drop targets now, not hovered.
    return;
  }
  SetMouseControl(HitTest(Window, {X, Y}));
  // Read after SetMouseControl, whose handlers may have destroyed a control and so cleared these
  // fields. A captured control gets the moves even while another one is hovered.
  TControl* target = capture_ ? capture_ : hover_;
  CursorChanged();
  if (!target) return;
  const TPoint p = target->ScreenToClient(screen);
  target->MouseMove(Shift, p.X, p.Y);
}

void TApplication::MousePressed(TWinControl* Window, TMouseButton Button, TShiftState Shift, int X,
                                int Y) {
  if (dynamic_cast<THintWindow*>(Window)) return;
  CancelHint();
  const TPoint screen = Window->ClientToScreen({X, Y});
  if (menuWindow_) {
    // A press outside the open menu closes it and goes no further.
    if (Window == menuWindow_)
      menuWindow_->MenuMouseDown(X, Y);
    else
      menuWindow_->Menu().CloseUp();
    return;
  }
  if (dragManager_->MousePressed(Button)) return;
  TControl* target = capture_ ? capture_ : HitTest(Window, {X, Y});
  if (!target) return;
  const std::uint64_t now = Backend().NowMs();
  const std::uint64_t doubleTime = std::uint64_t(std::max(0, Backend().DoubleClickTime()));
  const int doubleDistance = Backend().DoubleClickDistance();
  // A press that was itself double cannot start another pair: with a limit of 300 ms, presses at
  // 0, 200 and 400 ms count as single, double, single, unless the backend marks the third with
  // ssDouble.
  const bool isDouble = Shift.Contains(ssDouble) ||
                        (!lastPress_.Double && lastPress_.Control == target &&
                         lastPress_.Button == Button && now - lastPress_.Time <= doubleTime &&
                         std::abs(screen.X - lastPress_.Pos.X) <= doubleDistance &&
                         std::abs(screen.Y - lastPress_.Pos.Y) <= doubleDistance);
  lastPress_ = {now, screen, Button, target, isDouble};
  SetCaptureControl(target);
  // Each handler below may destroy the target. ControlDestroying then sets calling_ to null, so it
  // must be tested after each call before target is used again.
  calling_ = target;
  if (isDouble) {
    Shift.Include(ssDouble);
    if (Button == mbLeft) target->DblClick();
    if (!calling_) return;
  } else if (Button == mbLeft) {
    // MouseReleased sends Click only for the control noted here. A double press is not noted, as
    // it has already sent DblClick.
    pressed_ = target;
  }
  // A press hides the focus cues of its form; a control that can take the focus takes it.
  if (TForm* form = KeyForm(Window)) form->SetFocusCues(false);
  if (target->Parent() && target->CanFocus()) {
    target->SetFocus();
    if (!calling_) return;
  }
  const TPoint p = target->ScreenToClient(screen);
  target->MouseDown(Button, Shift, p.X, p.Y);
  if (!calling_) return;
  calling_ = nullptr;
  // Comes after MouseDown, so a drag that its handler started is seen in Source and no second one
  // begins.
  if (Button == mbLeft && !isDouble && target->DragMode() == dmAutomatic && !dragManager_->Source())
    target->BeginDrag(false);
  else if (Button == mbRight)
    ContextPopup(target, screen);
}

// Offers the right press to the control and then its parents: the first whose OnContextPopup
// handles it, or that has a popup menu (which then opens at the pointer), ends the search.
bool TApplication::ContextPopup(TControl* Control, TPoint Screen, bool Keyboard) {
  calling_ = Control;
  for (TControl* c = Control; c; c = c->Parent()) {
    // Moves along with c, so that a handler that destroys the control it was called on ends the
    // search before c is used again.
    calling_ = c;
    if (c->DoContextPopup(Keyboard ? TPoint{-1, -1} : c->ScreenToClient(Screen))) break;
    if (!calling_) break;
    if (TPopupMenu* menu = c->PopupMenu()) {
      // No longer needed once the menu is found, and cleared before Popup so that no stale target
      // remains while the menu is open.
      calling_ = nullptr;
      // The menu takes the pointer from the pressed control.
      SetCaptureControl(nullptr);
      pressed_ = nullptr;
      menu->SetPopupComponent(c);
      menu->Popup(Screen.X, Screen.Y);
      return true;
    }
  }
  const bool handled = calling_ != nullptr;
  calling_ = nullptr;
  return handled;
}

void TApplication::MouseReleased(TWinControl* Window, TMouseButton Button, TShiftState Shift, int X,
                                 int Y) {
  if (dynamic_cast<THintWindow*>(Window)) return;
  const TPoint screen = Window->ClientToScreen({X, Y});
  if (menuWindow_) {
    if (Window == menuWindow_) menuWindow_->MenuMouseUp(X, Y);
    return;
  }
  // A release that ends a drag is no click: pressed_ is dropped and neither Click nor MouseUp is
  // sent.
  if (dragManager_->Dragging()) {
    pressed_ = nullptr;
    dragManager_->MouseReleased(Button, screen);
    return;
  }
  dragManager_->MouseReleased(Button, screen);
  TControl* target = capture_ ? capture_ : HitTest(Window, {X, Y});
  if (target) {
    const TPoint p = target->ScreenToClient(screen);
    calling_ = target;
    if (Button == mbLeft) {
      // Taken out before Click runs, so that events handled inside the click do not find an old
      // press.
      TControl* pressed = pressed_;
      pressed_ = nullptr;
      // Under capture the target gets the release wherever the pointer is, so the position is
      // tested as well. For a button 80 wide, a release at x = 95 sends MouseUp but no Click.
      if (pressed == target && target->ClientRect().Contains(p)) target->Click();
    }
    if (calling_) target->MouseUp(Button, Shift, p.X, p.Y);
    calling_ = nullptr;
  }
  SetCaptureControl(nullptr);
  // The window may be gone after a click (a form closed by its button).
  if (std::find(windows_.begin(), windows_.end(), Window) != windows_.end() && Window->Showing()) {
    // The handlers may have moved the window or changed its controls, so the position is worked
    // out again from the screen point and the hover follows what lies there now.
    TControl* under = HitTest(Window, Window->ScreenToClient(screen));
    if (under != hover_) SetMouseControl(under);
  }
}

void TApplication::MouseLeft(TWinControl* Window) {
  if (dynamic_cast<THintWindow*>(Window)) return;
  // While a capture, a menu or a drag holds the mouse, crossing the window's edge does not end the
  // hover.
  if (capture_ || menuWindow_ || dragManager_->Dragging()) return;
  SetMouseControl(nullptr);
}

TControl* TApplication::ControlAtScreen(TPoint P) {
  // Goes from the window registered last to the first, so where two overlap the later one wins.
  // Hint and menu windows are passed over, as they would cover the control looked for.
  for (auto it = windows_.rbegin(); it != windows_.rend(); ++it) {
    TWinControl* w = *it;
    if (dynamic_cast<THintWindow*>(w) || dynamic_cast<TMenuWindow*>(w) || !w->Showing()) continue;
    const TPoint local = w->ScreenToClient(P);
    if (w->ClientRect().Contains(local)) return HitTest(w, local);
  }
  return nullptr;
}

void TApplication::CursorChanged() {
  TCursor cursor = crDefault;
  // The screen's cursor comes before a drag's, and that before the controls' own. Among controls,
  // the nearest one up the parents with a cursor other than crDefault decides.
  if (Screen->Cursor() != crDefault) {
    cursor = Screen->Cursor();
  } else if (dragManager_->Dragging()) {
    cursor = dragManager_->Cursor();
  } else {
    for (TControl* c = capture_ ? capture_ : hover_; c; c = c->Parent())
      if (c->Cursor() != crDefault) {
        cursor = c->Cursor();
        break;
      }
  }
  cursor_ = cursor;
  if (cursorWindow_ && cursorWindow_->NativeWindow())
    cursorWindow_->NativeWindow()->SetCursor(cursor);
}

void TApplication::MenuOpened(TMenuWindow* Window) {
  CancelHint();
  // While this is set, the mouse and key methods hand input to the menu or drop it, so the
  // controls below see none.
  menuWindow_ = Window;
}

void TApplication::MenuClosed(TMenuWindow* Window) {
  // A menu that closes after another has opened must not clear the newer one.
  if (menuWindow_ == Window) menuWindow_ = nullptr;
}

// The form of a window that gets the keyboard: hint and menu windows have none.
TForm* TApplication::KeyForm(TWinControl* Window) {
  return dynamic_cast<TForm*>(Window);
}

namespace {

bool IsModifierKey(Word Key) {
  return Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU;
}

// The control of Parent (and its windows) whose mnemonic is Key and that can act on it.
TControl* FindAccelerator(TWinControl* Parent, Word Key) {
  // Searches depth first in control order, so the first of two equal mnemonics wins. A hidden or
  // disabled container is skipped with all it holds.
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    TControl* c = Parent->Controls(i);
    if (!c->Visible() || !c->Enabled()) continue;
    if (c->Accelerator() == char(Key)) return c;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (TControl* found = FindAccelerator(w, Key)) return found;
  }
  return nullptr;
}

}  // namespace

void TApplication::KeyPressed(TWinControl* Window, Word Key, TShiftState Shift) {
  if (menuWindow_) {
    menuWindow_->MenuKeyDown(Key);
    return;
  }
  if (dragManager_->KeyPressed(Key)) return;
  // Escape closes a hint balloon that shows, and goes no further.
  if (Key == VK_ESCAPE && hintShowing_) {
    CancelHint();
    return;
  }
  TForm* form = KeyForm(Window);
  if (!form) return;
  // Shift, Ctrl or Alt alone does not turn the focus cues on; a mouse press turns them off again.
  if (!IsModifierKey(Key)) form->SetFocusCues(true);
  // Tab and Shift+Tab move the focus; they reach no control.
  if (Key == VK_TAB && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt)) {
    form->SelectNext(!Shift.Contains(ssShift));
    return;
  }
  if (form->KeyPreview()) {
    // The handler can change Key: setting it to 0 uses the key up, and the focused control never
    // sees it.
    form->KeyDown(Key, Shift);
    if (Key == 0) return;
  }
  TControl* focused = form->FocusedControl();
  // Without a focused control the form stands in, so that its destruction is noticed too. It gets
  // KeyDown below only if the preview has not already given it the key.
  calling_ = focused ? focused : form;
  if (focused)
    focused->KeyDown(Key, Shift);
  else if (!form->KeyPreview())
    form->KeyDown(Key, Shift);
  const bool alive = calling_ != nullptr;
  calling_ = nullptr;
  // Everything below uses form, which is Window itself. Looking the pointer up in windows_ shows
  // whether the window is still there without touching it.
  if (Key == 0 || !alive || std::find(windows_.begin(), windows_.end(), Window) == windows_.end())
    return;
  const bool plain = !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && !Shift.Contains(ssShift);
  // Enter left alone by the focused control clicks the form's default control.
  if (Key == VK_RETURN && plain) {
    TControl* def = form->DefaultControl();
    if (def && def->Visible() && def->Enabled()) def->Click();
    return;
  }
  // Alt with a letter or digit runs the control whose mnemonic it is.
  if (Shift.Contains(ssAlt) && !Shift.Contains(ssCtrl) &&
      ((Key >= 'A' && Key <= 'Z') || (Key >= '0' && Key <= '9'))) {
    // The key codes of letters and digits equal their upper-case characters, so the code can be
    // compared with a mnemonic directly.
    if (TControl* c = FindAccelerator(form, Key)) c->AcceleratorPressed();
    return;
  }
  // The context menu key and Shift+F10 ask for the focused control's context menu.
  const bool menuKey = Key == VK_APPS || (Key == VK_F1 + 9 && Shift.Contains(ssShift));
  if (menuKey) {
    TControl* target = form->FocusedControl() ? form->FocusedControl() : form;
    // There is no pointer position to use, so the menu opens at the control's middle: (40, 12) for
    // one of 80 by 24. The popup handlers are given (-1, -1) instead, which tells them that the
    // keyboard asked.
    ContextPopup(target, target->ClientToScreen({target->Width() / 2, target->Height() / 2}), true);
  }
}

void TApplication::KeyReleased(TWinControl* Window, Word Key, TShiftState Shift) {
  if (menuWindow_) return;
  TForm* form = KeyForm(Window);
  if (!form || Key == VK_TAB) return;
  if (form->KeyPreview()) {
    form->KeyUp(Key, Shift);
    // As with KeyDown, a form with KeyPreview comes first and can use the key up by setting it to
    // 0; the test further down keeps it from being called twice.
    if (Key == 0) return;
  }
  if (TControl* focused = form->FocusedControl())
    focused->KeyUp(Key, Shift);
  else if (!form->KeyPreview())
    form->KeyUp(Key, Shift);
}

void TApplication::CharTyped(TWinControl* Window, char Key) {
  // Tab has already moved the focus in KeyPressed, so its character would land in the control that
  // has just received it.
  if (menuWindow_ || Key == '\t') return;
  TForm* form = KeyForm(Window);
  if (!form) return;
  if (form->KeyPreview()) {
    form->KeyPress(Key);
    if (Key == 0) return;
  }
  if (TControl* focused = form->FocusedControl())
    focused->KeyPress(Key);
  else if (!form->KeyPreview())
    form->KeyPress(Key);
}

}  // namespace lyth
