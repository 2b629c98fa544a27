/// @file
/// The accessible tree: what a screen reader is told of the program's windows and controls,
/// whatever the window system and whether or not an accessibility bus runs.
///
/// Each control describes itself (TControl::GetAccessibleInfo): its role, name, description (its
/// hint), states and actions; its place on the screen and its children come from the framework.
/// TAccessibleTree takes snapshots of the whole program: the application at the root, each form
/// below it, the controls of each window below that in creation order, and the hint balloon,
/// while it shows, as a tool tip of the control it belongs to (a child of the root, as desktops
/// have it). Comparing a snapshot with the one before gives the changes as events (focus, states,
/// name, description, children added and removed; a tool tip that comes also as showing), which a
/// bridge to an accessibility bus sends on and tests read directly.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "lyth/platform/base/Types.h"

namespace lyth {

class TControl;

/// What an accessible object is to its user.
enum class TAccessibleRole {
  Application,  ///< the program (the root)
  Frame,        ///< a top-level window
  Panel,        ///< a container
  PushButton,   ///< a button
  CheckBox,     ///< a two-state choice
  RadioButton,  ///< one choice of a group
  Label,        ///< a line of text
  TitleBar,     ///< the bar that names and drags a window
  ToolTip,      ///< a hint balloon
  Filler,       ///< anything else a control may be
};

/// A state an accessible object is in.
enum TAccessibleState {
  asEnabled,    ///< it takes input
  asSensitive,  ///< it reacts to the user (as asEnabled)
  asVisible,    ///< it is meant to be seen (Visible)
  asShowing,    ///< it is visible, and so is every window up to a shown top-level one
  asFocusable,  ///< it can take the keyboard focus
  asFocused,    ///< it has the keyboard focus
  asCheckable,  ///< it has a checked state
  asChecked,    ///< it is checked
  asActive,     ///< a top-level window that holds the focus
};
/// The states an accessible object is in.
using TAccessibleStates = TSet<TAccessibleState>;

/// What a control says of itself.
struct TAccessibleInfo {
  TAccessibleRole Role = TAccessibleRole::Filler;  ///< what it is
  std::string Name;                                ///< what it is called, UTF-8: its text
  std::string Description;                         ///< what it does, UTF-8: its hint
  TAccessibleStates States;                        ///< the states it is in
  std::vector<std::string> Actions;                ///< what DoAccessibleAction can do, by name
};

/// The name of a role as the accessibility protocols spell it ("push button", "check box" ...).
/// Inline: a bridge loaded at run time (TAccessibleSource) has it without linking the framework.
inline const char* AccessibleRoleName(TAccessibleRole Role) {
  switch (Role) {
    case TAccessibleRole::Application:
      return "application";
    case TAccessibleRole::Frame:
      return "frame";
    case TAccessibleRole::Panel:
      return "panel";
    case TAccessibleRole::PushButton:
      return "push button";
    case TAccessibleRole::CheckBox:
      return "check box";
    case TAccessibleRole::RadioButton:
      return "radio button";
    case TAccessibleRole::Label:
      return "label";
    case TAccessibleRole::TitleBar:
      return "title bar";
    case TAccessibleRole::ToolTip:
      return "tool tip";
    case TAccessibleRole::Filler:
      break;
  }
  return "filler";
}

/// One object of a snapshot.
struct TAccessibleNode {
  std::uint32_t Id = 0;                 ///< stable while the object lives; the root is 0
  std::uint32_t Parent = 0;             ///< the parent's Id (the root's is its own, 0)
  TControl* Control = nullptr;          ///< the control (not owned); nullptr for the root
  TControl* ToolTipOf = nullptr;        ///< for a tool tip: the control whose hint it shows
  TAccessibleInfo Info;                 ///< role, name, description, states, actions
  TRect Extents;                        ///< on the screen, right and bottom excluded
  std::vector<std::uint32_t> Children;  ///< in order
};

/// What changed between two snapshots.
enum class TAccessibleChange {
  ChildAdded,          ///< Child was added to Object at Index
  ChildRemoved,        ///< Child was removed from Object (it was at Index)
  NameChanged,         ///< Object's name is now Text
  DescriptionChanged,  ///< Object's description is now Text
  StateChanged,        ///< Object's State is now On (or off)
  Focused,             ///< Object took the keyboard focus
};

/// One change, with the object it concerns.
struct TAccessibleEvent {
  TAccessibleChange Change = TAccessibleChange::StateChanged;  ///< what changed
  std::uint32_t Object = 0;                                    ///< the object it concerns
  std::uint32_t Child = 0;             ///< ChildAdded, ChildRemoved: the child
  int Index = 0;                       ///< ChildAdded, ChildRemoved: the child's place
  TAccessibleState State = asEnabled;  ///< StateChanged: which state
  bool On = false;                     ///< StateChanged: in the state now, or no longer
  std::string Text;                    ///< NameChanged, DescriptionChanged: the new text
};

/// The accessible tree as a bridge sees it. A bridge loaded at run time (the AT-SPI module) is
/// handed the program's tree through this interface only, so that it links nothing of the
/// framework and the program's state exists once; TAccessibleTree is the one implementation.
class TAccessibleSource {
 public:
  virtual ~TAccessibleSource() = default;
  /// Takes a new snapshot of the program and returns what changed since the last one.
  virtual std::vector<TAccessibleEvent> Refresh() = 0;
  /// The object with Id in the last snapshot, or nullptr.
  virtual const TAccessibleNode* Find(std::uint32_t Id) const = 0;
  /// The object of Control in the last snapshot, or nullptr.
  virtual const TAccessibleNode* FindControl(const TControl* Control) const = 0;
  /// The info and extents of object Id as they are now; false for an object without a control.
  virtual bool Current(std::uint32_t Id, TAccessibleInfo& Info, TRect& Extents) const = 0;
  /// The root (the application); valid once Refresh ran.
  virtual const TAccessibleNode& Root() const = 0;
  /// The deepest showing object below Id whose extents hold the screen point, or nullptr.
  virtual const TAccessibleNode* At(std::uint32_t Id, TPoint Screen) const = 0;
  /// Runs the action Index of object Id: false when there is none.
  virtual bool DoAction(std::uint32_t Id, int Index) = 0;
  /// Gives object Id the keyboard focus: false when it cannot take it.
  virtual bool GrabFocus(std::uint32_t Id) = 0;
  /// What names Node for tools and tests whatever its text: its control's Name ("" for the
  /// root and tool tips).
  virtual std::string AccessibleId(const TAccessibleNode& Node) const = 0;
};

/// The program's accessible tree, kept up to date by Refresh. Ids stay with their objects; an
/// object whose control is destroyed loses its control at once (the application tells every
/// tree) and leaves the tree at the next Refresh.
class TAccessibleTree : public TAccessibleSource {
 public:
  /// An empty tree: Refresh takes the first snapshot. Name is the root's name (the program's).
  /// The tree makes itself known to the application until it is destroyed.
  explicit TAccessibleTree(std::string Name);
  ~TAccessibleTree() override;
  TAccessibleTree(const TAccessibleTree&) = delete;             ///< Not copyable.
  TAccessibleTree& operator=(const TAccessibleTree&) = delete;  ///< Not assignable.

