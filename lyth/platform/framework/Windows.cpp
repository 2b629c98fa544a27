#include "lyth/platform/framework/Windows.h"

#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/framework/WinControl.h"

namespace lyth {

namespace {
TWinControl* WindowOf(HWND Window) {
  return dynamic_cast<TWinControl*>(Window);
}
}  // namespace

LONG GetWindowLongA(HWND Window, int Index) {
  TWinControl* w = WindowOf(Window);
  if (!w) return 0;
  if (Index == GWL_STYLE) return static_cast<LONG>(w->WindowStyle());
  if (Index == GWL_EXSTYLE) return static_cast<LONG>(w->WindowExStyle());
  return 0;
}

LONG SetWindowLongA(HWND Window, int Index, LONG NewLong) {
  TWinControl* w = WindowOf(Window);
  if (!w) return 0;
  LONG old = GetWindowLongA(Window, Index);
  if (Index == GWL_STYLE)
    w->SetWindowStyle(static_cast<DWORD>(NewLong));
  else if (Index == GWL_EXSTYLE)
    w->SetWindowExStyle(static_cast<DWORD>(NewLong));
  return old;
}

bool ReleaseCapture() {
  Application->SetCaptureControl(nullptr);
  return true;
}

bool ShowWindow(HWND Window, int CmdShow) {
  TWinControl* w = WindowOf(Window);
  if (!w) return false;
  const bool wasVisible = w->Visible();
  if (CmdShow == SW_HIDE)
    w->ShowWindowState(false, false);
  else
    w->ShowWindowState(true, CmdShow != SW_SHOWNA && CmdShow != SW_SHOWNOACTIVATE);
  return wasVisible;
}

bool SetWindowPos(HWND Window, HWND InsertAfter, int X, int Y, int CX, int CY, UINT Flags) {
  TWinControl* w = WindowOf(Window);
  if (!w) return false;
  const int left = (Flags & SWP_NOMOVE) ? w->Left() : X;
  const int top = (Flags & SWP_NOMOVE) ? w->Top() : Y;
  const int width = (Flags & SWP_NOSIZE) ? w->Width() : CX;
  const int height = (Flags & SWP_NOSIZE) ? w->Height() : CY;
  w->SetBounds(left, top, width, height);
  if (!(Flags & SWP_NOZORDER) && !w->Parent()) {
    if (InsertAfter == HWND_TOPMOST)
      w->SetWindowExStyle(w->WindowExStyle() | WS_EX_TOPMOST);
    else if (InsertAfter == HWND_NOTOPMOST)
      w->SetWindowExStyle(w->WindowExStyle() & ~WS_EX_TOPMOST);
  }
  if (Flags & SWP_SHOWWINDOW) w->ShowWindowState(true, !(Flags & SWP_NOACTIVATE));
  if (Flags & SWP_HIDEWINDOW) w->ShowWindowState(false, false);
  return true;
}

bool IsWindowVisible(HWND Window) {
  TWinControl* w = WindowOf(Window);
  return w && w->Showing();
}

LRESULT SendMessage(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam) {
  TWinControl* w = WindowOf(Window);
  return w ? w->Perform(Msg, WParam, LParam) : 0;
}

}  // namespace lyth
