/*
 * Measures, places and paints a small text pop-up. CalcHintRect gives a rectangle at the origin,
 * which has to be moved to the wanted spot before it goes to ActivateHint. CalcHintRect and Paint
 * use the same border and padding figures, so a change in one needs the same change in the other.
 */
#include "lyth/platform/framework/HintWindow.h"

#include <algorithm>

#include "lyth/platform/base/Platform.h"
#include "lyth/platform/framework/Forms.h"

namespace lyth {

THintWindowClass& HintWindowClassInstance() {
  return TPlatform::Instance().HintWindowClass.Get<THintWindowClass>(
      [] { return new THintWindowClass(&CreateHintWindowOf<THintWindow>); });
}

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner) {
  SetVisible(false);
  SetColor(clInfoBk);
  Font()->SetColor(clInfoText);
}

void THintWindow::CreateParams(TCreateParams& Params) {
  TCustomControl::CreateParams(Params);
  // The style is replaced, not extended, so no style bit from the base class survives; the other
  // two fields keep theirs.
  Params.Style = WS_POPUP | WS_BORDER;
  Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
  Params.WindowClassStyle |= CS_SAVEBITS;
}

TRect THintWindow::CalcHintRect(int MaxWidth, const std::string& AHint) {
  TCanvas& canvas = *Canvas();
  canvas.Font()->Assign(Font());
  TSize extent = canvas.TextExtent(AHint);
  const int border = (WindowStyle() & WS_BORDER) ? 1 : 0;
  // A bordered 100 x 13 text gives 108 x 17, and Paint then draws it at (4, 2). MaxWidth cuts the
  // width without adding height.
  return {0, 0, std::min(MaxWidth, extent.cx + 6 + 2 * border), extent.cy + 2 + 2 * border};
}

void THintWindow::ActivateHint(const TRect& Rect, const std::string& AHint) {
  SetCaption(AHint);
  TRect r = Rect;
  const int screenWidth = Screen->Width(), screenHeight = Screen->Height();
  // Left and top are corrected last, so they win when the window is larger than the screen: on 800
  // pixels, 0..1000 moves to -200..800 and then back to 0..1000.
  if (r.Right > screenWidth) r = r.Offset(screenWidth - r.Right, 0);
  if (r.Left < 0) r = r.Offset(-r.Left, 0);
  if (r.Bottom > screenHeight) r = r.Offset(0, screenHeight - r.Bottom);
  if (r.Top < 0) r = r.Offset(0, -r.Top);
  SetWindowPos(Handle(), HWND_TOPMOST, r.Left, r.Top, r.Width(), r.Height(),
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  Invalidate();
}

void THintWindow::ReleaseHandle() {
  ShowWindowState(false, false);
}

void THintWindow::Paint() {
  TCanvas& canvas = *Canvas();
  TRect r = ClientRect();
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(Color());
  canvas.FillRect(r);
  int border = 0;
  if (WindowStyle() & WS_BORDER) {
    border = 1;
    canvas.Brush()->SetColor(clWindowFrame);
    canvas.FillRect({r.Left, r.Top, r.Right, r.Top + 1});
    canvas.FillRect({r.Left, r.Bottom - 1, r.Right, r.Bottom});
    canvas.FillRect({r.Left, r.Top, r.Left + 1, r.Bottom});
    canvas.FillRect({r.Right - 1, r.Top, r.Right, r.Bottom});
  }
  canvas.Brush()->SetStyle(bsClear);
  canvas.TextOut(border + 3, border + 1, Caption());
  canvas.Brush()->SetStyle(bsSolid);
}

}  // namespace lyth
