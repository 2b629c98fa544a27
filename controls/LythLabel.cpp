#include "controls/LythLabel.h"

#include "platform/components/Published.h"
#include "platform/controls/WinControl.h"

namespace lyth {

TLythLabel::TLythLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  RegisterLythLabel();
  alignment_ = taLeftJustify;
  layout_ = tlTop;
  autoSize_ = true;
  caption_ = std::make_unique<TLythCaption>();
  // The handler holds a bare pointer to the label, which is sound because the label owns the
  // caption and destroys it in its own destructor.
  caption_->OnChange = [this](TObject* Sender) { CaptionChanged(Sender); };
  painting_ = false;
}

TLythLabel::~TLythLabel() {
  caption_.reset();
}

void TLythLabel::SetName(const std::string& Value) {
  const std::string oldName = Name();
  TGraphicControl::SetName(Value);
  if (caption_->Text() == oldName) caption_->SetText(Value);
}

void TLythLabel::SetAlignment(TAlignment Value) {
  if (Value == alignment_) return;
  alignment_ = Value;
  CaptionChanged(this);
}

void TLythLabel::SetAutoSize(bool Value) {
  autoSize_ = Value;
  // Turning it off keeps the present size and raises no OnChange.
  if (Value) CaptionChanged(this);
}

void TLythLabel::SetLayout(TTextLayout Value) {
  if (Value == layout_) return;
  layout_ = Value;
  CaptionChanged(this);
}

void TLythLabel::CaptionChanged(TObject* /*Sender*/) {
  if (autoSize_) {
    SetWidth(int(caption_->GetWidth()));
    SetHeight(int(caption_->GetHeight()));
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
      // A label 50 wide with a caption 81 wide gives -31 / 2 = -15, not -16, so the overhang is 15
      // pixels left and 16 right.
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
  canvas->Lock();
  painting_ = true;
  struct TGuard {
    TLythLabel* self;
    TCanvas* canvas;
    ~TGuard() {
      self->painting_ = false;
      canvas->Unlock();
    }
  } guard{this, canvas};

  // Composed off screen: the screen never shows the background without the caption.
  TBitmap composed;
  composed.SetPixelFormat(pf24bit);
  composed.SetWidth(Width());
  composed.SetHeight(Height());
  PickUpBackground(composed.Canvas()->Handle());
  const TPoint at = CaptionOrigin();
  caption_->DrawInside(composed.Canvas(), at.X, at.Y);
  BitBlt(canvas->Handle(), 0, 0, Width(), Height(), composed.Canvas()->Handle(), 0, 0, SRCCOPY);
}

void RegisterLythLabel() {
  static const bool registered = [] {
    RegisterLythClasses();
    RegisterEnum<TAlignment>("TAlignment", {{"taLeftJustify", taLeftJustify},
                                            {"taRightJustify", taRightJustify},
                                            {"taCenter", taCenter}});
    RegisterEnum<TTextLayout>("TTextLayout",
                              {{"tlTop", tlTop}, {"tlCenter", tlCenter}, {"tlBottom", tlBottom}});
    RegisterClass<TLythLabel, TGraphicControl>("TLythLabel")
        .Property("Alignment", &TLythLabel::Alignment, &TLythLabel::SetAlignment)
        .Property("AutoSize", &TLythLabel::AutoSize, &TLythLabel::SetAutoSize)
        .Property("Caption", &TLythLabel::Caption)
        .Property("Layout", &TLythLabel::Layout, &TLythLabel::SetLayout);
    return true;
  }();
  (void)registered;
}

}  // namespace lyth
