#include "controls/LythPanel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/components/Published.h"
#include "platform/controls/PublishedControls.h"
#include "raster/LythFilters.h"
#include "raster/LythGraphics.h"

namespace lyth {

void RegisterControlClasses();

TLythPanel::TLythPanel(TComponent* AOwner) : TCustomPanel(AOwner) {
  RegisterLythPanel();
  FPainting = false;
  SetWidth(100);
  SetHeight(75);
  FLastWidth = Width();
  FLastHeight = Height();
  FTexture = std::make_unique<TBitmap>();
  FTexture->SetPixelFormat(pf24bit);
  FTexture->SetSize(10, 10);
  FillBitmap(FTexture.get(), clBtnFace);
  FBuffer = std::make_unique<TBitmap>();
  FBuffer->SetPixelFormat(pf24bit);
  FBuffer->SetSize(Width(), Height());
  FBevelWidth = 3;
  UpdateBuffer();
}

TLythPanel::~TLythPanel() {
  FBuffer.reset();
  FTexture.reset();
}

void TLythPanel::SetBevelWidth(int Value) {
  FBevelWidth = Value < 0 ? 0 : Value;
  UpdateBuffer();
  Invalidate();
}

void TLythPanel::SetTexture(const TBitmap* Value) {
  if (Value) FTexture->Assign(Value);
  FTexture->SetPixelFormat(pf24bit);
  UpdateBuffer();
  Invalidate();
}

bool TLythPanel::SizeChanged() {
  if (Width() == FLastWidth && Height() == FLastHeight) return false;
  FLastWidth = Width();
  FLastHeight = Height();
  return true;
}

void TLythPanel::DrawFrame(TBitmap* Bitmap, int Left, int Top, int Right, int Bottom,
                           TColor TopLeftColor, TColor BottomRightColor) {
  TCanvas& canvas = *Bitmap->Canvas();
  canvas.MoveTo(Left, Bottom);
  canvas.Pen()->SetColor(TopLeftColor);
  canvas.LineTo(Left, Top);
  canvas.LineTo(Right, Top);
  canvas.Pen()->SetColor(BottomRightColor);
  canvas.LineTo(Right, Bottom);
  canvas.LineTo(Left, Bottom);
}

void TLythPanel::UpdateBuffer() {
  const int width = Width();
  const int height = Height();
  FBuffer->SetPixelFormat(pf24bit);
  FBuffer->SetSize(width, height);

  const int tileWidth = FTexture->Width();
  const int tileHeight = FTexture->Height();
  if (tileWidth > 0 && tileHeight > 0) {
    // One tile more than fits in each direction: the last ones are cut at the edges (or lie
    // wholly outside when the size is an exact multiple of the tile's).
    const int rows = height / tileHeight + 1;
    const int columns = width / tileWidth + 1;
    TCanvas& canvas = *FBuffer->Canvas();
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) canvas.Draw(c * tileWidth, r * tileHeight, FTexture.get());
  } else {
    // Nothing to tile: the plain button face, under the bevel as usual.
    FillBitmap(FBuffer.get(), clBtnFace);
  }
  if (FBevelWidth == 0) return;

  TBitmap colourBevel;
  TBitmap alphaBevel;
  colourBevel.SetPixelFormat(pf24bit);
  alphaBevel.SetPixelFormat(pf24bit);
  colourBevel.SetSize(width, height);
  alphaBevel.SetSize(width, height);
  FillBitmap(&colourBevel, clBlack);
  FillBitmap(&alphaBevel, clBlack);

  // Ring e is opaque at the edge and fades linearly toward the inside: 255 - e * 256 div width.
  // A ring from max(Width, Height) on lies wholly outside the maps (its columns and rows are past
  // the right and bottom edges or before the left and top ones) and draws nothing, so a bevel
  // wider than the panel costs no more rings than the panel has.
  const int rings = std::min(FBevelWidth, std::max(width, height));
  for (int e = 0; e < rings; ++e) {
    const int g = 255 - int(std::int64_t(e) * 256 / FBevelWidth);
    const TColor grey = RGB(Byte(g), Byte(g), Byte(g));
    DrawFrame(&colourBevel, e, e, width - e - 1, height - e - 1, clWhite, clBlack);
    DrawFrame(&alphaBevel, e, e, width - e - 1, height - e - 1, grey, grey);
  }
  // Soften the two corners where the light sides meet the dark ones. A round of the two passes
  // that changes nothing ends the smoothing: every later round would start from the same pixels
  // and change nothing either (a wide bevel reaches that within some hundred rounds).
  std::vector<Byte> before;
  const auto rowBytes = std::size_t(width) * 3;
  for (int i = 0; i < FBevelWidth / 2; ++i) {
    before.resize(rowBytes * std::size_t(height));
    for (int y = 0; y < height; ++y)
      std::memcpy(before.data() + rowBytes * std::size_t(y), colourBevel.ScanLine(y), rowBytes);
    SmoothRect(&colourBevel, width - FBevelWidth, 0, width - 1, FBevelWidth - 1);
    SmoothRect(&colourBevel, 0, height - FBevelWidth, FBevelWidth - 1, height - 1);
    bool changed = false;
    for (int y = 0; y < height && !changed; ++y)
      changed = std::memcmp(before.data() + rowBytes * std::size_t(y), colourBevel.ScanLine(y),
                            rowBytes) != 0;
    if (!changed) break;
  }
  BlendMaps(&colourBevel, 0, 0, Word(width), Word(height), &alphaBevel, 0, 0, FBuffer->Canvas(), 0,
            0);
}

void TLythPanel::Paint() {
  if (FPainting) return;
  if (SizeChanged()) UpdateBuffer();
  TCanvas& canvas = *Canvas();
  struct TGuard {
    TCanvas& canvas;
    bool& painting;
    ~TGuard() {
      canvas.Unlock();
      painting = false;
    }
  };
  FPainting = true;
  canvas.Lock();
  TGuard guard{canvas, FPainting};
  canvas.Draw(0, 0, FBuffer.get());
}

void RegisterLythPanel() {
  if (FindClassInfo(typeid(TLythPanel))) return;
  RegisterControlClasses();
  // The platform's properties (with their defaults and meaning) and the panel's own two.
  Publish(RegisterClass<TLythPanel, TCustomPanel>("TLythPanel"),
          {"HelpContext",    "Align",          "Anchors",
           "Constraints",    "DockSite",       "DragCursor",
           "DragKind",       "DragMode",       "Enabled",
           "FullRepaint",    "Locked",         "PopupMenu",
           "ShowHint",       "UseDockManager", "Visible",
           "OnCanResize",    "OnClick",        "OnConstrainedResize",
           "OnContextPopup", "OnDblClick",     "OnDockDrop",
           "OnDockOver",     "OnDragDrop",     "OnDragOver",
           "OnEndDock",      "OnEndDrag",      "OnEnter",
           "OnExit",         "OnGetSiteInfo",  "OnMouseDown",
           "OnMouseMove",    "OnMouseUp",      "OnResize",
           "OnStartDock",    "OnStartDrag",    "OnUnDock"})
      .Property("BevelWidth", &TLythPanel::BevelWidth, &TLythPanel::SetBevelWidth)
      .Property("Texture", &TLythPanel::Texture, &TLythPanel::SetTexture);
}

}  // namespace lyth
