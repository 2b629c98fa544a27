#include "lyth/controls/LythLabel.h"

#include "lyth/platform/framework/Accessible.h"

#include "lyth/controls/LythCaptionRules.h"
#include "lyth/controls/LythPaintGuard.h"
#include "lyth/controls/LythSizes.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/PublishedControls.h"
#include "lyth/platform/framework/WinControl.h"

namespace lyth {

TLythLabel::TLythLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  RegisterLythLabel();
  alignment_ = taLeftJustify;
  layout_ = tlTop;
  autoSize_ = true;
  caption_ = std::make_unique<TLythCaption>();
  caption_->OnChange = [this](TObject* Sender) { CaptionChanged(Sender); };
  painting_ = false;
}

TLythLabel::~TLythLabel() {
  caption_.reset();
}

void TLythLabel::SetName(const std::string& Value) {
  const std::string oldName = Name();
  TGraphicControl::SetName(Value);
  CaptionFollowsName(*caption_, oldName, Value);
}

void TLythLabel::SetCaption(const std::string& Value) {
  caption_->SetText(Value);
}

void TLythLabel::SetAlignment(TAlignment Value) {
  if (Value == alignment_) return;
  alignment_ = Value;
  CaptionChanged(this);
}

void TLythLabel::SetAutoSize(bool Value) {
  autoSize_ = Value;
  if (Value) CaptionChanged(this);
}

void TLythLabel::SetLayout(TTextLayout Value) {
  if (Value == layout_) return;
  layout_ = Value;
  CaptionChanged(this);
}

void TLythLabel::CaptionChanged(TObject* /*Sender*/) {
  if (autoSize_) {
    SetWidth(FitControlWidth(caption_->GetWidth()));
    SetHeight(FitControlHeight(Width(), caption_->GetHeight()));
  }
  Invalidate();
  if (OnChange) OnChange(this);
}

TPoint TLythLabel::CaptionOrigin() const {
  const int w = int(caption_->GetWidth()), h = int(caption_->GetHeight());
  TPoint p;
  switch (alignment_) {
    case taLeftJustify:
      p.X = 0;
      break;
    case taRightJustify:
      p.X = Width() - w;
      break;
    case taCenter:
      p.X = (Width() - w) / 2;  // C++ division truncates toward zero
      break;
  }
  switch (layout_) {
    case tlTop:
      p.Y = 0;
      break;
    case tlCenter:
      p.Y = (Height() - h) / 2;
      break;
    case tlBottom:
      p.Y = Height() - h;
      break;
  }
  return p;
}

void TLythLabel::Paint() {
  if (Width() <= 0 || Height() <= 0 || painting_) return;
  TGraphicControl::Paint();
  TCanvas* canvas = Canvas();
  const TLythPaintGuard guard(*canvas, painting_);

  const TRect area = IntersectRect(ClientRect(), PaintableArea(canvas));
  if (area.IsEmpty()) return;
  const TPoint at = CaptionOrigin();
  // While the parent window repaints, nothing it draws is shown before the whole paint is done:
  // the background is picked up where the caption goes (the parent's pixels onto themselves) and
  // the caption blended straight over it.
  if (Parent() && Parent()->InPaint()) {
    PickUpBackground(canvas->Handle(), ClientRect());
    caption_->DrawInside(canvas, at.X, at.Y);
    return;
  }
  // Otherwise composed off screen: the screen never shows the background without the caption.
  // Only the part of the label the canvas lets a paint change is composed (a label far larger than
  // its window costs what the window shows); every pixel depends only on the background and the
  // maps at its own place, so the part comes out as it does in the whole. Not cleared: the
  // parent's pixels fill it next (a part outside the parent's surface, were there one, would stay
  // outside the canvas too and never be copied back).
  TBitmap composed;
  composed.SetPixelFormat(pf24bit);
  composed.Allocate(area.Width(), area.Height());
  PickUpBackground(composed.Canvas()->Handle(), area);
  caption_->DrawInside(composed.Canvas(), at.X - area.Left, at.Y - area.Top);
  BitBlt(canvas->Handle(), area.Left, area.Top, area.Width(), area.Height(),
         composed.Canvas()->Handle(), 0, 0, SRCCOPY);
}

void TLythLabel::ChangeScale(int M, int D) {
  TGraphicControl::ChangeScale(M, D);
  ScaleCaptionFont(*caption_, M, D);
}

void RegisterLythLabel() {
  static const bool registered = [] {
    RegisterLythClasses();
    RegisterEnum<TAlignment>("TAlignment", {{"taLeftJustify", taLeftJustify},
                                            {"taRightJustify", taRightJustify},
                                            {"taCenter", taCenter}});
    RegisterEnum<TTextLayout>("TTextLayout",
                              {{"tlTop", tlTop}, {"tlCenter", tlCenter}, {"tlBottom", tlBottom}});
    RegisterControlClasses();
    // The platform's properties with their defaults and meaning; no colour, font, parent-font or
    // parent-colour property.
    Publish(
        RegisterClass<TLythLabel, TGraphicControl>("TLythLabel")
            .Property("Alignment", &TLythLabel::Alignment, &TLythLabel::SetAlignment)
            .Property("AutoSize", &TLythLabel::AutoSize, &TLythLabel::SetAutoSize)
            .Property("Caption", &TLythLabel::Caption)
            .Property("Layout", &TLythLabel::Layout, &TLythLabel::SetLayout)
            .Property("OnChange", &TLythLabel::OnChange),
        {"Align",          "Anchors",     "DragCursor", "DragKind",    "DragMode",   "Enabled",
         "Height",         "PopupMenu",   "ShowHint",   "Visible",     "Width",      "OnClick",
         "OnContextPopup", "OnDblClick",  "OnDragDrop", "OnDragOver",  "OnEndDock",  "OnEndDrag",
         "OnMouseDown",    "OnMouseMove", "OnMouseUp",  "OnStartDock", "OnStartDrag"});
    return true;
  }();
  (void)registered;
}

void TLythLabel::GetAccessibleInfo(TAccessibleInfo& Info) const {
  TGraphicControl::GetAccessibleInfo(Info);
  Info.Role = TAccessibleRole::Label;
  Info.Name = Caption()->Text();
}

}  // namespace lyth
