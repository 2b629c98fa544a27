/*
 * Runs one drag at a time through three states: idle (no source_), armed (source_ set, started_
 * false) and started. BeginDrag arms it, Start obtains the drag object, Move finds the target and
 * asks whether it accepts, and Finish drops or cancels and tells the source. Event handlers called
 * on the way may destroy the source or the target; ControlDestroying then clears the pointers, so
 * the code tests source_ and target_ again after such calls.
 */
#include "lyth/platform/framework/DragDrop.h"

#include <cstdlib>

#include "lyth/platform/framework/Forms.h"
#include "lyth/platform/framework/WinControl.h"

namespace lyth {

TCursor TDragObject::GetDragCursor(bool Accepted, int, int) {
  return Accepted ? crDrag : crNo;
}

TCursor TDragControlObject::GetDragCursor(bool Accepted, int, int) {
  return Accepted && control_ ? control_->DragCursor() : crNo;
}

TDragManager::TDragManager() = default;
TDragManager::~TDragManager() = default;

bool TDragManager::Docking() const {
  return source_ && source_->DragKind() == dkDock;
}

void TDragManager::BeginDrag(TControl* Control, bool Immediate, int Threshold) {
  // A drag already armed or started wins; the new request is ignored.
  if (!Control || source_) return;
  source_ = Control;
  started_ = false;
  // A negative threshold means the default; with 0 the first mouse move starts the drag.
  threshold_ = Threshold < 0 ? kDefaultThreshold : Threshold;
  startPos_ = Mouse->CursorPos();
  if (Immediate) Start();
}

void TDragManager::Start() {
  started_ = true;
  // From here on owned_ is set only when the platform made the object; later code tests it to tell
  // that case from a handler's own object.
  owned_.reset();
  object_ = nullptr;
  if (Docking()) {
    TDragDockObject* dock = nullptr;
    source_->DoStartDock(dock);
    if (!source_) return;  // the handler destroyed the control
    if (!dock) {
      owned_ = std::make_unique<TDragDockObject>(source_);
      dock = static_cast<TDragDockObject*>(owned_.get());
    }
    const TPoint origin = source_->ClientToScreen({0, 0});
    // Measured from the press, not from the present mouse position: a control at (100, 50) pressed
    // at (110, 55) gets the offset (10, 5).
    dock->Offset = {startPos_.X - origin.X, startPos_.Y - origin.Y};
    object_ = dock;
  } else {
    TDragObject* drag = nullptr;
    source_->DoStartDrag(drag);
    if (!source_) return;
    if (!drag) {
      owned_ = std::make_unique<TDragControlObject>(source_);
      drag = owned_.get();
    }
    object_ = drag;
  }
  Application->SetCaptureControl(source_);
  Move(Mouse->CursorPos());
}

TControl* TDragManager::FindTarget(TPoint Screen) {
  TControl* hit = Application->ControlAtScreen(Screen);
  if (!Docking()) return hit;
  // The innermost dock site under the mouse that is neither the control nor inside it.
  for (TControl* c = hit; c; c = c->Parent()) {
    auto* site = dynamic_cast<TWinControl*>(c);
    if (!site || !site->DockSite()) continue;
    // The walk up begins at the site itself, so this rules out both the source and its
    // descendants; a control cannot be docked into itself.
    bool inside = false;
    for (TControl* p = site; p; p = p->Parent())
      if (p == source_) inside = true;
    if (!inside) return site;
  }
  return nullptr;
}

void TDragManager::Leave() {
  if (!target_) return;
  TControl* target = target_;
  // Cleared before the event, so a handler that ends the drag does not make this target hear
  // dsDragLeave twice.
  target_ = nullptr;
  const TPoint p = target->ScreenToClient(object_->DragPos);
  bool accept = false;
  if (Docking()) {
    if (auto* site = dynamic_cast<TWinControl*>(target))
      site->DockOver(static_cast<TDragDockObject*>(object_), p.X, p.Y, dsDragLeave, accept);
  } else {
    // With a platform-made object the target is handed the dragged control itself, otherwise the
    // handler's object. Move and Finish follow the same rule.
    target->DragOver(owned_ ? static_cast<TObject*>(source_) : object_, p.X, p.Y, dsDragLeave,
                     accept);
  }
  accepted_ = false;
}

void TDragManager::Move(TPoint Screen) {
  if (!object_) return;
  object_->DragPos = Screen;
  TControl* target = FindTarget(Screen);
  if (target != target_) Leave();
  // The leave handler may have destroyed the source or ended the drag.
  if (!source_) return;
  const TDragState state = target == target_ ? dsDragMove : dsDragEnter;
  // Stored before the target is asked, so that ControlDestroying can clear it if the handler
  // destroys the target.
  target_ = target;
  object_->DragTarget = target;
  bool accept = false;
  if (target) {
    const TPoint p = target->ScreenToClient(Screen);
    if (Docking()) {
      auto* site = static_cast<TWinControl*>(target);
      auto* dock = static_cast<TDragDockObject*>(object_);
      TPoint origin = site->ClientToScreen({0, 0});
      TRect influence = site->ClientRect().Offset(origin.X, origin.Y);
      bool canDock = true;
      site->GetSiteInfo(source_, influence, Screen, canDock);
      // Outside the influence rectangle the site is not asked and the dock is refused. Inside it
      // accept starts as true, while a plain drag starts from false.
      if (canDock && influence.Contains(Screen)) {
        accept = true;
        site->DockOver(dock, p.X, p.Y, state, accept);
      }
    } else {
      target->DragOver(owned_ ? static_cast<TObject*>(source_) : object_, p.X, p.Y, state, accept);
    }
  }
  if (!source_) return;
  accepted_ = target_ && accept;
  cursor_ = object_->GetDragCursor(accepted_, Screen.X, Screen.Y);
  Application->CursorChanged();
}

void TDragManager::Finish(bool Drop) {
  TControl* source = source_;
  TDragObject* object = object_;
  if (!source) return;
  TControl* target = Drop && accepted_ ? target_ : nullptr;
  const TPoint screen = object ? object->DragPos : Mouse->CursorPos();
  // Without an accepted drop the last target still has to hear that the drag left it.
  if (!target) Leave();
  if (Drop && target && Docking()) {
    // The site it leaves may keep it.
    auto* site = static_cast<TWinControl*>(target);
    if (auto* old = source->Parent();
        old && old != site && old->DockSite() && !old->DoUnDock(site, source))
      target = nullptr;
  }
  // Kept in a local because Docking() reads source_, which is cleared before the end event is
  // chosen.
  const bool docking = Docking();
  if (target && source_) {
    const TPoint p = target->ScreenToClient(screen);
    object->Dropped = true;
    if (docking)
      static_cast<TWinControl*>(target)->DockDrop(static_cast<TDragDockObject*>(object), p.X, p.Y);
    else
      target->DragDrop(owned_ ? static_cast<TObject*>(source) : object, p.X, p.Y);
  }
  // A drop handler may have destroyed the source or the target.
  const bool gone = source_ == nullptr;
  // ControlDestroying has cleared target_ if the target went; the source is then told of an end
  // without a target.
  if (target && target_ != target) target = nullptr;
  // The drag is over before the end is told: the handler may start another.
  std::unique_ptr<TDragObject> owned = std::move(owned_);
  // The object moved out above lives until this method returns, even if the end handler begins a
  // new drag.
  source_ = nullptr;
  started_ = false;
  object_ = nullptr;
  target_ = nullptr;
  accepted_ = false;
  cursor_ = crDefault;
  if (Application->CaptureControl() == source) Application->SetCaptureControl(nullptr);
  Application->CursorChanged();
  if (!gone) {
    // The end position is relative to the target, or to the source when nothing took the drop.
    const TPoint p = target ? target->ScreenToClient(screen) : source->ScreenToClient(screen);
    if (docking)
      source->DoEndDock(target, p.X, p.Y);
    else
      source->DoEndDrag(target, p.X, p.Y);
  }
}

void TDragManager::EndDrag(bool Drop) {
  if (!source_) return;
  // An armed drag raised no start event, so it ends without an end event.
  if (!started_) {
    source_ = nullptr;
    return;
  }
  Finish(Drop);
}

bool TDragManager::MouseMoved(TPoint Screen) {
  if (!source_) return false;
  if (!started_) {
    // Either axis is enough: with a threshold of 5, a move by (4, 4) stays armed and one by (5, 0)
    // starts.
    if (std::abs(Screen.X - startPos_.X) < threshold_ &&
        std::abs(Screen.Y - startPos_.Y) < threshold_)
      return false;
    Start();
    return true;
  }
  Move(Screen);
  return true;
}

bool TDragManager::MousePressed(TMouseButton Button) {
  if (!Dragging()) return false;
  if (Button == mbRight) Finish(false);
  return true;
}

bool TDragManager::MouseReleased(TMouseButton Button, TPoint Screen) {
  if (!source_) return false;
  if (!started_) {
    // Returning false leaves the release to normal handling, as the press never became a drag.
    if (Button == mbLeft) source_ = nullptr;
    return false;
  }
  if (Button != mbLeft) return true;
  // Brings the target and its answer up to date at the release point before the drop relies on
  // them.
  Move(Screen);
  Finish(true);
  return true;
}

bool TDragManager::KeyPressed(Word Key) {
  if (!Dragging()) return false;
  // Other keys are swallowed as well while the drag runs.
  if (Key == VK_ESCAPE) Finish(false);
  return true;
}

void TDragManager::ControlDestroying(TControl* Control) {
  // Two separate tests, since a control dragged over itself is both source and target.
  if (Control == target_) target_ = nullptr;
  if (Control == source_) {
    // Nobody is left to tell.
    source_ = nullptr;
    started_ = false;
    object_ = nullptr;
    owned_.reset();
    accepted_ = false;
    cursor_ = crDefault;
  }
}

}  // namespace lyth
