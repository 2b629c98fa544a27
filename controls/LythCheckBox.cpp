#include "controls/LythCheckBox.h"

#include <algorithm>

#include "controls/LythSizes.h"
#include "platform/components/Published.h"
#include "platform/controls/PublishedControls.h"

namespace lyth {

void RegisterControlClasses();

TLythCheckBox::TLythCheckBox(TComponent* AOwner) : TLythCheckBox(AOwner, kDefaultPictures) {}

TLythCheckBox::TLythCheckBox(TComponent* AOwner, const TPictureNames& Pictures)
    : TGraphicControl(AOwner) {
  RegisterLythCheckBox();
  SetChecked(false);
  checkedMap_ = std::make_unique<TLythMap>(AOwner);
  uncheckedMap_ = std::make_unique<TLythMap>(AOwner);
  // A missing picture raises out of here; the members built so far are freed with the control.
  TBitmap* pictures[4] = {checkedMap_->RGBMap(), checkedMap_->AlphaMap(), uncheckedMap_->RGBMap(),
                          uncheckedMap_->AlphaMap()};
  for (int i = 0; i < 4; ++i) {
    pictures[i]->LoadFromResourceName(HInstance, Pictures[i]);
    pictures[i]->SetPixelFormat(pf24bit);
  }
  checkedMap_->OnChange = [this](TObject* Sender) { StateChanged(Sender); };
  uncheckedMap_->OnChange = [this](TObject* Sender) { StateChanged(Sender); };
  caption_ = std::make_unique<TLythCaption>();
  caption_->OnChange = [this](TObject* Sender) { StateChanged(Sender); };
  autoSize_ = true;
  painting_ = false;
}

TLythCheckBox::~TLythCheckBox() {
  checkedMap_.reset();
  uncheckedMap_.reset();
  caption_.reset();
}

void TLythCheckBox::SetName(const std::string& Value) {
  const std::string oldName = Name();
  TGraphicControl::SetName(Value);
  if (caption_->Text() == oldName) caption_->SetText(Value);
}

void TLythCheckBox::SetAutoSize(bool Value) {
  autoSize_ = Value;
  if (Value) StateChanged(this);
}

void TLythCheckBox::SetChecked(bool Value) {
  if (Value == checked_) return;
  checked_ = Value;
  StateChanged(this);
}

void TLythCheckBox::StateChanged(TObject* /*Sender*/) {
  if (autoSize_) {
    const TLythMap* map = StateMap();
    SetWidth(FitControlWidth(int(map->GetWidth()) + int(caption_->GetWidth())));
    SetHeight(
        FitControlHeight(Width(), std::max(int(map->GetHeight()), int(caption_->GetHeight()))));
  }
  Invalidate();
  if (OnChange) OnChange(this);
}

void TLythCheckBox::Click() {
  TGraphicControl::Click();
  SetChecked(!checked_);
  if (OnClick) OnClick(this);
}

TPoint TLythCheckBox::MapPosition() const {
  const int th = caption_->GetTextHeight(), mh = int(StateMap()->GetHeight());
  return {0, std::max(0, (th - mh) / 2)};
}

TPoint TLythCheckBox::CaptionPosition() const {
  const int th = caption_->GetTextHeight(), mh = int(StateMap()->GetHeight());
  return {int(StateMap()->GetWidth()), std::max(0, (mh - th) / 2)};
}

void TLythCheckBox::Paint() {
  if (Width() <= 0 || Height() <= 0 || painting_) return;
  TGraphicControl::Paint();
  TCanvas* canvas = Canvas();
  canvas->Lock();
  painting_ = true;
  struct TGuard {
    TLythCheckBox* self;
    TCanvas* canvas;
    ~TGuard() {
      self->painting_ = false;
      canvas->Unlock();
    }
  } guard{this, canvas};

  PickUpBackground(canvas->Handle());
  const TPoint m = MapPosition(), c = CaptionPosition();
  StateMap()->Draw(canvas, m.X, m.Y);
  caption_->Draw(canvas, c.X, c.Y);
}

void TLythCheckBox::ChangeScale(int M, int D) {
  TGraphicControl::ChangeScale(M, D);
  if (M == D || D == 0) return;
  caption_->Font()->SetHeight(MulDiv(caption_->Font()->Height(), M, D));
}

void RegisterLythCheckBox() {
  static const bool registered = [] {
    RegisterLythClasses();
    RegisterControlClasses();
    // The platform's properties with their defaults and meaning; no Align.
    Publish(RegisterClass<TLythCheckBox, TGraphicControl>("TLythCheckBox")
                .Property("AutoSize", &TLythCheckBox::AutoSize, &TLythCheckBox::SetAutoSize)
                .Property("Caption", &TLythCheckBox::Caption)
                .Property("Checked", &TLythCheckBox::Checked, &TLythCheckBox::SetChecked)
                .Property("CheckedMap", &TLythCheckBox::CheckedMap)
                .Property("UncheckedMap", &TLythCheckBox::UncheckedMap)
                .Property("OnClick", &TLythCheckBox::OnClick),
            {"Action",      "Anchors",     "Constraints", "Cursor",      "DragCursor",
             "DragKind",    "DragMode",    "Enabled",     "Height",      "Hint",
             "PopupMenu",   "ShowHint",    "Visible",     "Width",       "OnContextPopup",
             "OnDblClick",  "OnDragDrop",  "OnDragOver",  "OnEndDock",   "OnEndDrag",
             "OnMouseDown", "OnMouseMove", "OnMouseUp",   "OnStartDock", "OnStartDrag"});
    return true;
  }();
  (void)registered;
}

}  // namespace lyth
