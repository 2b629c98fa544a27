#include "controls/LythRadioButton.h"

#include <algorithm>

#include "controls/LythSizes.h"
#include "platform/components/Published.h"
#include "platform/controls/PublishedControls.h"
#include "platform/controls/WinControl.h"

namespace lyth {

void RegisterControlClasses();

TLythRadioButton::TLythRadioButton(TComponent* AOwner)
    : TLythRadioButton(AOwner, kDefaultPictures) {}

TLythRadioButton::TLythRadioButton(TComponent* AOwner, const TPictureNames& Pictures)
    : TGraphicControl(AOwner) {
  RegisterLythRadioButton();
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

TLythRadioButton::~TLythRadioButton() {
  checkedMap_.reset();
  uncheckedMap_.reset();
  caption_.reset();
}

void TLythRadioButton::SetName(const std::string& Value) {
  const std::string oldName = Name();
  TGraphicControl::SetName(Value);
  if (caption_->Text() == oldName) caption_->SetText(Value);
}

void TLythRadioButton::SetAutoSize(bool Value) {
  autoSize_ = Value;
  if (Value) StateChanged(this);
}

void TLythRadioButton::SetChecked(bool Value) {
  if (Value == checked_) return;
  checked_ = Value;
  if (Value) UncheckSiblings();
  StateChanged(this);
}

void TLythRadioButton::UncheckSiblings() {
  TWinControl* parent = Parent();
  if (!parent) return;
  const int count = parent->ControlCount();
  for (int i = 0; i < count; ++i) {
    TControl* control = parent->Controls(i);
    if (control == this) continue;
    if (auto* radio = dynamic_cast<TLythRadioButton*>(control)) radio->SetChecked(false);
  }
}

void TLythRadioButton::StateChanged(TObject* /*Sender*/) {
  if (autoSize_) {
    const TLythMap* map = StateMap();
    SetWidth(FitControlWidth(int(map->GetWidth()) + int(caption_->GetWidth())));
    SetHeight(
        FitControlHeight(Width(), std::max(int(map->GetHeight()), int(caption_->GetHeight()))));
  }
  Invalidate();
  if (OnChange) OnChange(this);
}

void TLythRadioButton::Click() {
  TGraphicControl::Click();
  SetChecked(true);
  if (OnClick) OnClick(this);
}

TPoint TLythRadioButton::MapPosition() const {
  const int th = caption_->GetTextHeight(), mh = int(StateMap()->GetHeight());
  return {0, std::max(0, (th - mh) / 2)};
}

TPoint TLythRadioButton::CaptionPosition() const {
  const int th = caption_->GetTextHeight(), mh = int(StateMap()->GetHeight());
  return {int(StateMap()->GetWidth()), std::max(0, (mh - th) / 2)};
}

void TLythRadioButton::Paint() {
  if (Width() <= 0 || Height() <= 0 || painting_) return;
  TGraphicControl::Paint();
  TCanvas* canvas = Canvas();
  canvas->Lock();
  painting_ = true;
  struct TGuard {
    TLythRadioButton* self;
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

void TLythRadioButton::ChangeScale(int M, int D) {
  TGraphicControl::ChangeScale(M, D);
  if (M == D || D == 0) return;
  caption_->Font()->SetHeight(MulDiv(caption_->Font()->Height(), M, D));
}

void RegisterLythRadioButton() {
  static const bool registered = [] {
    RegisterLythClasses();
    RegisterControlClasses();
    // The platform's properties with their defaults and meaning; no Align; the drag kind spelt
    // "Dragkind".
    Publish(
        RegisterClass<TLythRadioButton, TGraphicControl>("TLythRadioButton")
            .Property("AutoSize", &TLythRadioButton::AutoSize, &TLythRadioButton::SetAutoSize)
            .Property("Caption", &TLythRadioButton::Caption)
            .Property("Checked", &TLythRadioButton::Checked, &TLythRadioButton::SetChecked)
            .Property("CheckedMap", &TLythRadioButton::CheckedMap)
            .Property("UncheckedMap", &TLythRadioButton::UncheckedMap)
            .Property("OnClick", &TLythRadioButton::OnClick),
        {"Action",    "Anchors",        "Cursor",      "DragCursor", "Dragkind",    "DragMode",
         "Enabled",   "Height",         "Hint",        "PopupMenu",  "ShowHint",    "Visible",
         "Width",     "OnContextPopup", "OnDblClick",  "OnDragDrop", "OnDragOver",  "OnEndDock",
         "OnEndDrag", "OnMouseDown",    "OnMouseMove", "OnMouseUp",  "OnStartDock", "OnStartDrag"});
    return true;
  }();
  (void)registered;
}

}  // namespace lyth
