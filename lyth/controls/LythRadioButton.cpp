/*
 * Makes the radio buttons on one parent exclude each other and share the keyboard. A click or an
 * arrow key leads to SetChecked(true), whose CheckedChanged hook clears the siblings before this
 * button re-sizes and reports its own change. No group is stored: siblings are looked up in the
 * parent's control list at each use, so a button moved to another parent needs no bookkeeping.
 */
#include "lyth/controls/LythRadioButton.h"

#include "lyth/platform/framework/Accessible.h"

#include <algorithm>
#include <vector>

#include "lyth/platform/backend/Keys.h"
#include "lyth/platform/components/Published.h"
#include "lyth/platform/framework/PublishedControls.h"
#include "lyth/platform/framework/WinControl.h"

namespace lyth {

TLythRadioButton::TLythRadioButton(TComponent* AOwner)
    : TLythRadioButton(AOwner, kDefaultPictures) {}

TLythRadioButton::TLythRadioButton(TComponent* AOwner, const TPictureNames& Pictures)
    : TLythStateControl(AOwner, Pictures, RegisterLythRadioButton) {}

void TLythRadioButton::ClickState() {
  SetChecked(true);
}

void TLythRadioButton::CheckedChanged(bool Value) {
  // Acting on true alone ends the chain: the false that UncheckSiblings writes to a sibling comes
  // back here and does nothing.
  if (Value) UncheckSiblings();
}

void TLythRadioButton::UncheckSiblings() {
  TWinControl* parent = Parent();
  if (!parent) return;
  const int count = parent->ControlCount();
  for (int i = 0; i < count; ++i) {
    TControl* control = parent->Controls(i);
    if (control == this) continue;
    // The cast also matches subclasses. A sibling that is already clear returns early from
    // SetChecked and raises no OnChange.
    if (auto* radio = dynamic_cast<TLythRadioButton*>(control)) radio->SetChecked(false);
  }
}

namespace {

// The radio buttons of the control's parent that can take the focus, in creation order.
std::vector<TLythRadioButton*> Group(const TLythRadioButton& Control) {
  std::vector<TLythRadioButton*> group;
  if (TWinControl* parent = Control.Parent())
    for (int i = 0; i < parent->ControlCount(); ++i)
      if (auto* radio = dynamic_cast<TLythRadioButton*>(parent->Controls(i));
          radio && radio->CanFocus())
        group.push_back(radio);
  return group;
}

}  // namespace

bool TLythRadioButton::IsTabStop() const {
  if (!TLythStateControl::IsTabStop()) return false;
  if (Checked() || Focused()) return true;
  const std::vector<TLythRadioButton*> group = Group(*this);
  // Group leaves out buttons that cannot take the focus, so a checked one among those does not
  // take the tab stop away from the rest. With none checked or focused and the first unable to
  // take the focus, the second becomes the stop.
  for (const TLythRadioButton* radio : group)
    if (radio->Checked() || radio->Focused()) return false;
  return !group.empty() && group.front() == this;
}

void TLythRadioButton::KeyDown(Word& Key, TShiftState Shift) {
  TLythStateControl::KeyDown(Key, Shift);
  const bool next = Key == VK_DOWN || Key == VK_RIGHT, previous = Key == VK_UP || Key == VK_LEFT;
  if ((!next && !previous) || Shift.Contains(ssCtrl) || Shift.Contains(ssAlt)) return;
  // The arrow key is used up even when there is no other button to go to.
  Key = 0;
  const std::vector<TLythRadioButton*> group = Group(*this);
  const auto at = std::find(group.begin(), group.end(), this);
  if (at == group.end() || group.size() < 2) return;
  // Wraps at both ends: in a group of three, Down on the third gives the first and Up on the first
  // gives the third.
  TLythRadioButton* target = next ? (at + 1 == group.end() ? group.front() : *(at + 1))
                                  : (at == group.begin() ? group.back() : *(at - 1));
  target->SetFocus();
  // Click rather than SetChecked, so that OnClick is raised too; the focus has been asked for by
  // then.
  target->Click();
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

void TLythRadioButton::GetAccessibleInfo(TAccessibleInfo& Info) const {
  TLythStateControl::GetAccessibleInfo(Info);
  Info.Role = TAccessibleRole::RadioButton;
  Info.Actions = {"click"};
}

}  // namespace lyth
