/*
 * Ties commands to the controls that follow them and to the list that holds them. A setter of
 * TAction stores a new value and calls Change, which calls ActionChange on the registered
 * controls; Execute runs OnExecute with the asking control as sender. The links are plain pointers
 * held on both sides, so each destructor clears the side that stays behind.
 */
#include "lyth/platform/framework/Actions.h"

#include <algorithm>

#include "lyth/platform/framework/Control.h"

namespace lyth {

TBasicAction::TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}

TBasicAction::~TBasicAction() {
  SetActionList(nullptr);
  // The controls forget the action; they keep the settings it gave them.
  for (TControl* c : clients_) c->action_ = nullptr;
  clients_.clear();
}

bool TBasicAction::Execute(TObject* Sender) {
  if (!OnExecute) return false;
  OnExecute(Sender ? Sender : this);
  return true;
}

void TBasicAction::SetActionList(TActionList* Value) {
  if (Value == actionList_) return;
  if (actionList_) {
    auto& list = actionList_->actions_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  actionList_ = Value;
  if (actionList_) actionList_->actions_.push_back(this);
}

void TBasicAction::SetParentComponent(TComponent* Value) {
  // A parent that is null or no action list leaves the action in the list it is in.
  if (auto* list = dynamic_cast<TActionList*>(Value)) SetActionList(list);
}

TComponent* TBasicAction::GetParentComponent() const {
  return actionList_;
}

TActionList::TActionList(TComponent* AOwner) : TComponent(AOwner) {}

TActionList::~TActionList() {
  // Actions may outlive their list: with the pointer cleared, their own destructors do not reach
  // into a list that is gone.
  for (TBasicAction* a : actions_) a->actionList_ = nullptr;
}

void TBasicAction::Change() {
  // Walks a copy because ActionChange may register or unregister controls; the lookup in clients_
  // then skips one that left meanwhile and may no longer exist.
  const std::vector<TControl*> clients = clients_;
  for (TControl* c : clients)
    if (std::find(clients_.begin(), clients_.end(), c) != clients_.end()) c->ActionChange(this);
}

void TBasicAction::RegisterClient(TControl* Client) {
  if (std::find(clients_.begin(), clients_.end(), Client) == clients_.end())
    clients_.push_back(Client);
}

void TBasicAction::UnRegisterClient(TControl* Client) {
  clients_.erase(std::remove(clients_.begin(), clients_.end(), Client), clients_.end());
}

TAction::TAction(TComponent* AOwner) : TBasicAction(AOwner) {}

bool TAction::Execute(TObject* Sender) {
  if (!enabled_) return false;
  return TBasicAction::Execute(Sender);
}

void TAction::SetCaption(const std::string& Value) {
  if (Value == caption_) return;
  caption_ = Value;
  Change();
}

void TAction::SetChecked(bool Value) {
  if (Value == checked_) return;
  checked_ = Value;
  Change();
}

void TAction::SetEnabled(bool Value) {
  if (Value == enabled_) return;
  enabled_ = Value;
  Change();
}

void TAction::SetHint(const std::string& Value) {
  if (Value == hint_) return;
  hint_ = Value;
  Change();
}

void TAction::SetVisible(bool Value) {
  if (Value == visible_) return;
  visible_ = Value;
  Change();
}

}  // namespace lyth
