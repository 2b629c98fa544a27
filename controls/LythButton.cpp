/*
 * Sizes a picture button to its alpha map and blends that map over the parent's pixels. The
 * constructor loads the pictures, hooks the map's OnChange to MapChanged and then turns AutoSize
 * on, which gives the button its first size. From then on a change of either bitmap runs through
 * MapChanged, which re-sizes, invalidates and raises OnChange; Paint only reads the map.
 */
#include "controls/LythButton.h"

#include "controls/LythPaintGuard.h"
#include "controls/LythSizes.h"
#include "platform/components/Published.h"
#include "platform/controls/PublishedControls.h"

namespace lyth {

void RegisterControlClasses();

TLythButton::TLythButton(TComponent* AOwner) : TGraphicControl(AOwner) {
  RegisterLythButton();
  FButtonMap = std::make_unique<TLythMap>(AOwner);
  FButtonMap->RGBMap()->LoadFromResourceName(HInstance, "LythButtonRGB");
  FButtonMap->AlphaMap()->LoadFromResourceName(HInstance, "LythButtonAlpha");
  FButtonMap->AlphaMap()->SetPixelFormat(pf24bit);
  FButtonMap->RGBMap()->SetPixelFormat(pf24bit);
  // Hooked after the default picture is in: those loads do not reach the button.
  FButtonMap->OnChange = [this](TObject* Sender) { MapChanged(Sender); };
  FPainting = false;
  SetAutoSize(true);
}

TLythButton::~TLythButton() {
  FButtonMap.reset();
}

void TLythButton::SetAutoSize(bool Value) {
  FAutoSize = Value;
  // Turning AutoSize off keeps the present size and raises no OnChange.
  if (Value) MapChanged(this);
}

void TLythButton::MapChanged(TObject* /*Sender*/) {
  if (FAutoSize) {
    // A picture past the platform's largest control is cut at the button's edges (LythSizes.h).
    SetWidth(FitControlWidth(FButtonMap->GetWidth()));
    // Width() is read back after SetWidth because the height limit depends on the width the
    // control really took.
    SetHeight(FitControlHeight(Width(), FButtonMap->GetHeight()));
  }
  Invalidate();
  if (OnChange) OnChange(this);
}

void TLythButton::Paint() {
  // FPainting stops a nested Paint, and an empty button has nothing to blend.
  if (Width() <= 0 || Height() <= 0 || FPainting) return;
  TGraphicControl::Paint();
  TCanvas& canvas = *Canvas();
  const TLythPaintGuard guard(canvas, FPainting);
  PickUpBackground(canvas.Handle());
  FButtonMap->Draw(&canvas, 0, 0);
}

void TLythButton::ChangeScale(int M, int D) {
  if (!FAutoSize) {
    TGraphicControl::ChangeScale(M, D);
    return;
  }
  if (M == D || D == 0) return;
  // Scaling by 3 / 2 moves a button at (10, 20) to (15, 30) and keeps its width and height.
  SetBounds(MulDiv(Left(), M, D), MulDiv(Top(), M, D), Width(), Height());
}

void RegisterLythButton() {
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

}  // namespace lyth
