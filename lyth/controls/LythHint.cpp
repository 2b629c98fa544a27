#include "lyth/controls/LythHint.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "lyth/controls/LythSizes.h"
#include "lyth/platform/base/Errors.h"
#include "lyth/platform/base/Limits.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/Windows.h"
#include "lyth/raster/LythFilters.h"
#include "lyth/raster/LythGraphics.h"
#include "lyth/raster/LythPlanes.h"

namespace lyth {

// --- TLythHintFrame -------------------------------------------------------------------------

TLythHintFrame::TLythHintFrame() {
  BorderColor = clRed;
  Color = clBlue;
  Margin = 8;
  Opacity = 25;
  shadow_ = std::make_unique<TLythShadow>();
  shadow_->SetOpacity(35);
  TextWidth = 0;
  TextHeight = 0;
}

TLythHintFrame::~TLythHintFrame() {
  shadow_.reset();
}

Word TLythHintFrame::GetInnerWidth() const {
  return Word(2 * Word(Margin) + TextWidth);
}

Word TLythHintFrame::GetInnerHeight() const {
  return Word(2 * Word(Margin) + TextHeight);
}

Word TLythHintFrame::GetOuterWidth() const {
  const std::int64_t offset = std::llabs(std::int64_t(shadow_->OffsetX()));
  return Word(std::int64_t(GetInnerWidth()) + 2 * std::int64_t(shadow_->Blur()) + offset);
}

Word TLythHintFrame::GetOuterHeight() const {
  const std::int64_t offset = std::llabs(std::int64_t(shadow_->OffsetY()));
  return Word(std::int64_t(GetInnerHeight()) + 2 * std::int64_t(shadow_->Blur()) + offset);
}

void TLythHintFrame::DrawRoundRect(TCanvas* Canvas, int X, int Y, int Width, int Height,
                                   int CornerWidth, int CornerHeight) {
  Canvas->RoundRect(X, Y, X + Width - 1, Y + Height - 1, CornerWidth, CornerHeight);
}

namespace {

// Whether a 24-bit working picture of W x H pixels can be made on this platform.
bool PictureFits(std::int64_t W, std::int64_t H) {
  return W >= 0 && H >= 0 && PictureBytes24(std::uint64_t(W), std::uint64_t(H)) <= kMaxBitmapBytes;
}

}  // namespace

void TLythHintFrame::Paint(TCanvas* Canvas) {
  const int iw = GetInnerWidth(), ih = GetInnerHeight();
  const int b = shadow_->Blur();
  const int ox = shadow_->OffsetX(), oy = shadow_->OffsetY();
  TBitmap alpha, color;
  alpha.SetPixelFormat(pf24bit);
  color.SetPixelFormat(pf24bit);

  // The shadow: the body's silhouette in the shadow's grey, B + 1 pixels inside its map, blurred
  // B times. The map is grey, so it is blurred as one plane (the same bytes as blurring each
  // channel of the bitmap), where only the rows and columns that hold coverage cost work.
  const std::int64_t sw = std::int64_t(iw) + 2 * std::int64_t(b) + 2;
  const std::int64_t sh = std::int64_t(ih) + 2 * std::int64_t(b) + 2;
  const int sx = int(std::max<std::int64_t>(0, std::int64_t(ox) - b - 1));
  const int sy = int(std::max<std::int64_t>(0, std::int64_t(oy) - b - 1));
  if (PictureFits(sw, sh)) {
    alpha.SetSize(int(sw), int(sh));
    FillBitmap(&alpha, clBlack);
    alpha.Canvas()->Pen()->SetStyle(psClear);
    alpha.Canvas()->Brush()->SetColor(OpacityToGray(shadow_->Opacity()));
    alpha.Canvas()->Brush()->SetStyle(bsSolid);
    DrawRoundRect(alpha.Canvas(), b + 1, b + 1, iw, ih, 10, 10);
    if (b > 0) {
      TGreyPlane plane;
      plane.Reset(alpha.Width(), alpha.Height());
      for (int y = 0; y < plane.Height; ++y) {
        const Byte* row = alpha.ScanLine(y);
        Byte* out = plane.Row(y);
        for (int x = 0; x < plane.Width; ++x) out[x] = row[3 * x];
      }
      BlurPlane(plane, b);
      PlaneToMap(plane, 0, 0, plane.Width, plane.Height, 1, 0, alpha);
    }
    color.SetSize(alpha.Width(), alpha.Height());
    FillBitmap(&color, shadow_->Color());
    BlendMaps(&color, 0, 0, Word(iw + 2 * b), Word(ih + 2 * b), &alpha, 0, 0, Canvas, sx, sy);
  }

  // The body, made only where it meets the canvas: the rounded rectangle drawn into a map of
  // that part, at its place in the whole body, gives the same pixels as the whole map.
  const int bx = int(std::max<std::int64_t>(0, std::int64_t(b) - ox));
  const int by = int(std::max<std::int64_t>(0, std::int64_t(b) - oy));
  const TRect seen = IntersectRect(PaintableArea(Canvas), {bx, by, bx + iw, by + ih});
  if (!seen.IsEmpty()) {
    alpha.SetSize(seen.Width(), seen.Height());
    color.SetSize(alpha.Width(), alpha.Height());
    FillBitmap(&alpha, clBlack);
    alpha.Canvas()->Pen()->SetStyle(psClear);
    alpha.Canvas()->Brush()->SetColor(OpacityToGray(Opacity));
    alpha.Canvas()->Brush()->SetStyle(bsSolid);
    DrawRoundRect(alpha.Canvas(), bx - seen.Left, by - seen.Top, iw, ih, 10, 10);
    FillBitmap(&color, Color);
    BlendMaps(&color, 0, 0, Word(seen.Width()), Word(seen.Height()), &alpha, 0, 0, Canvas,
              seen.Left, seen.Top);
  }

  // The border, straight onto the canvas.
  Canvas->Pen()->SetColor(BorderColor);
  Canvas->Pen()->SetStyle(Canvas->Pen()->Color() == clNone ? psClear : psSolid);
  Canvas->Pen()->SetWidth(1);
  Canvas->Brush()->SetStyle(bsClear);
  DrawRoundRect(Canvas, bx, by, iw, ih, 10, 10);

  CaptionLeft = Word(bx + Margin);
  CaptionTop = Word(by + Margin);
}

// --- TLythHint ------------------------------------------------------------------------------

TLythHint::TLythHint(TComponent* AOwner) : TComponent(AOwner) {
  RegisterLythHint();
  frame_ = std::make_unique<TLythHintFrame>();
  caption_ = std::make_unique<TLythHintCaption>();
  caption_->Font()->SetColor(clYellow);
  // Made in code it is complete now; read from a form, once the form is (Loaded).
  const TComponentState owner = AOwner ? AOwner->ComponentState() : TComponentState();
  if (!owner.Contains(csLoading) && !owner.Contains(csDesigning)) Install();
}

TLythHint::~TLythHint() {
  // The windows showing a balloon of this component hear of its end through free notification.
  destroying_ = true;
  Uninstall();
  frame_.reset();
  caption_.reset();
}

void TLythHint::Loaded() {
  if (ComponentState().Contains(csDesigning)) return;
  TComponent::Loaded();
  Install();
}

void TLythHint::Install() {
  const THintWindowClass current = HintWindowClass;
  if (!replaced_ && current != &CreateHintWindowOf<TLythHintWindow>) {
    replaced_ = current;
  } else if (!replaced_) {
    // Installed already: what the main form's hint component replaced, else the plain window.
    const TLythHint* other = TLythHintWindow::FindHint();
    replaced_ = other && other != this && other->replaced_ ? other->replaced_
                                                           : &CreateHintWindowOf<THintWindow>;
  }
  HintWindowClass = &CreateHintWindowOf<TLythHintWindow>;
  Application->SetShowHint(!Application->ShowHint());
  Application->SetShowHint(!Application->ShowHint());
}

void TLythHint::Uninstall() {
  if (!replaced_) return;
  const THintWindowClass replaced = std::exchange(replaced_, nullptr);
  // FindHint passes over this component, which is being destroyed.
  const THintWindowClass current = HintWindowClass;
  if (current != &CreateHintWindowOf<TLythHintWindow> || TLythHintWindow::FindHint()) return;
  HintWindowClass = replaced;
  // The balloon window goes at once (nothing of it may read this component's settings after
  // this); with hints on, a window of the class put back takes its place.
  Application->SetShowHint(!Application->ShowHint());
  Application->SetShowHint(!Application->ShowHint());
}

// --- TLythHintWindow ------------------------------------------------------------------------

TLythHintWindow::TLythHintWindow(TComponent* AOwner) : THintWindow(AOwner) {
  RegisterLythHint();
  background_ = std::make_unique<TBitmap>();
  background_->SetPixelFormat(pf24bit);
}

TLythHintWindow::~TLythHintWindow() {
  background_.reset();
}

void TLythHintWindow::CreateParams(TCreateParams& Params) {
  THintWindow::CreateParams(Params);
  Params.Style &= ~WS_BORDER;
}

TLythHint* TLythHintWindow::FindHint() {
  TForm* form = Application->MainForm();
  if (!form) return nullptr;
  for (int i = 0; i < form->ComponentCount(); ++i)
    if (auto* hint = dynamic_cast<TLythHint*>(form->Components(i)); hint && !hint->Destroying())
      return hint;
  return nullptr;
}

TLythHint* TLythHintWindow::PaintingHint() const {
  // Free notification clears the pointer when the component goes, so it is never stale here.
  return hintComponent_ && !hintComponent_->Destroying() ? hintComponent_ : nullptr;
}

void TLythHintWindow::SetHintComponent(TLythHint* Hint) {
  if (Hint == hintComponent_) return;
  if (hintComponent_) hintComponent_->RemoveFreeNotification(this);
  hintComponent_ = Hint;
  if (Hint) Hint->FreeNotification(this);
}

void TLythHintWindow::Notification(TComponent* AComponent, TOperation Operation) {
  THintWindow::Notification(AComponent, Operation);
  if (Operation != opRemove || !AComponent || AComponent != hintComponent_) return;
  hintComponent_ = nullptr;
  if (Application->HintWindow() == this) Application->CancelHint();
  if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
}

void TLythHintWindow::SetHintPlace(int Left, int Top, int Width, int Height) {
  hintRect_ = {Left, Top, Left + Width - 1, Top + Height - 1};
  hintWidth_ = Width;
  hintHeight_ = Height;
}

void TLythHintWindow::FitToScreen() {
  const int w = hintWidth_, h = hintHeight_;
  if (hintRect_.Left < 0) hintRect_.Left = 0;
  if (hintRect_.Top < 0) hintRect_.Top = 0;
  if (hintRect_.Left + w > Screen->Width()) hintRect_.Left = Screen->Width() - w;
  if (hintRect_.Top - h < 0)
    hintRect_.Top = hintRect_.Top + 32;
  else
    hintRect_.Top = hintRect_.Top - h;
  hintRect_.Right = hintRect_.Left + w - 1;
  hintRect_.Bottom = hintRect_.Top + h - 1;
}

void TLythHintWindow::ActivateHint(const TRect& Rect, const std::string& AHint) {
  const TPoint cursor = Mouse->CursorPos();
  hintRect_.Left = cursor.X;
  hintRect_.Top = cursor.Y;
  SetHintComponent(FindHint());
  if (!hintComponent_) {
    THintWindow::ActivateHint(Rect, AHint);
    return;
  }
  SetCaption(AHint);  // the window's own text, as the platform's hint window keeps it
  try {
    ShowBalloon(AHint);
  } catch (const EPlatformError&) {
    // Maps or a window past the platform's limits: no balloon for this hint.
    SetHintComponent(nullptr);
    background_->SetSize(0, 0);
    if (HandleAllocated()) ShowWindow(Handle(), SW_HIDE);
  }
}

void TLythHintWindow::ShowBalloon(const std::string& AHint) {
  TLythHintCaption* caption = hintComponent_->Caption();
  TLythHintFrame* frame = hintComponent_->Frame();
  caption->SetText(AHint);
  frame->TextWidth = Word(caption->GetTextWidth());
  frame->TextHeight = Word(caption->GetTextHeight());
  hintWidth_ = frame->GetOuterWidth();
  hintHeight_ = frame->GetOuterHeight();
  hintRect_.Right = hintRect_.Left + hintWidth_ - 1;
  hintRect_.Bottom = hintRect_.Top + hintHeight_ - 1;
  FitToScreen();
  ShowWindow(Handle(), SW_HIDE);
  if (ComposedTranslucency()) {
    // The window system lays the balloon over whatever lies beneath: nothing to capture.
    background_->SetSize(0, 0);
    SetWindowPos(Handle(), HWND_TOPMOST, hintRect_.Left, hintRect_.Top, hintWidth_, hintHeight_,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    return;
  }
  GrabScreen(background_.get(), hintRect_);
  SetWindowPos(Handle(), HWND_TOPMOST, hintRect_.Left, hintRect_.Top, hintWidth_, hintHeight_,
               SWP_SHOWWINDOW | SWP_NOACTIVATE);
  Canvas()->Draw(0, 0, background_.get());
}

void TLythHintWindow::Paint() {
  TLythHint* hint = PaintingHint();
  if (!hint) {
    THintWindow::Paint();
    return;
  }
  // Always from the capture again (composed: from the black or white the paint starts from): the
  // balloon never blends over its own earlier output.
  TCanvas* canvas = Canvas();
  if (!ComposedTranslucency()) canvas->Draw(0, 0, background_.get());
  TLythHintFrame* frame = hint->Frame();
  frame->Paint(canvas);
  hint->Caption()->Draw(canvas, frame->CaptionLeft, frame->CaptionTop);
}

void RegisterLythHint() {
  static const bool registered = [] {
    RegisterLythClasses();
    RegisterClass<TLythHintFrame, TPersistent>("TLythHintFrame")
        .Property("BorderColor", &TLythHintFrame::BorderColor, ColorIdents())
        .Property("Color", &TLythHintFrame::Color, ColorIdents())
        .Property("Margin", &TLythHintFrame::Margin)
        .Property("Opacity", &TLythHintFrame::Opacity)
        .Property("Shadow", &TLythHintFrame::Shadow);
    RegisterClass<TLythHintCaption, TLythCustomCaption>("TLythHintCaption")
        .Property("AntiAlias", &TLythHintCaption::AntiAlias, &TLythHintCaption::SetAntiAlias)
        .Property("Font", &TLythHintCaption::Font, &TLythHintCaption::SetFont)
        .Property("Opacity", &TLythHintCaption::Opacity, &TLythHintCaption::SetOpacity)
        .Property("Shadow", &TLythHintCaption::Shadow, &TLythHintCaption::SetShadow);
    RegisterClass<TLythHint, TComponent>("TLythHint")
        .Property("Frame", &TLythHint::Frame)
        .Property("Caption", &TLythHint::Caption)
        .Property("Left", &TLythHint::Left, &TLythHint::SetLeft)
        .Property("Top", &TLythHint::Top, &TLythHint::SetTop);
    RegisterClass<TLythHintWindow, THintWindow>("TLythHintWindow");
    return true;
  }();
  (void)registered;
}

}  // namespace lyth
