/*
 * Keeps a two-state control's size and picture in step with its maps, caption and state. The maps
 * and the caption report through their OnChange, and SetChecked and SetAutoSize call in directly;
 * all meet in StateChanged, which re-sizes, invalidates and raises OnChange. Paint then lays the
 * current map and the caption over the parent's pixels. Subclasses add their behaviour through
 * ClickState and CheckedChanged.
 */
#include "lyth/controls/LythStateControl.h"

#include "lyth/platform/framework/Accessible.h"

#include <algorithm>

#include "lyth/controls/LythCaptionRules.h"
#include "lyth/controls/LythFocusCue.h"
#include "lyth/controls/LythPaintGuard.h"
#include "lyth/controls/LythSizes.h"

namespace lyth {

TLythStateControl::TLythStateControl(TComponent* AOwner, const TPictureNames& Pictures,
                                     void (*Register)())
    : TGraphicControl(AOwner) {
  Register();
  checkedMap_ = std::make_unique<TLythMap>(AOwner);
  uncheckedMap_ = std::make_unique<TLythMap>(AOwner);
  // A missing picture raises out of here; the members built so far are freed with the control.
  TBitmap* pictures[4] = {checkedMap_->RGBMap(), checkedMap_->AlphaMap(), uncheckedMap_->RGBMap(),
                          uncheckedMap_->AlphaMap()};
  for (int i = 0; i < 4; ++i) {
    pictures[i]->LoadFromResourceName(HInstance, Pictures[i]);
    pictures[i]->SetPixelFormat(pf24bit);
  }
  // Attached only once the pictures are loaded: with AutoSize on, StateChanged reads caption_,
  // which is still null during the loop above.
  checkedMap_->OnChange = [this](TObject* Sender) { StateChanged(Sender); };
  uncheckedMap_->OnChange = [this](TObject* Sender) { StateChanged(Sender); };
  caption_ = std::make_unique<TLythCaption>();
  caption_->OnChange = [this](TObject* Sender) { StateChanged(Sender); };
  SetTabStop(true);
}

TLythStateControl::~TLythStateControl() {
  checkedMap_.reset();
  uncheckedMap_.reset();
  caption_.reset();
}

void TLythStateControl::SetCaption(const std::string& Value) {
  caption_->SetText(Value);
}

void TLythStateControl::SetName(const std::string& Value) {
  // Read before the inherited call replaces the name; afterwards the caption could no longer be
  // compared with the old one.
  const std::string oldName = Name();
  TGraphicControl::SetName(Value);
  CaptionFollowsName(*caption_, oldName, Value);
}

void TLythStateControl::SetAutoSize(bool Value) {
  autoSize_ = Value;
  // Turning AutoSize off keeps the present size and raises no OnChange.
  if (Value) StateChanged(this);
}

void TLythStateControl::SetChecked(bool Value) {
  if (Value == checked_) return;
  // Stored before the hook runs, so handlers raised while the hook works on other controls already
  // read the new state here.
  checked_ = Value;
  CheckedChanged(Value);
  StateChanged(this);
}

void TLythStateControl::CheckedChanged(bool /*Value*/) {}

void TLythStateControl::StateChanged(TObject* /*Sender*/) {
  if (autoSize_) {
    const TLythMap* map = StateMap();
    // The width goes first because the height limit is worked out from Width(). A 16 x 16 map with
    // a 60 x 20 caption gives 76 x 20.
    SetWidth(FitControlWidth(int(map->GetWidth()) + int(caption_->GetWidth())));
    SetHeight(
        FitControlHeight(Width(), std::max(int(map->GetHeight()), int(caption_->GetHeight()))));
  }
  Invalidate();
  if (OnChange) OnChange(this);
}

void TLythStateControl::Click() {
  TGraphicControl::Click();
  ClickState();
  if (OnClick) OnClick(this);
}

// Centres the lower of map and text on the higher one, together with CaptionPosition. For a text
// height of 24 and a map height of 16 the map sits at y 4 and the caption at 0; for 10 and 16 the
// map sits at 0 and the caption at 3.
TPoint TLythStateControl::MapPosition() const {
  const int th = caption_->GetTextHeight(), mh = int(StateMap()->GetHeight());
  return {0, std::max(0, (th - mh) / 2)};
}

TPoint TLythStateControl::CaptionPosition() const {
  const int th = caption_->GetTextHeight(), mh = int(StateMap()->GetHeight());
  return {int(StateMap()->GetWidth()), std::max(0, (mh - th) / 2)};
}

void TLythStateControl::Paint() {
  // A paint entered while painting_ is set does nothing; the guard below is given that flag.
  if (Width() <= 0 || Height() <= 0 || painting_) return;
  TGraphicControl::Paint();
  TCanvas* canvas = Canvas();
  const TLythPaintGuard guard(*canvas, painting_);
  PickUpBackground(canvas->Handle(), ClientRect());
  const TPoint m = MapPosition(), c = CaptionPosition();
  StateMap()->Draw(canvas, m.X, m.Y);
  caption_->Draw(canvas, c.X, c.Y);
  // Drawn last, so that neither the map nor the caption covers the cue.
  if (ShowsFocusCue()) DrawLythFocusCue(canvas, Width(), Height());
}

void TLythStateControl::KeyDown(Word& Key, TShiftState Shift) {
  TGraphicControl::KeyDown(Key, Shift);
  LythKeyClick(*this, Key, Shift, false);
}

char TLythStateControl::Accelerator() const {
  return AcceleratorOf(caption_->Text());
}

void TLythStateControl::ChangeScale(int M, int D) {
  TGraphicControl::ChangeScale(M, D);
  ScaleCaptionFont(*caption_, M, D);
}

void TLythStateControl::GetAccessibleInfo(TAccessibleInfo& Info) const {
  TGraphicControl::GetAccessibleInfo(Info);
  Info.Name = caption_->Text();
  Info.States.Include(asCheckable);
  if (checked_) Info.States.Include(asChecked);
}

}  // namespace lyth
