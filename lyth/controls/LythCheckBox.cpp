/*
 * Turns the shared state control into a check box by supplying default pictures, a toggling click
 * and an accessible role. The rest of the behaviour comes from TLythStateControl, which also
 * receives the registration function through its constructor.
 */
#include "lyth/controls/LythCheckBox.h"

#include "lyth/platform/framework/Accessible.h"

#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/PublishedControls.h"

namespace lyth {

TLythCheckBox::TLythCheckBox(TComponent* AOwner) : TLythCheckBox(AOwner, kDefaultPictures) {}

TLythCheckBox::TLythCheckBox(TComponent* AOwner, const TPictureNames& Pictures)
    : TLythStateControl(AOwner, Pictures, RegisterLythCheckBox) {}

void TLythCheckBox::ClickState() {
  // Goes through the setter, not a field, so a click takes the same path as a change made in code.
  SetChecked(!Checked());
}

void RegisterLythCheckBox() {
  // A function-local static is initialised once, so later calls skip the registration.
  static const bool registered = [] {
    RegisterLythClasses();
    RegisterControlClasses();
    // The platform's properties with their defaults and meaning; no Align.
    Publish(PublishStateProperties(RegisterClass<TLythCheckBox, TGraphicControl>("TLythCheckBox")),
            {"Action",      "Anchors",     "Constraints", "Cursor",      "DragCursor",
             "DragKind",    "DragMode",    "Enabled",     "Height",      "Hint",
             "PopupMenu",   "ShowHint",    "Visible",     "Width",       "OnContextPopup",
             "OnDblClick",  "OnDragDrop",  "OnDragOver",  "OnEndDock",   "OnEndDrag",
             "OnMouseDown", "OnMouseMove", "OnMouseUp",   "OnStartDock", "OnStartDrag"});
    return true;
  }();
  (void)registered;
}

void TLythCheckBox::GetAccessibleInfo(TAccessibleInfo& Info) const {
  TLythStateControl::GetAccessibleInfo(Info);
  // Set after the inherited call so that these values replace whatever it stored.
  Info.Role = TAccessibleRole::CheckBox;
  Info.Actions = {"toggle"};
}

}  // namespace lyth
