/*
 * Gives forms their life cycle, frame, focus and scaling, and answers for the screen and the mouse
 * from the backend. A form enters the screen's list in its constructor and leaves it in its
 * destructor; AfterConstruction reads its resource in between and then raises OnCreate. A
 * PixelsPerInch set during loading is only noted, and Loaded does the scaling once the controls
 * are there. Focus changes by code or by SelectNext go through SetFocusedControl, which keeps the
 * order of events.
 */
#include "lyth/platform/framework/Forms.h"

#include <algorithm>

#include "lyth/platform/base/Platform.h"
#include "lyth/platform/components/FormReader.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/Accessible.h"
#include "lyth/platform/graphics/Resources.h"

namespace lyth {

// The screen's part is declared before the application's and so outlives it: the forms leave
// its list as the application frees them at exit.
TScreen& ScreenInstance() {
  return TPlatform::Instance().Screen.Get<TScreen>([] { return new TScreen; });
}
TMouse& MouseInstance() {
  return TPlatform::Instance().Mouse.Get<TMouse>([] { return new TMouse; });
}

// ---------------------------------------------------------------------------------------------
// TForm

TForm::TForm(TComponent* AOwner) : TCustomControl(AOwner) {
  SetVisible(false);
  SetClientWidth(320);
  SetClientHeight(240);
  Screen->AddForm(this);
}

TForm::~TForm() {
  // The list holds plain pointers, so a form that stayed in it would dangle.
  Screen->RemoveForm(this);
}

void TForm::AfterConstruction() {
  // This cannot move into the constructor: while TForm's constructor runs, the object's dynamic
  // type is still TForm, not the derived class whose name finds the resource.
  const std::string name = ClassNameOf(*this);
  if (FindResource("FORM", name)) ReadFormResource(this, name);
  if (OnCreate) OnCreate(this);
}

void TForm::CreateWnd() {
  TCustomControl::CreateWnd();
  if (NativeWindow() && !Application->Icon()->Empty())
    NativeWindow()->SetIcon(*Application->Icon());
}

void TForm::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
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
  // Assigned rather than merged: style bits set by the base class are replaced.
  Params.Style = style;
  Params.ExStyle = ex;
}

void TForm::SetBorderStyle(TFormBorderStyle Value) {
  if (Value == borderStyle_) return;
  // Read while the old frame still applies. The client size is set again under the new style, so
  // the outer size takes up the difference.
  const int clientWidth = ClientWidth(), clientHeight = ClientHeight();
  const bool hadHandle = HandleAllocated();
  const bool visible = Visible();
  // The style goes into the window through CreateParams, so an existing window has to be destroyed
  // and created again to change its frame.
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

void TForm::Close() {
  // Closing only hides the form; it is not freed and can be shown again.
  SetVisible(false);
  if (Application->MainForm() == this) Application->Terminate();
}

void TForm::GetAccessibleInfo(TAccessibleInfo& Info) const {
  TCustomControl::GetAccessibleInfo(Info);
  Info.Role = TAccessibleRole::Frame;
  Info.States.Exclude(asFocusable);
  if (Showing()) Info.States.Include(asActive);
}

void TForm::CloseRequested() {
  Close();
}

void TForm::SetFocusedControl(TControl* Control) {
  if (Control == focused_) return;
  if (Control && Control != this) {
    const TControl* top = Control;
    while (top->Parent()) top = top->Parent();
    // Thrown before anything changes, so the old focus stays in place.
    if (top != this) throw EPlatformError("the control " + Control->Name() + " is not on the form");
  }
  TControl* old = focused_;
  // Set before the events, so handlers already see the new focus. The form itself is stored as
  // nullptr.
  focused_ = Control == this ? nullptr : Control;
  if (old) {
    if (focusCues_) old->Invalidate();
    old->DoExit();
  }
  // DoExit may have moved the focus on or destroyed Control (see ForgetActiveControl); in that
  // case the enter event is skipped.
  if (focused_ == Control && Control) {
    if (focusCues_) Control->Invalidate();
    Control->DoEnter();
  }
}

void TForm::SetFocusCues(bool Value) {
  if (Value == focusCues_) return;
  focusCues_ = Value;
  if (focused_) focused_->Invalidate();
}

namespace {
// The tab stops in creation order, and the focused control at its place among them.
void CollectTabStops(TWinControl* Parent, const TControl* Focused, std::vector<TControl*>& List) {
  for (int i = 0; i < Parent->ControlCount(); ++i) {
    TControl* c = Parent->Controls(i);
    // The focused control is listed even when it is no tab stop, so that SelectNext knows where to
    // go on from. A container comes before its contents, and hidden or disabled containers are not
    // entered.
    if (c == Focused || c->IsTabStop()) List.push_back(c);
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w->Visible() && w->Enabled())
      CollectTabStops(w, Focused, List);
  }
}
}  // namespace

