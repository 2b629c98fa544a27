/*
 * Keeps a snapshot of the program's forms and controls as numbered nodes and tells what changed
 * from one snapshot to the next. Refresh builds a new map under root 0, compares it with nodes_
 * and then replaces it. Lookups read that snapshot, while Current, DoAction and GrabFocus go
 * through it to the live control. ids_ outlives the snapshots so that numbers stay stable. Nodes
 * hold plain pointers, so ControlDestroying has to be told of a control before it is gone.
 */
#include "lyth/platform/framework/Accessible.h"

#include <algorithm>
#include <utility>

#include "lyth/platform/framework/Application.h"
#include "lyth/platform/framework/Control.h"
#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/framework/HintWindow.h"
#include "lyth/platform/framework/WinControl.h"

namespace lyth {

namespace {

// Where the control lies on the screen: a top-level window's outer rectangle, else its place in
// its parent's client area.
TRect ScreenExtents(const TControl* Control) {
  // With the parent's client area starting at (100, 50) on the screen, a control at (10, 20) of
  // size 80 x 25 gives {110, 70, 190, 95}.
  if (!Control->Parent()) return Control->BoundsRect();
  const TPoint p = Control->Parent()->ClientToScreen({Control->Left(), Control->Top()});
  return {p.X, p.Y, p.X + Control->Width(), p.Y + Control->Height()};
}

// The states Refresh compares, in the order their events are sent; a change in a state missing
// here makes no event.
constexpr TAccessibleState kStates[] = {asEnabled, asSensitive, asVisible, asShowing, asFocusable,
                                        asFocused, asCheckable, asChecked, asActive};

TAccessibleEvent Event(TAccessibleChange Change, std::uint32_t Object, std::uint32_t Child = 0,
                       int Index = 0) {
  TAccessibleEvent e;
  e.Change = Change;
  e.Object = Object;
  e.Child = Child;
  e.Index = Index;
  return e;
}

}  // namespace

// The application is told of the tree at both ends of its life, so it must outlive the tree.
TAccessibleTree::TAccessibleTree(std::string Name) : name_(std::move(Name)) {
  Application->AccessibleTreeMade(this);
}

TAccessibleTree::~TAccessibleTree() {
  Application->AccessibleTreeGone(this);
}

// try_emplace leaves a known control's number alone, and nextId_ moves on only when it was used.
// Number 0 belongs to the root, so nextId_ must start above it.
std::uint32_t TAccessibleTree::IdOf(TControl* Control) {
  auto [it, added] = ids_.try_emplace(Control, nextId_);
  if (added) ++nextId_;
  return it->second;
}

// Walks the controls depth first, so Children keeps the order of Controls. The parent's node must
// already be in Nodes, since the child enters itself there.
void TAccessibleTree::Add(std::map<std::uint32_t, TAccessibleNode>& Nodes, TControl* Control,
                          std::uint32_t Parent) {
  TAccessibleNode node;
  node.Id = IdOf(Control);
  node.Parent = Parent;
  node.Control = Control;
  Control->GetAccessibleInfo(node.Info);
  node.Extents = ScreenExtents(Control);
  Nodes[Parent].Children.push_back(node.Id);
  // Copied before the node is moved away. The node is stored before the recursion because the
  // children append to its list.
  const std::uint32_t id = node.Id;
  Nodes[id] = std::move(node);
  if (auto* w = dynamic_cast<TWinControl*>(Control))
    for (int i = 0; i < w->ControlCount(); ++i) Add(Nodes, w->Controls(i), id);
}

std::vector<TAccessibleEvent> TAccessibleTree::Refresh() {
  std::map<std::uint32_t, TAccessibleNode> nodes;
  // The reference stays valid while Add inserts, as a std::map does not move its elements.
  TAccessibleNode& root = nodes[0];
  root.Info.Role = TAccessibleRole::Application;
  root.Info.Name = name_;
  root.Info.States = {asEnabled, asSensitive, asVisible, asShowing};
  for (int i = 0; i < Screen->FormCount(); ++i) Add(nodes, Screen->Forms(i), 0);
  // The hint balloon that shows: a tool tip of the control whose hint it is.
  TControl* hinted = Application->HintControl();
  THintWindow* balloon = Application->HintWindow();
  if (Application->HintShowing() && hinted && balloon) {
    // The balloon is filled in by hand and not through GetAccessibleInfo: its name is the hint of
    // the hinted control, and it hangs directly under the root.
    TAccessibleNode tip;
    tip.Id = IdOf(balloon);
    tip.Control = balloon;
    tip.ToolTipOf = hinted;
    tip.Info.Role = TAccessibleRole::ToolTip;
    tip.Info.Name = hinted->Hint();
    tip.Info.States = {asEnabled, asSensitive, asVisible, asShowing};
    tip.Extents = balloon->BoundsRect();
    nodes[0].Children.push_back(tip.Id);
    nodes[tip.Id] = std::move(tip);
  }

  std::vector<TAccessibleEvent> events;
  // The first Refresh has nothing to compare with and returns no events.
  if (taken_) {
    for (const auto& [id, now] : nodes) {
      auto was = nodes_.find(id);
      // A new node is told by the ChildAdded of a parent that was there before, so a new panel
      // with three controls makes one event and not four.
      if (was == nodes_.end()) continue;
      // From children {4, 5, 6} to {4, 6, 7} come ChildRemoved for 5 at index 1, its place in the
      // old list, and ChildAdded for 7 at index 2, its place in the new one. A change of order
      // alone makes no event.
      const TAccessibleNode& before = was->second;
      // Children that went, then those that came.
      for (std::size_t i = 0; i < before.Children.size(); ++i)
        if (std::find(now.Children.begin(), now.Children.end(), before.Children[i]) ==
            now.Children.end())
          events.push_back(Event(TAccessibleChange::ChildRemoved, id, before.Children[i], int(i)));
      for (std::size_t i = 0; i < now.Children.size(); ++i)
        if (std::find(before.Children.begin(), before.Children.end(), now.Children[i]) ==
            before.Children.end())
          events.push_back(Event(TAccessibleChange::ChildAdded, id, now.Children[i], int(i)));
    }
    // A second pass, so that the changes in structure come before those of names and states. 0
    // means that nothing gained the focus.
    std::uint32_t focused = 0;
    for (const auto& [id, now] : nodes) {
      auto was = nodes_.find(id);
      if (was == nodes_.end()) continue;
      const TAccessibleNode& before = was->second;
      if (now.Info.Name != before.Info.Name) {
        TAccessibleEvent e = Event(TAccessibleChange::NameChanged, id);
        e.Text = now.Info.Name;
        events.push_back(std::move(e));
      }
      if (now.Info.Description != before.Info.Description) {
        TAccessibleEvent e = Event(TAccessibleChange::DescriptionChanged, id);
        e.Text = now.Info.Description;
        events.push_back(std::move(e));
      }
      for (TAccessibleState s : kStates) {
        const bool on = now.Info.States.Contains(s);
        if (on == before.Info.States.Contains(s)) continue;
        TAccessibleEvent e = Event(TAccessibleChange::StateChanged, id);
        e.State = s;
        e.On = on;
        events.push_back(e);
        // Only remembered here: a single Focused event goes out last, after the StateChanged
        // events it goes with.
        if (s == asFocused && on) focused = id;
      }
    }
    // A tool tip that comes is announced as it shows; a new object that comes with the focus
    // takes it too.
    for (const auto& [id, now] : nodes) {
      // New objects get no events for their names or other states, as there is no earlier value.
      if (nodes_.count(id)) continue;
      if (now.Info.Role == TAccessibleRole::ToolTip) {
        TAccessibleEvent e = Event(TAccessibleChange::StateChanged, id);
        e.State = asShowing;
        e.On = true;
        events.push_back(e);
      }
      if (now.Info.States.Contains(asFocused)) focused = id;
    }
    if (focused) events.push_back(Event(TAccessibleChange::Focused, focused));
  }
  // Ids of controls no longer in the tree are kept: a control taken out and put back keeps its id.
  nodes_ = std::move(nodes);
  // Set even when the tree holds no forms, so the next call reports what was added.
  taken_ = true;
  return events;
}

// The pointer is good only until the next Refresh, which replaces the map.
const TAccessibleNode* TAccessibleTree::Find(std::uint32_t Id) const {
  auto it = nodes_.find(Id);
  return it == nodes_.end() ? nullptr : &it->second;
}

// Null also for a control that has a number but was not in the tree at the last Refresh.
const TAccessibleNode* TAccessibleTree::FindControl(const TControl* Control) const {
  auto it = ids_.find(Control);
  return it == ids_.end() ? nullptr : Find(it->second);
}

// Asks the control again, so the answer can be newer than the snapshot. It is false for the root,
// for a destroyed control and for a tip with its hinted control set; Info and Extents are then
// left as they were.
bool TAccessibleTree::Current(std::uint32_t Id, TAccessibleInfo& Info, TRect& Extents) const {
  const TAccessibleNode* node = Find(Id);
  if (!node || !node->Control || node->ToolTipOf) return false;
  Info = TAccessibleInfo{};
  node->Control->GetAccessibleInfo(Info);
  Extents = ScreenExtents(node->Control);
  return true;
}

const TAccessibleNode& TAccessibleTree::Root() const {
  static const TAccessibleNode empty;  // before the first Refresh
  const TAccessibleNode* root = Find(0);
  return root ? *root : empty;
}

// Finds the deepest showing node under Id that holds the point. Siblings are tried from last to
// first, so the later one wins where two overlap. A child reaching outside its parent is not found
// there, as the parent is tested first. Null means that no child holds the point, even if the node
// itself does.
const TAccessibleNode* TAccessibleTree::At(std::uint32_t Id, TPoint Screen) const {
  const TAccessibleNode* node = Find(Id);
  if (!node) return nullptr;
  for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it) {
    const TAccessibleNode* child = Find(*it);
    if (!child || !child->Info.States.Contains(asShowing) || !child->Extents.Contains(Screen))
      continue;
    const TAccessibleNode* deeper = At(child->Id, Screen);
    return deeper ? deeper : child;
  }
  return nullptr;
}

