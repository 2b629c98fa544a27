/// @file
/// Actions: a command that controls share. A control whose Action is set follows the action's
/// Enabled, Visible, Hint and Caption, and its Click runs the action.
#pragma once

#include <string>
#include <vector>

#include "lyth/platform/components/Component.h"

namespace lyth {

class TControl;
class TActionList;

/// A command that controls share (see above): it runs OnExecute and tells its controls when it
/// changes.
class TBasicAction : public TComponent {
 public:
  /// An action owned by AOwner, in no list, followed by no control.
  explicit TBasicAction(TComponent* AOwner);
  ~TBasicAction() override;

  /// Runs OnExecute with the control that asked (or the action) as sender; false when nothing ran.
  virtual bool Execute(TObject* Sender = nullptr);

  /// The controls that follow the action.
  int ClientCount() const { return static_cast<int>(clients_.size()); }
  /// The control at Index (0..ClientCount() - 1; not owned).
  TControl* Clients(int Index) const { return clients_.at(Index); }

  /// The list the action is in (nullptr: none). A form puts an action into the action list it is
  /// nested in.
  TActionList* ActionList() const { return actionList_; }
  /// Moves the action into Value (nullptr: out of its list).
  void SetActionList(TActionList* Value);
  void SetParentComponent(TComponent* Value) override;
  TComponent* GetParentComponent() const override;

  /// What the action does; the sender is the control that ran it.
  TNotifyEvent OnExecute;

 protected:
  /// Tells every client that the action changed.
  void Change();

 private:
  friend class TControl;
  friend class TActionList;
  void RegisterClient(TControl* Client);
  void UnRegisterClient(TControl* Client);

  std::vector<TControl*> clients_;  ///< not owned
  TActionList* actionList_ = nullptr;
};

/// The actions of a form, in order (not owned: their owner frees them, and they leave the list).
class TActionList : public TComponent {
 public:
  /// An empty list owned by AOwner.
  explicit TActionList(TComponent* AOwner);
  ~TActionList() override;
  /// The number of actions in the list.
  int ActionCount() const { return static_cast<int>(actions_.size()); }
  /// The action at Index (0..ActionCount() - 1; not owned).
  TBasicAction* Actions(int Index) const { return actions_.at(Index); }

 private:
  friend class TBasicAction;
  std::vector<TBasicAction*> actions_;
};

/// An action with the settings its controls show.
class TAction : public TBasicAction {
 public:
  /// An enabled, visible action owned by AOwner, with no caption or hint.
  explicit TAction(TComponent* AOwner);

  /// A disabled action does not run; its controls are disabled.
  bool Execute(TObject* Sender = nullptr) override;

  /// The text of controls that show their caption.
  const std::string& Caption() const { return caption_; }
  /// Sets Caption; the controls follow.
  void SetCaption(const std::string& Value);
  /// A checked state for the controls that show one; stored and passed on.
  bool Checked() const { return checked_; }
  /// Sets Checked; the controls are told.
  void SetChecked(bool Value);
  /// Whether the action runs (true unless set); its controls are enabled with it.
  bool Enabled() const { return enabled_; }
  /// Sets Enabled; the controls follow.
  void SetEnabled(bool Value);
  /// The hint of the controls.
  const std::string& Hint() const { return hint_; }
  /// Sets Hint; the controls follow.
  void SetHint(const std::string& Value);
  /// Whether the controls are shown (true unless set).
  bool Visible() const { return visible_; }
  /// Sets Visible; the controls follow.
  void SetVisible(bool Value);

 private:
  std::string caption_;
  bool checked_ = false;
  bool enabled_ = true;
  std::string hint_;
  bool visible_ = true;
};

}  // namespace lyth
