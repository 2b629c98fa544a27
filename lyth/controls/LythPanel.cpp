#include "lyth/controls/LythPanel.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "lyth/platform/base/Limits.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/PublishedControls.h"
#include "lyth/raster/LythFilters.h"
#include "lyth/raster/LythGraphics.h"

namespace lyth {

TLythPanel::TLythPanel(TComponent* AOwner) : TCustomPanel(AOwner) {
  RegisterLythPanel();
  painting_ = false;
  SetWidth(100);
  SetHeight(75);
  lastWidth_ = Width();
  lastHeight_ = Height();
  texture_ = std::make_unique<TBitmap>();
  texture_->SetPixelFormat(pf24bit);
  texture_->SetSize(10, 10);
  FillBitmap(texture_.get(), clBtnFace);
  buffer_ = std::make_unique<TBitmap>();
  buffer_->SetChargedToOwner(true);
  buffer_->SetPixelFormat(pf24bit);
  bevelWidth_ = 3;
  SizeCostChanged();
  RequestRebuild();
}

namespace {

// Rows of the bevel worked out at a time on the thin-bevel path.
constexpr int kBandRows = 64;

// A bevel narrower than half the panel: its rings never meet.
bool ThinBevel(int Width, int Height, int Bevel) {
  return std::int64_t(Bevel) * 2 < std::min(Width, Height);
}

// The pictures the face is worked out on besides itself, for a panel of Width x Height: a thin
// bevel's two corner squares (with their margin) and two bands, a wide bevel's two maps of the
// panel's size.
std::uint64_t BevelWorkBytes(int Width, int Height, int Bevel) {
  if (Bevel <= 0 || Width <= 0 || Height <= 0) return 0;
  const std::uint64_t w = std::uint64_t(Width), h = std::uint64_t(Height);
  if (!ThinBevel(Width, Height, Bevel)) return 2 * PictureBytes24(w, h);
  const std::uint64_t side = std::uint64_t(Bevel) + 2;
  return 2 * PictureBytes24(std::min(w, side), std::min(h, side)) +
         2 * PictureBytes24(w, std::min<std::uint64_t>(h, kBandRows));
}

}  // namespace

std::uint64_t TLythPanel::SizeCost(int Width, int Height) const {
  const int w = std::max(0, Width), h = std::max(0, Height);
  return TCustomPanel::SizeCost(Width, Height) +
         PictureBytes24(std::uint64_t(w), std::uint64_t(h)) + BevelWorkBytes(w, h, bevelWidth_);
}

TLythPanel::~TLythPanel() {
  pending_.reset();
  buffer_.reset();
  texture_.reset();
}

void TLythPanel::SetBevelWidth(int Value) {
  const int old = bevelWidth_;
  bevelWidth_ = Value < 0 ? 0 : Value;
  try {
    SizeCostChanged();  // the pictures the new bevel is worked out on
  } catch (...) {
    bevelWidth_ = old;
    throw;
  }
  RequestRebuild();
  Invalidate();
}

void TLythPanel::SetTexture(const TBitmap* Value) {
  if (Value) texture_->Assign(Value);
  texture_->SetPixelFormat(pf24bit);
  RequestRebuild();
  Invalidate();
}

// The face is what a rebuild at this moment makes; it is made when it is first looked at (a
// paint, Buffer), from the size, the bevel and a copy of the texture as they are now: a form
// sets the bevel before its picture data fills the texture and the first paint rebuilds at the
// new size, so that of the three rebuilds while a panel is made and read only the last is ever
// seen, and only it is made.
void TLythPanel::RequestRebuild() {
  auto pending = std::make_unique<TPendingFace>();
  pending->Width = Width();
  pending->Height = Height();
  pending->Bevel = bevelWidth_;
  pending->Texture.SetPixelFormat(pf24bit);
  pending->Texture.Assign(texture_.get());
  pending_ = std::move(pending);
}

TBitmap* TLythPanel::Buffer() const {
  if (pending_) {
    // Made from what was asked for, whatever changed since.
    auto* self = const_cast<TLythPanel*>(this);
    const std::unique_ptr<TPendingFace> pending = std::move(self->pending_);
    self->BuildFace(pending->Width, pending->Height, pending->Bevel, pending->Texture);
  }
  return buffer_.get();
}

bool TLythPanel::SizeChanged() {
  if (Width() == lastWidth_ && Height() == lastHeight_) return false;
  lastWidth_ = Width();
  lastHeight_ = Height();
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

namespace {

// The grey of ring e of a bevel Bevel wide: opaque at the edge, fading linearly inwards.
Byte RingGrey(int e, int Bevel) {
  return Byte(255 - int(std::int64_t(e) * 256 / Bevel));
}

// A square of the colour bevel map with the margin SmoothRect reads around it, taken out of the
// map so that it can be smoothed alone.
struct TCornerSquare {
  int Left = 0, Top = 0;  // of the copy, in the panel
  TBitmap Pixels;
  int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;  // the square, in the copy
};

// SmoothRect over columns X1..X2 and rows Y1..Y2 of Map, a row at a time as SmoothRect works
// (each row reads the one above as just smoothed and the one below as it was), so that only the
// row being smoothed is kept to tell whether any pixel changed.
bool SmoothChanged(TBitmap& Map, int X1, int Y1, int X2, int Y2, std::vector<Byte>& Row) {
  const int top = std::max(Y1, 1), bottom = std::min(Y2, Map.Height() - 2);
  const std::size_t rowBytes = std::size_t(Map.Width()) * 3;
  Row.resize(rowBytes);
  bool changed = false;
  for (int y = top; y <= bottom; ++y) {
    std::memcpy(Row.data(), Map.ScanLine(y), rowBytes);
    SmoothRect(&Map, X1, y, X2, y);
    changed = changed || std::memcmp(Row.data(), Map.ScanLine(y), rowBytes) != 0;
  }
  return changed;
}

}  // namespace

void TLythPanel::UpdateBuffer() {
  pending_.reset();
  BuildFace(Width(), Height(), bevelWidth_, *texture_);
}

void TLythPanel::BuildFace(int width, int height, int bevel, const TBitmap& texture) {
  buffer_->SetPixelFormat(pf24bit);
  buffer_->SetSize(width, height);

  const int tileWidth = texture.Width();
  const int tileHeight = texture.Height();
  if (tileWidth > 0 && tileHeight > 0) {
    // One tile more than fits in each direction: the last ones are cut at the edges (or lie
    // wholly outside when the size is an exact multiple of the tile's).
    const int rows = height / tileHeight + 1;
    const int columns = width / tileWidth + 1;
    TCanvas& canvas = *buffer_->Canvas();
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) canvas.Draw(c * tileWidth, r * tileHeight, &texture);
  } else {
    // Nothing to tile: the plain button face, under the bevel as usual.
    FillBitmap(buffer_.get(), clBtnFace);
  }
  if (bevel == 0) return;
  if (ThinBevel(width, height, bevel))
    BlendThinBevel(width, height, bevel);
  else
    BlendWideBevel(width, height, bevel);
}

// A bevel narrower than half the panel: its rings never meet, so each pixel's ring (its distance
// to the nearest edge) says what the two bevel maps hold there, the light sides white and the
// dark ones black as DrawFrame draws them. Only the two corner squares are smoothed, on copies of
// their own, and the maps are made a band of rows at a time, so that the bevel costs a little
// more than the two squares instead of two pictures of the panel's size; the bytes are those of
// the whole maps drawn and blended at once.
void TLythPanel::BlendThinBevel(int width, int height, int bevel) {
  const auto ringPixel = [&](int x, int y, Byte& colour, Byte& alpha) {
    const int e = std::min(std::min(x, y), std::min(width - 1 - x, height - 1 - y));
    if (e >= bevel) {
      colour = 0;
      alpha = 0;
      return;
    }
    // Left column and top row (but its last pixel) in the light colour, the rest of the ring dark.
    colour = x == e || (y == e && x <= width - 2 - e) ? 255 : 0;
    alpha = RingGrey(e, bevel);
  };
  // The squares where the light sides meet the dark ones, with the margin SmoothRect reads.
  TCornerSquare squares[2];
  const int corners[2][4] = {{width - bevel, 0, width - 1, bevel - 1},
                             {0, height - bevel, bevel - 1, height - 1}};
  for (int k = 0; k < 2; ++k) {
    TCornerSquare& q = squares[k];
    const int* c = corners[k];
    q.Left = std::max(0, c[0] - 1);
    q.Top = std::max(0, c[1] - 1);
    const int right = std::min(width - 1, c[2] + 1), bottom = std::min(height - 1, c[3] + 1);
    q.Pixels.SetChargedToOwner(true);  // reserved with the panel's size
    q.Pixels.SetPixelFormat(pf24bit);
    q.Pixels.SetSize(right - q.Left + 1, bottom - q.Top + 1);
    for (int y = q.Top; y <= bottom; ++y) {
      Byte* row = q.Pixels.ScanLine(y - q.Top);
      for (int x = q.Left; x <= right; ++x) {
        Byte colour, alpha;
        ringPixel(x, y, colour, alpha);
        std::memset(row + std::size_t(x - q.Left) * 3, colour, 3);
      }
    }
    q.X1 = c[0] - q.Left;
    q.Y1 = c[1] - q.Top;
    q.X2 = c[2] - q.Left;
    q.Y2 = c[3] - q.Top;
  }
  // A round of the two passes that changes nothing ends the smoothing: every later round would
  // start from the same pixels and change nothing either.
  std::vector<Byte> row;
  for (int i = 0; i < bevel / 2; ++i) {
    bool changed = false;
    for (TCornerSquare& q : squares)
      changed = SmoothChanged(q.Pixels, q.X1, q.Y1, q.X2, q.Y2, row) || changed;
    if (!changed) break;
  }

  TBitmap colourBand;
  TBitmap alphaBand;
  colourBand.SetChargedToOwner(true);
  alphaBand.SetChargedToOwner(true);
  colourBand.SetPixelFormat(pf24bit);
  alphaBand.SetPixelFormat(pf24bit);
  for (int top = 0; top < height; top += kBandRows) {
    const int rows = std::min(kBandRows, height - top);
    colourBand.Allocate(width, rows);
    alphaBand.Allocate(width, rows);
    for (int r = 0; r < rows; ++r) {
      const int y = top + r;
      Byte* colour = colourBand.ScanLine(r);
      Byte* alpha = alphaBand.ScanLine(r);
      for (int x = 0; x < width; ++x) {
        Byte c, a;
        ringPixel(x, y, c, a);
        std::memset(colour + std::size_t(x) * 3, c, 3);
        std::memset(alpha + std::size_t(x) * 3, a, 3);
      }
      for (const TCornerSquare& q : squares) {
        if (y < q.Top + q.Y1 || y > q.Top + q.Y2) continue;
        const Byte* from = q.Pixels.ScanLine(y - q.Top);
        std::memcpy(colour + std::size_t(q.Left + q.X1) * 3, from + std::size_t(q.X1) * 3,
                    std::size_t(q.X2 - q.X1 + 1) * 3);
      }
    }
    BlendMaps(&colourBand, 0, 0, Word(width), Word(rows), &alphaBand, 0, 0, buffer_->Canvas(), 0,
              top);
  }
}

// A bevel of half the panel or more, whose rings meet: drawn as written, ring by ring on two maps
// of the panel's size.
void TLythPanel::BlendWideBevel(int width, int height, int bevel) {
  TBitmap colourBevel;
  TBitmap alphaBevel;
  colourBevel.SetChargedToOwner(true);  // both reserved with the panel's size
  alphaBevel.SetChargedToOwner(true);
  colourBevel.SetPixelFormat(pf24bit);
  alphaBevel.SetPixelFormat(pf24bit);
  colourBevel.SetSize(width, height);
  alphaBevel.SetSize(width, height);
  FillBitmap(&colourBevel, clBlack);
  FillBitmap(&alphaBevel, clBlack);

  // A ring from max(Width, Height) on lies wholly outside the maps (its columns and rows are past
  // the right and bottom edges or before the left and top ones) and draws nothing, so a bevel
  // wider than the panel costs no more rings than the panel has.
  const int rings = std::min(bevel, std::max(width, height));
  for (int e = 0; e < rings; ++e) {
    const Byte g = RingGrey(e, bevel);
    const TColor grey = RGB(g, g, g);
    DrawFrame(&colourBevel, e, e, width - e - 1, height - e - 1, clWhite, clBlack);
    DrawFrame(&alphaBevel, e, e, width - e - 1, height - e - 1, grey, grey);
  }
  // Soften the two corners where the light sides meet the dark ones; as on the thin path, a
  // round that changes nothing ends the smoothing (a wide bevel reaches that within some hundred
  // rounds).
  std::vector<Byte> row;
  for (int i = 0; i < bevel / 2; ++i) {
    bool changed = SmoothChanged(colourBevel, width - bevel, 0, width - 1, bevel - 1, row);
    changed = SmoothChanged(colourBevel, 0, height - bevel, bevel - 1, height - 1, row) || changed;
    if (!changed) break;
  }
  BlendMaps(&colourBevel, 0, 0, Word(width), Word(height), &alphaBevel, 0, 0, buffer_->Canvas(), 0,
            0);
}

void TLythPanel::Paint() {
  if (painting_) return;
  if (SizeChanged()) UpdateBuffer();
  TBitmap* face = Buffer();
  TCanvas& canvas = *Canvas();
  struct TGuard {
    TCanvas& canvas;
    bool& painting;
    ~TGuard() {
      canvas.Unlock();
      painting = false;
    }
  };
  painting_ = true;
  canvas.Lock();
  TGuard guard{canvas, painting_};
  canvas.Draw(0, 0, face);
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