void TForm::SelectNext(bool Forward) {
  std::vector<TControl*> list;
  CollectTabStops(this, focused_, list);
  if (list.empty() || (list.size() == 1 && list.front() == focused_)) return;
  auto it = std::find(list.begin(), list.end(), focused_);
  TControl* next = nullptr;
  // With stops A, B, C: forward from C gives A and back from A gives C. If the focused control is
  // not listed, forward starts at A and back at C.
  if (it == list.end())
    next = Forward ? list.front() : list.back();
  else if (Forward)
    next = it + 1 == list.end() ? list.front() : *(it + 1);
  else
    next = it == list.begin() ? list.back() : *(it - 1);
  SetFocusedControl(next);
}

void TForm::SetPixelsPerInch(int Value) {
  pixelsPerInch_ = Value;
  // True only for a value set while loading; one set later by code asks for no scaling.
  pixelsPerInchRead_ = ComponentState().Contains(csLoading);
}

void TForm::ChangeScale(int M, int D) {
  if (M == D || D == 0) return;
  const int left = Left(), top = Top();
  // Computed before the base class scales the bounds: 320 x 240 with M 120 and D 96 becomes 400 x
  // 300.
  const int clientWidth = MulDiv(ClientWidth(), M, D), clientHeight = MulDiv(ClientHeight(), M, D);
  TCustomControl::ChangeScale(M, D);
  // Puts the form back in its place. The client size is then set directly, so the frame's
  // thickness is not scaled with it.
  SetBounds(left, top, Width(), Height());
  SetClientWidth(clientWidth);
  SetClientHeight(clientHeight);
}

void TForm::Loaded() {
  TCustomControl::Loaded();
  const bool read = pixelsPerInchRead_;
  // Cleared at once, so a second Loaded does not scale the form again.
  pixelsPerInchRead_ = false;
  const int screen = Screen->PixelsPerInch();
  if (!read || pixelsPerInch_ <= 0 || pixelsPerInch_ == screen || !scaled_) return;
  // A form laid out at 96 on a screen of 144 grows by half: a client width of 320 becomes 480.
  ChangeScale(screen, pixelsPerInch_);
  pixelsPerInch_ = screen;
}

void TForm::Paint() {
  TCanvas& canvas = *Canvas();
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(Color());
  // Where one child window covers all the paint can change (a panel aligned to the client
  // area), that window's pixels are copied over the colour after this paint: nobody sees it.
  if (HDC dc = canvas.Handle()) {
    const TSize extent = dc->Extent();
    // Subtracting the origin turns device coordinates into the form's own, in which the children's
    // bounds are given.
    const TRect paintable = IntersectRect({0, 0, extent.cx, extent.cy}, dc->ClipRect())
                                .Offset(-dc->Origin.X, -dc->Origin.Y);
    for (int i = 0; i < ControlCount(); ++i) {
      auto* child = dynamic_cast<TWinControl*>(Controls(i));
      // One child must cover the whole area; two that cover half each still lead to the fill. An
      // empty area does not count as covered.
      if (child && child->Visible() && !paintable.IsEmpty() &&
          IntersectRect(child->BoundsRect(), paintable) == paintable)
        return;
    }
  }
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
  // Closes the gap and keeps the creation order of the other forms.
  forms_.erase(std::remove(forms_.begin(), forms_.end(), Form), forms_.end());
}

void TScreen::SetCursor(TCursor Value) {
  if (Value == cursor_) return;
  cursor_ = Value;
  Application->CursorChanged();
}

int TScreen::PixelsPerInch() const {
  const int ppi = Backend().PixelsPerInch();
  // The fallback also keeps Loaded from scaling a form by zero.
  return ppi > 0 ? ppi : 96;
}

TPoint TMouse::CursorPos() const {
  return Backend().CursorPos();
}

}  // namespace lyth