// Index is checked against the snapshot's actions, but whether the control is enabled and showing
// is asked of it now. Each valid Index leads to Click. A click can run program code that destroys
// the control or refreshes the tree, so neither node nor control is used after it.
bool TAccessibleTree::DoAction(std::uint32_t Id, int Index) {
  const TAccessibleNode* node = Find(Id);
  if (!node || !node->Control || Index < 0 || Index >= int(node->Info.Actions.size())) return false;
  TControl* control = node->Control;
  if (!control->Enabled() || !control->Showing()) return false;
  control->Click();
  return true;
}

// The test for a parent turns down the root and top-level windows.
bool TAccessibleTree::GrabFocus(std::uint32_t Id) {
  const TAccessibleNode* node = Find(Id);
  if (!node || !node->Control || !node->Control->Parent() || !node->Control->CanFocus())
    return false;
  node->Control->SetFocus();
  return true;
}

// The node stays with a null Control until the next Refresh, which can then still report its
// removal by number. The number is dropped from ids_, as a new control at the same address would
// otherwise inherit it.
void TAccessibleTree::ControlDestroying(const TControl* Control) {
  auto it = ids_.find(Control);
  if (it == ids_.end()) return;
  if (auto node = nodes_.find(it->second); node != nodes_.end()) {
    node->second.Control = nullptr;
    node->second.ToolTipOf = nullptr;
  }
  // A tip can outlive the control it describes, so its link is cut too.
  for (auto& [id, node] : nodes_)
    if (node.ToolTipOf == Control) node.ToolTipOf = nullptr;
  ids_.erase(it);
}

// Empty for the root, for a node whose control is gone and for a tip linked to its control.
std::string TAccessibleTree::AccessibleId(const TAccessibleNode& Node) const {
  return Node.Control && !Node.ToolTipOf ? Node.Control->Name() : std::string();
}

}  // namespace lyth
