/*
 * Shows one picture, blended through its alpha map, as a clickable control. Changes of the map
 * arrive through its OnChange hook in MapChanged, which fits the size, asks for a repaint and
 * raises the button's own OnChange. Paint then rebuilds the image from the parent's pixels upward,
 * and KeyDown turns keys into clicks through LythKeyClick.
 */
#include "lyth/controls/LythButton.h"

#include "lyth/platform/framework/Accessible.h"

#include "lyth/controls/LythFocusCue.h"
#include "lyth/controls/LythPaintGuard.h"
#include "lyth/controls/LythSizes.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/PublishedControls.h"

namespace lyth {

TLythButton::TLythButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  RegisterLythButton();
  buttonMap_ = std::make_unique<TLythMap>(AOwner);
  buttonMap_->RGBMap()->LoadFromResourceName(HInstance, "LythButtonRGB");
  buttonMap_->AlphaMap()->LoadFromResourceName(HInstance, "LythButtonAlpha");
  buttonMap_->AlphaMap()->SetPixelFormat(pf24bit);
  buttonMap_->RGBMap()->SetPixelFormat(pf24bit);
  // Hooked after the default picture is in: those loads do not reach the button.
  buttonMap_->OnChange = [this](TObject* Sender) { MapChanged(Sender); };
  painting_ = false;
  SetTabStop(true);
  // Comes last because the loads above bypassed the hook: this call runs MapChanged once, which
  // gives the button the size of the default picture.
  SetAutoSize(true);
}

TLythButton::~TLythButton() {
  buttonMap_.reset();
}

void TLythButton::SetAutoSize(bool Value) {
  autoSize_ = Value;
  if (Value) MapChanged(this);
}

void TLythButton::MapChanged(TObject* /*Sender*/) {
  if (autoSize_) {
    // A picture past the platform's largest control is cut at the button's edges (LythSizes.h).
    SetWidth(FitControlWidth(buttonMap_->GetWidth()));
    // The height is fitted against Width(), so the width has to be set first.
    SetHeight(FitControlHeight(Width(), buttonMap_->GetHeight()));
  }
  Invalidate();
  if (OnChange) OnChange(this);
}

void TLythButton::Paint() {
  if (Width() <= 0 || Height() <= 0 || painting_) return;
  TGraphicControl::Paint();
  TCanvas& canvas = *Canvas();
  const TLythPaintGuard guard(canvas, painting_);
  // The map is blended over what the canvas already holds, so the background comes first; the cue
  // comes last to lie on top of the picture.
  PickUpBackground(canvas.Handle(), ClientRect());
  buttonMap_->Draw(&canvas, 0, 0);
  if (ShowsFocusCue()) DrawLythFocusCue(&canvas, Width(), Height());
}

void TLythButton::KeyDown(Word& Key, TShiftState Shift) {
  TGraphicControl::KeyDown(Key, Shift);
  LythKeyClick(*this, Key, Shift, true);
}

void TLythButton::ChangeScale(int M, int D) {
  if (!autoSize_) {
    TGraphicControl::ChangeScale(M, D);
    return;
  }
  if (M == D || D == 0) return;
  // Scaling by 3 / 2 moves a button from Left 10 to 15, while a 56 x 27 picture keeps its size.
  SetBounds(MulDiv(Left(), M, D), MulDiv(Top(), M, D), Width(), Height());
}

void RegisterLythButton() {
  // The constructor comes through here for every button, so a class already registered ends the
  // call early.
  if (FindClassInfo(typeid(TLythButton))) return;
  RegisterControlClasses();
  RegisterLythClasses();
  // The platform's properties (with their defaults and meaning); no Align, colour, font or
  // caption.
  Publish(
      RegisterClass<TLythButton, TGraphicControl>("TLythButton"),
      {"Action",      "Anchors",    "Constraints", "Cursor",         "DragCursor",  "DragKind",
       "DragMode",    "Enabled",    "Height",      "Hint",           "PopupMenu",   "ShowHint",
       "Visible",     "Width",      "OnClick",     "OnContextPopup", "OnDblClick",  "OnDragDrop",
       "OnDragOver",  "OnEndDock",  "OnEndDrag",   "OnMouseDown",    "OnMouseMove", "OnMouseUp",
       "OnStartDock", "OnStartDrag"})
      .Property("AutoSize", &TLythButton::AutoSize, &TLythButton::SetAutoSize)
      .Property("ButtonMap", &TLythButton::ButtonMap);
}

void TLythButton::GetAccessibleInfo(TAccessibleInfo& Info) const {
  TGraphicControl::GetAccessibleInfo(Info);
  Info.Role = TAccessibleRole::PushButton;
  Info.Name = Hint();
  Info.Actions = {"click"};
}

}  // namespace lyth