  /// Takes a new snapshot of the program and returns what changed since the last one (nothing
  /// for the first: every object is new then, and no one has seen the tree yet).
  std::vector<TAccessibleEvent> Refresh() override;
  /// The object with Id in the last snapshot, or nullptr.
  const TAccessibleNode* Find(std::uint32_t Id) const override;
  /// The object of Control in the last snapshot, or nullptr.
  const TAccessibleNode* FindControl(const TControl* Control) const override;
  /// The info and extents of object Id as they are now (its control asked again), which may be
  /// newer than the last snapshot's; false (and nothing changed) for an object without a control
  /// or a tool tip.
  bool Current(std::uint32_t Id, TAccessibleInfo& Info, TRect& Extents) const override;
  /// The root (the application); valid once Refresh ran.
  const TAccessibleNode& Root() const override;
  /// The object at a screen point: the deepest showing one whose extents hold it, below Id
  /// (0 for the whole program), or nullptr.
  const TAccessibleNode* At(std::uint32_t Id, TPoint Screen) const override;
  /// Runs the action Index (of the object's Actions) of object Id: false when there is none.
  bool DoAction(std::uint32_t Id, int Index) override;
  /// Gives object Id the keyboard focus: false when it cannot take it.
  bool GrabFocus(std::uint32_t Id) override;
  std::string AccessibleId(const TAccessibleNode& Node) const override;
  /// Used by the application: forgets a control that is being destroyed (its Id is never used
  /// again).
  void ControlDestroying(const TControl* Control);

 private:
  std::uint32_t IdOf(TControl* Control);
  void Add(std::map<std::uint32_t, TAccessibleNode>& Nodes, TControl* Control,
           std::uint32_t Parent);

  std::string name_;
  std::map<const TControl*, std::uint32_t> ids_;
  std::map<std::uint32_t, TAccessibleNode> nodes_;
  std::uint32_t nextId_ = 1;
  std::uint32_t toolTipId_ = 0;
  bool taken_ = false;
};

/// A bridge to an accessibility bus (AT-SPI on Linux), installed in the application
/// (TApplication::SetAccessibilityBridge). The application calls it from its loop.
class TAccessibilityBridge {
 public:
  virtual ~TAccessibilityBridge() = default;
  /// Once a round of the loop, after painting: answers what the bus asked and sends what
  /// changed. True when anything was done.
  virtual bool Dispatch() = 0;
  /// A descriptor that becomes readable when Dispatch has work (-1: none); the loop's wait ends
  /// then, on a backend that can wait on it (TBackend::SetWakeFd).
  virtual int WakeFd() { return -1; }
  /// The longest the loop may wait for input before calling Dispatch again, when the backend
  /// cannot wait on WakeFd (-1: no limit).
  virtual int WaitLimitMs() { return -1; }
};

}  // namespace lyth
