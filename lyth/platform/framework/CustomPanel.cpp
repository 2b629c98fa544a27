/*
 * Draws a panel as nested rings (outer bevel, border, inner bevel) over a filled client area, and
 * keeps aligned children inside them. Each drawing step shrinks the rectangle it is given, which
 * leaves the room for the next ring. Paint and AdjustClientRect must count the same widths, or
 * children would cover part of the frame.
 */
#include "lyth/platform/framework/CustomPanel.h"

#include <algorithm>

namespace lyth {

namespace {

// Lines of Width pixels along the edges of R: top and left in TopLeft, bottom and right in
// BottomRight. R shrinks by Width.
void Frame3D(TCanvas& Canvas, TRect& R, TColor TopLeft, TColor BottomRight, int Width) {
  // One ring per pass. The top and left lines stop a pixel short, so the top-right and bottom-left
  // corners take BottomRight. An empty R ends the loop when the bevel is wider than the panel.
  for (int i = 0; i < Width && !R.IsEmpty(); ++i) {
    Canvas.Brush()->SetColor(TopLeft);
    Canvas.FillRect({R.Left, R.Top, R.Right - 1, R.Top + 1});
    Canvas.FillRect({R.Left, R.Top, R.Left + 1, R.Bottom - 1});
    Canvas.Brush()->SetColor(BottomRight);
    Canvas.FillRect({R.Left, R.Bottom - 1, R.Right, R.Bottom});
    Canvas.FillRect({R.Right - 1, R.Top, R.Right, R.Bottom});
    R = {R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1};
  }
}

void Bevel(TCanvas& Canvas, TRect& R, TBevelCut Cut, int Width) {
  switch (Cut) {
    case bvRaised:
      Frame3D(Canvas, R, clBtnHighlight, clBtnShadow, Width);
      break;
    case bvLowered:
      Frame3D(Canvas, R, clBtnShadow, clBtnHighlight, Width);
      break;
    case bvSpace:
      R = {R.Left + Width, R.Top + Width, R.Right - Width, R.Bottom - Width};
      break;
    case bvNone:
      break;
  }
}

}  // namespace

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
  SetBounds(0, 0, 185, 41);
  SetTabStop(false);  // a container: Tab goes to what it holds
}

void TCustomPanel::FrameChanged() {
  Realign();
  Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut Value) {
  if (Value == bevelInner_) return;
  bevelInner_ = Value;
  FrameChanged();
}

void TCustomPanel::SetBevelOuter(TBevelCut Value) {
  if (Value == bevelOuter_) return;
  bevelOuter_ = Value;
  FrameChanged();
}

void TCustomPanel::SetBevelWidth(int Value) {
  // Clamped before the comparison, so 0 on a panel of width 1 changes nothing; bvNone is the way
  // to drop a bevel.
  Value = std::max(1, Value);
  if (Value == bevelWidth_) return;
  bevelWidth_ = Value;
  FrameChanged();
}

void TCustomPanel::SetBorderWidth(int Value) {
  Value = std::max(0, Value);
  if (Value == borderWidth_) return;
  borderWidth_ = Value;
  FrameChanged();
}

void TCustomPanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
  // Must be read before the base call, which changes the bounds.
  const TRect before = BoundsRect();
  TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (fullRepaint_ && BoundsRect() != before) Invalidate();
}

void TCustomPanel::AdjustClientRect(TRect& Rect) {
  // A bvSpace bevel counts too: border 3 and two bevels of width 2 inset each side by 7.
  int inset = borderWidth_;
  if (bevelOuter_ != bvNone) inset += bevelWidth_;
  if (bevelInner_ != bvNone) inset += bevelWidth_;
  Rect = {Rect.Left + inset, Rect.Top + inset, Rect.Right - inset, Rect.Bottom - inset};
}

void TCustomPanel::Paint() {
  TCanvas& canvas = *Canvas();
  TRect r = ClientRect();
  canvas.Brush()->SetStyle(bsSolid);
  canvas.Brush()->SetColor(Color());
  canvas.FillRect(r);
  Bevel(canvas, r, bevelOuter_, bevelWidth_);
  r = {r.Left + borderWidth_, r.Top + borderWidth_, r.Right - borderWidth_,
       r.Bottom - borderWidth_};
  Bevel(canvas, r, bevelInner_, bevelWidth_);
  if (!Caption().empty()) {
    // The clear brush keeps the text background from covering the fill and bevels. Centring uses
    // the whole panel: 65 pixels of text in a width of 185 start at 60.
    canvas.Brush()->SetStyle(bsClear);
    TSize extent = canvas.TextExtent(Caption());
    canvas.TextOut((Width() - extent.cx) / 2, (Height() - extent.cy) / 2, Caption());
    canvas.Brush()->SetStyle(bsSolid);
  }
}

}  // namespace lyth
