#include "lyth/controls/LythRadioButton.h"

#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/PublishedControls.h"
#include "lyth/platform/framework/WinControl.h"

namespace lyth {

void RegisterControlClasses();

TLythRadioButton::TLythRadioButton(TComponent* AOwner)
    : TLythRadioButton(AOwner, kDefaultPictures) {}

TLythRadioButton::TLythRadioButton(TComponent* AOwner, const TPictureNames& Pictures)
    : TLythStateControl(AOwner, Pictures, RegisterLythRadioButton) {}

void TLythRadioButton::ClickState() {
  SetChecked(true);
}

void TLythRadioButton::CheckedChanged(bool Value) {
  if (Value) UncheckSiblings();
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

void RegisterLythRadioButton() {
  static const bool registered = [] {
    RegisterLythClasses();
    RegisterControlClasses();
    // The platform's properties with their defaults and meaning; no Align; the drag kind spelt
    // "Dragkind".
    Publish(
        PublishStateProperties(
            RegisterClass<TLythRadioButton, TGraphicControl>("TLythRadioButton")),
        {"Action",    "Anchors",        "Cursor",      "DragCursor", "Dragkind",    "DragMode",
         "Enabled",   "Height",         "Hint",        "PopupMenu",  "ShowHint",    "Visible",
         "Width",     "OnContextPopup", "OnDblClick",  "OnDragDrop", "OnDragOver",  "OnEndDock",
         "OnEndDrag", "OnMouseDown",    "OnMouseMove", "OnMouseUp",  "OnStartDock", "OnStartDrag"});
    return true;
  }();
  (void)registered;
}

}  // namespace lyth
