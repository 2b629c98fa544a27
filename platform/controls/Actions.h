// Actions: a command that controls share. A control whose Action is set follows the action's
// Enabled, Visible, Hint and Caption, and its Click runs the action.
#pragma once

#include <string>
#include <vector>

#include "platform/components/Component.h"

namespace lyth {

class TControl;
class TActionList;

class TBasicAction : public TComponent {
 public:
  explicit TBasicAction(TComponent* AOwner);
  ~TBasicAction() override;

  // Runs OnExecute with the control that asked (or the action) as sender; false when nothing ran.
  virtual bool Execute(TObject* Sender = nullptr);

  // The controls that follow the action.
  int ClientCount() const { return static_cast<int>(clients_.size()); }
  TControl* Clients(int Index) const { return clients_.at(Index); }

  // The list the action is in (nullptr: none). A form puts an action into the action list it is
  // nested in.
  TActionList* ActionList() const { return actionList_; }
  void SetActionList(TActionList* Value);
  void SetParentComponent(TComponent* Value) override;
  TComponent* GetParentComponent() const override;

  TNotifyEvent OnExecute;

 protected:
  // Tells every client that the action changed.
  void Change();

 private:
  friend class TControl;
  friend class TActionList;
  void RegisterClient(TControl* Client);
  void UnRegisterClient(TControl* Client);

  std::vector<TControl*> clients_;  // not owned
  TActionList* actionList_ = nullptr;
};

// The actions of a form, in order (not owned: their owner frees them, and they leave the list).
class TActionList : public TComponent {
 public:
  explicit TActionList(TComponent* AOwner);
  ~TActionList() override;
  int ActionCount() const { return static_cast<int>(actions_.size()); }
  TBasicAction* Actions(int Index) const { return actions_.at(Index); }

 private:
  friend class TBasicAction;
  std::vector<TBasicAction*> actions_;
};

// An action with the settings its controls show.
class TAction : public TBasicAction {
 public:
  explicit TAction(TComponent* AOwner);

  // A disabled action does not run; its controls are disabled.
  bool Execute(TObject* Sender = nullptr) override;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& Value);
  bool Checked() const { return checked_; }
  void SetChecked(bool Value);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool Value);
  const std::string& Hint() const { return hint_; }
  void SetHint(const std::string& Value);
  bool Visible() const { return visible_; }
  void SetVisible(bool Value);

 private:
  std::string caption_;
  bool checked_ = false;
  bool enabled_ = true;
  std::string hint_;
  bool visible_ = true;
};

}  // namespace lyth
